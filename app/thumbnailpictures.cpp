#include "thumbnailpictures.h"

#include "coverflowpictures.h"
#include "exiforientation.h"

#include <QColor>
#include <QImageReader>
#include <QtMath>

#include <algorithm>

namespace ThumbnailPictures {

namespace {

// A size the reader decodes quickly and that is still at least twice as
// large as target, where the picture is: JPEG decoders scale by n/8
// (n = 1..8) while they decode. The smooth scaling to target then averages
// every thumbnail pixel over two or more decoded ones, which keeps detail
// as sharp as scaling a full decode does; decoded just large enough, the
// two scalings blur fine detail. Rounded down, so that the reader does not
// pick the next larger step.
QSize reducedDecodeSize(const QSize &picture, const QSize &target)
{
    const double f = std::min(double(picture.width()) / target.width(),
                              double(picture.height()) / target.height());
    const int n = std::clamp(qCeil(16.0 / f), 1, 8);
    return QSize(std::max(1, picture.width() * n / 8), std::max(1, picture.height() * n / 8));
}

} // namespace

QSize scaledSize(const QSize &picture)
{
    // The arithmetic of QImage::scaledToWidth and scaledToHeight.
    if (picture.width() >= picture.height()) {
        const qreal factor = qreal(kSide) / picture.width();
        return QSize(kSide, qRound(factor * picture.height()));
    }
    const qreal factor = qreal(kSide) / picture.height();
    return QSize(qRound(factor * picture.width()), kSide);
}

QImage scaled(const QImage &picture)
{
    if (picture.isNull()) return QImage();
    return picture.width() >= picture.height()
               ? picture.scaledToWidth(kSide, Qt::SmoothTransformation)
               : picture.scaledToHeight(kSide, Qt::SmoothTransformation);
}

QImage squared(const QImage &scaledPicture, const QColor *frameColour)
{
    if (scaledPicture.isNull()) return QImage();
    const int w = scaledPicture.width();
    const int h = scaledPicture.height();
    QImage square = scaledPicture;
    if (w < h)
        square = scaledPicture.copy(-((kSide - w) / 2), 0, kSide, kSide);
    else if (w > h)
        square = scaledPicture.copy(0, h - kSide, kSide, kSide);
    if (frameColour) CoverFlowPictures::drawFrame(square, *frameColour, 4);
    return square;
}

QImage fromPicture(const QImage &picture, const QColor *frameColour)
{
    return squared(scaled(picture), frameColour);
}

QImage fromFile(const QString &path, const QColor *frameColour)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    QImage picture;
    if (size.isValid() && (size.width() > kSide || size.height() > kSide) &&
        reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const QSize target = scaledSize(size);
        reader.setScaledSize(reducedDecodeSize(size, target));
        picture = reader.read();
        if (!picture.isNull())
            picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                          .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        picture = scaled(reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    if (picture.isNull()) return QImage();
    return squared(turnedUpright(picture, pictureFileOrientation(path)), frameColour);
}

} // namespace ThumbnailPictures
