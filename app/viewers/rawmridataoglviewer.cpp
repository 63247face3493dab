#include "rawmridataoglviewer.h"
#include "nativeglframe.h"
#include "planargl.h"
#include "rawslicewindow.h"
#include "volumecolortable.h"
#include "volumeoglviewer.h"

#include "docrawdata.h"
#include "lumiviewer.h"
#include "lxstinterfaces.h"
#include "pathhelpers.h"

#include <QPainter>

#include <cstdio>

namespace {

// The 216 grey steps of the volume view's table, as opaque pixels.
void greySteps(const VolumeColorTable &table, QRgb *grey)
{
    for (int i = 0; i < 216; ++i)
        grey[i] = qRgb(table.entries[i][0], table.entries[i][1], table.entries[i][2]);
}

} // namespace

RawMRIDataOGLViewer::RawMRIDataOGLViewer(QWidget *parent) : PlanarOGLViewer(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

RawMRIDataOGLViewer::~RawMRIDataOGLViewer() = default;

void RawMRIDataOGLViewer::newRawMRIFileForInspection(int index, QString path)
{
    resetViewForNewPicture();
    if (!mainWindow || !mainWindow->coreObject) return;
    auto *rawData = qobject_cast<DocRawDataInterface *>(mainWindow->coreObject);
    if (!rawData) return;
    bool loaded;
    {
        WaitCursor wait;
        loaded = rawData->loadRawData(path);
    }
    // On a failure the previous slice stays, at rest.
    if (!loaded) {
        update();
        return;
    }
    const DocRawData *slice = rawData->getRawData();
    if (!slice) return;
    // GL would refuse the texture: the panel, the cover and the screen keep
    // describing the slice on show.
    const int largest = planargl::largestTextureSize();
    if (largest > 0 && (slice->columns > largest || slice->rows > largest)) {
        update();
        return;
    }

    mainWindow->updateHeaderOfLoadedDICOM();

    QRgb grey[216];
    if (mainWindow->volumeViewer) {
        greySteps(mainWindow->volumeViewer->colorTable, grey);
    } else {
        const VolumeColorTable table;
        greySteps(table, grey);
    }
    // A slice without rows or columns gives no picture: nothing is drawn.
    const RawSliceWindow window =
        RawSliceWindow::fromStatistics(slice->pixelMean, slice->pixelStdDev);
    setPicture(window.picture(slice->pixels, slice->columns, slice->rows, grey));

    inspectedCover = {index, path, RawMRIDataMode};
    mainWindow->setCoverThumbnailFromViewer(inspectedCover, false);
}

void RawMRIDataOGLViewer::panStep(const PanStep &step)
{
    switch (step.state) {
    case Qt::GestureStarted:
        std::fputs("Pan started\n", stdout);
        break;
    case Qt::GestureUpdated:
        setCursor(Qt::SizeAllCursor);
        std::fputs("Pan updated\n", stdout);
        break;
    case Qt::GestureFinished:
        setCursor(Qt::ArrowCursor);
        std::fputs("Pan finished\n", stdout);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
    std::fflush(stdout);
    // Widget pixels as they are: no zoom, no fit ratio, no glide.
    panX += step.delta.x();
    panY += step.delta.y();
}

void RawMRIDataOGLViewer::paintGL()
{
    uploadPictureIfNeeded();
    QPainter painter(this);
    {
        NativeGLFrame frame(painter);
        paintPlanarScene(QColor(12, 12, 12, 255));
    }
    drawInstruction(painter);
}
