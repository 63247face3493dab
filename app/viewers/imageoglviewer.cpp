/*
 * Loads a picture file into the planar view, turned upright by its Exif orientation. It records
 * the picture's size and orientation for the strip and the main window, and paints the picture
 * with the instruction overlay drawn over it. Pan steps move the picture and start the glide, and
 * the pinch gain grows with the view's width.
 */
#include "imageoglviewer.h"
#include "nativeglframe.h"

#include "coverflowbrowser.h"
#include "exiforientation.h"
#include "lumiviewer.h"

#include <QDebug>
#include <QImageReader>
#include <QPainter>

// A ceiling division: 400,000,000 bytes over 1,048,576 is 381.47, which rounds up to 382 MiB.
const int ImageOGLViewer::kReaderAllocationLimitMiB =
    static_cast<int>((100'000'000LL * 4 + (1 << 20) - 1) / (1 << 20));

ImageOGLViewer::ImageOGLViewer(QWidget *parent) : PlanarOGLViewer(parent)
{
    setAutoFillBackground(false);
    // Qt's default limit (256 MiB) refuses large camera pictures.
    if (QImageReader::allocationLimit() < kReaderAllocationLimitMiB)
        QImageReader::setAllocationLimit(kReaderAllocationLimitMiB);
}

ImageOGLViewer::~ImageOGLViewer() = default;

QSize ImageOGLViewer::minimumSizeHint() const
{
    return QSize(100, 100);
}

void ImageOGLViewer::newImageForInspection(int index, QString path)
{
    // The view is reset before loading, so a failed load also starts from a reset view.
    resetViewForNewPicture();
    QImage picture;
    if (!picture.load(path)) return showNothing(path);

    // The orientation is stored below in the strip's flags as well as applied to the picture.
    const int orientation = pictureFileOrientation(path);
    picture = turnedUpright(picture, orientation);
    setPicture(picture);
    showDocument();

    if (browser) {
        // Each list is bounds-checked on its own, so a list that is too short only skips its own
        // entry.
        if (index >= 0 && index < browser->imageWidths.size())
            browser->imageWidths[index] = imageWidth;
        if (index >= 0 && index < browser->imageHeights.size())
            browser->imageHeights[index] = imageHeight;
        if (index >= 0 && index < browser->imageFlags.size())
            browser->imageFlags[index] = static_cast<quint8>(orientation);
    }
    inspectedCover = {index, path, PicturesMode};
    if (mainWindow) {
        mainWindow->updateImageDimsProperties(imageWidth, imageHeight);
        mainWindow->setCoverThumbnailFromViewer(inspectedCover, false);
    }
}

void ImageOGLViewer::reportNothingOnShow()
{
    if (mainWindow) mainWindow->updateImageDimsProperties(-1, -1);
}

double ImageOGLViewer::pinchGain() const
{
    // A view 1000 pixels wide gives a gain of 2. Any view 500 pixels wide or narrower gives 1.
    const float k = width() / 500.0f;
    return k > 1.0f ? k : 1.0;
}

void ImageOGLViewer::panStep(const PanStep &step)
{
    const bool moving = step.state == Qt::GestureStarted || step.state == Qt::GestureUpdated;
    // The move cursor shows only while the pan is under way.
    setCursor(moving ? Qt::SizeAllCursor : Qt::ArrowCursor);
    // Qt ends a pan with a step that does not move; the glide keeps the
    // velocity of the last step that did.
    if (!step.delta.isNull()) panBy(step.delta.x(), step.delta.y());
    if (step.state == Qt::GestureFinished) startTimeLine(translationTimeLine);
}

void ImageOGLViewer::swipeTriggered(const SwipeStep &step)
{
    if (step.state == Qt::GestureFinished) {
        qDebug() << static_cast<int>(step.horizontal);
        qDebug() << step.angle;
    }
    PlanarOGLViewer::swipeTriggered(step);
}

void ImageOGLViewer::paintGL()
{
    // The upload step comes before the document check on every paint.
    uploadPictureIfNeeded();
    if (!hasDocument()) {
        paintNothingOnShow(QColor(0, 0, 0, 0));
        return;
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    {
        // The native GL frame closes at the end of this block, before the painter draws the
        // instruction over the scene.
        NativeGLFrame frame(painter);
        paintPlanarScene(QColor(0, 0, 0, 0));
    }
    drawInstruction(painter);
}
