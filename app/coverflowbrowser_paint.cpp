// The strip's frame: covers with their reflections, the settle animation,
// the file name, the counter, the instruction overlay and the full-screen
// icon.

#include "coverflowbrowser.h"

#include "coverflowmotion.h"
#include "coverflowpictures.h"
#include "lxmath.h"
#include "pathhelpers.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTimer>

namespace {

// The strip's text font at a point size; Verdana may be missing, the font
// machinery then picks a similar face.
QFont stripFont(double pointSize)
{
    QFont font = QGuiApplication::font();
    font.setFamily(QStringLiteral("Verdana"));
    font.setWeight(QFont::Bold);
    font.setPointSizeF(pointSize);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferQuality));
    return font;
}

} // namespace

void CoverFlowBrowser::paintGL()
{
    QPainter painter(this);
    paintStrip(painter, width(), height());
}

bool CoverFlowBrowser::paintStrip(QPainter &painter, int width, int height)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(QRect(0, 0, width, height), Qt::black);
    if (coverImages.isEmpty()) return false;

    const CoverFlowGeometry geometry = geometryForSize(width, height);
    bool reachedRest = false;

    painter.save();
    if (usePerspective) {
        // The strip shrinks or grows about the widget's centre.
        const float scale = geometry.stripScale();
        QTransform transform;
        transform.translate(width / 2, height / 2);
        transform.scale(scale, scale);
        transform.translate(-(width / 2), -(height / 2));
        painter.setTransform(transform);
    }
    if (hasCurrentCover()) {
        const int current = currentCoverIndex;
        const int count = coverImages.size();
        const QImage currentPicture = coverPicture(current);
        const int currentWidth = currentPicture.width();
        // Only the covers that fit are drawn, the farthest first.
        const int firstLeft = geometry.firstLeftCover(current, currentWidth);
        const int lastRight = geometry.lastRightCover(current, count, currentWidth);
        decodeStoredPictures(firstLeft, lastRight);
        for (int i = firstLeft; i < current; ++i) {
            const QImage &picture = coverPicture(i);
            drawCover(painter, picture,
                      geometry.sideCover(current, i, currentWidth, picture.size()));
        }
        for (int i = lastRight; i > current; --i) {
            const QImage &picture = coverPicture(i);
            drawCover(painter, picture,
                      geometry.sideCover(current, i, currentWidth, picture.size()));
        }
        const CoverPlacement placement =
            geometry.currentCover(animationPosition, currentPicture.size());
        currentCoverAngle = placement.angle;
        drawCover(painter, currentPicture, placement);

        if (animating) {
            const CoverFlowMotion::SettleStep step =
                CoverFlowMotion::settleStep(animationPosition, animationIncreasing, animationStep);
            animationPosition = step.position;
            if (step.atRest) {
                setAnimating(false);
                update();
                instructionVisible = false;
                reachedRest = true;
                // Queued, so that the view's file load never runs inside this
                // paint.
                QMetaObject::invokeMethod(this,
                                          &CoverFlowBrowser::emitCurrentItemChangedForInspection,
                                          Qt::QueuedConnection);
            }
        }
    }
    if (currentCoverIndex >= coverImages.size()) currentCoverIndex = 0;
    painter.restore();

    // Covers added but none made current yet: nothing to name or count.
    if (!hasCurrentCover()) return reachedRest;

    const double textScale = height * 13.5 / 256;
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (showFileNameForSelectedItem && height > 80 && animationPosition >= 40 &&
        animationPosition <= 60) {
        painter.setPen(Qt::white);
        painter.setFont(stripFont(qMin(13.0, qMax(7.0, textScale))));
        const QString name = fileNameOfPath(coverFilePaths.at(currentCoverIndex));
        const QRect box = painter.fontMetrics().boundingRect(name);
        painter.drawText(width / 2 - box.width() / 2,
                         lx::roundHalfUp(height * 0.5 + box.height() * 0.5 + height * 21 / 60),
                         name);
    }
    if (!mainWindowFullScreen()) {
        painter.setPen(Qt::white);
        painter.setFont(stripFont(qMin(10.0, qMax(7.0, textScale))));
        const QString counter =
            QStringLiteral("%1/%2").arg(currentCoverIndex + 1).arg(coverImages.size());
        const QRect box = painter.fontMetrics().boundingRect(counter);
        painter.drawText(width - box.width() - 5, box.height() + 2, counter);
    }
    if (instructionVisible && !instructionImage.isNull())
        painter.drawImage(QPoint((width - instructionImage.width()) / 2, 0), instructionImage);
    if (mainWindowFullScreen()) painter.drawImage(QPoint(width - 33, 1), fullScreenIcon);
    return reachedRest;
}

// The picture is taken with its centre at the origin, turned about the
// vertical axis (with the transform's built-in perspective), scaled to the
// drawn size and moved to the centre; its reflection hangs below it.
void CoverFlowBrowser::drawCover(QPainter &painter, const QImage &picture,
                                 const CoverPlacement &placement)
{
    if (picture.isNull()) return;
    const int pictureWidth = picture.width();
    const int pictureHeight = picture.height();
    painter.save();
    const QImage &reflection = reflectionOf(picture);
    QTransform transform;
    transform.translate(placement.centre.x(), placement.centre.y());
    transform.scale(double(placement.size.width()) / pictureWidth,
                    double(placement.size.height()) / pictureHeight);
    transform.rotate(placement.angle, Qt::YAxis);
    painter.setTransform(transform, true);

    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(-pictureHeight / 2, pictureHeight / 2), reflection);
    painter.restore();
    // Covers are square: the height places both coordinates.
    painter.drawImage(QPoint(-pictureHeight / 2, -pictureHeight / 2), picture);
    painter.restore();
}

const QImage &CoverFlowBrowser::reflectionOf(const QImage &picture)
{
    const qint64 key = picture.cacheKey();
    auto it = reflectionCache.find(key);
    if (it == reflectionCache.end())
        it = reflectionCache.insert(key, CoverFlowPictures::reflection(picture));
    return it.value();
}
