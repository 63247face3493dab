#pragma once

#include <QImage>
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

// The orientation the picture view and the thumbnails go by: that of the
// file's Exif data when its name, in any case, ends in jpg or jpeg (no dot
// needed), else 1.
int pictureFileOrientation(const QString &path);
// The picture turned clockwise on screen for an orientation: 3 by 180, 6 by
// 90, 8 by 270 degrees; every other orientation (the mirrored ones among
// them) leaves it as it is.
QImage turnedUpright(const QImage &picture, int orientation);
