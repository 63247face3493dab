#pragma once

#include <QString>

class QIODevice;

// The Exif orientation (1 to 8) of a JPEG file, read from the first APP1
// segment before the picture data; 1 whenever it cannot be found: no such
// segment, a segment that is not Exif, a malformed or truncated structure, a
// segment length below 2, an offset past the end, or a value outside 1 to 8.
// The JPEG markers are big-endian; the Exif part is read in the byte order
// its header names.
int jpegExifOrientation(const QString &path);
// The same over an open device, read from its current position.
int jpegExifOrientation(QIODevice *device);
