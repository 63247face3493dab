#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QColor;

// The 256 x 256 thumbnails of the strip's covers, made from a picture file
// or from the picture a view shows:
//  1. the picture is scaled, smoothly and keeping its aspect ratio, until its
//     longer side (the width when both are equal) is 256 pixels;
//  2. (picture files only) turned upright for the Exif orientations 3, 6 and
//     8; 6 and 8 exchange width and height;
//  3. cropped to 256 x 256: a tall picture is centred between two empty
//     bands, a wide one sits at the bottom with the empty band above it (the
//     band is transparent in pictures with alpha, else black);
//  4. framed, when asked for, with a grey band four pixels wide.
namespace ThumbnailPictures {

constexpr int kSide = 256;

// Size of step 1 for a picture of the given size (as the smooth scaling of
// QImage gives it).
QSize scaledSize(const QSize &picture);

// Step 1 on a picture converted to premultiplied ARGB.
QImage scaled(const QImage &picture);

// Steps 3 and 4 for a scaled (and turned, turnedUpright) picture;
// frameColour null: no frame.
QImage squared(const QImage &scaledPicture, const QColor *frameColour);

// The whole thumbnail of a picture a view shows (steps 1, 3, 4); a null
// picture gives a null thumbnail.
QImage fromPicture(const QImage &picture, const QColor *frameColour);

// The whole thumbnail of a picture file, turned by its Exif orientation when
// its name ends in jpg or jpeg (any case). Where the file's reader can decode
// at a reduced size (JPEG while it decodes, PNG row by row), it decodes at
// about twice the size of step 1 (never beyond the picture's own), then
// scales to the size a full decode would give; the pixels may differ
// slightly from those of a full decode, the detail is as sharp. A file that
// cannot be read gives a null thumbnail.
QImage fromFile(const QString &path, const QColor *frameColour);

} // namespace ThumbnailPictures
