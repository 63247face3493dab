/*
 * Shows one raw MRI slice as a grey picture in a planar view. newRawMRIFileForInspection loads the
 * file through the main window's core object when it offers DocRawDataInterface and checks that
 * the slice fits a texture. It then windows the pixels by their mean and standard deviation into
 * the volume table's grey steps and passes the picture to setPicture. paintGL uploads and draws
 * the picture. The two-finger pan moves it by raw widget pixels.
 */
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
    // grey must hold 216 entries; each takes the entry's first three components with alpha 255.
    for (int i = 0; i < 216; ++i)
        grey[i] = qRgb(table.entries[i][0], table.entries[i][1], table.entries[i][2]);
}

} // namespace

RawMRIDataOGLViewer::RawMRIDataOGLViewer(QWidget *parent) : PlanarOGLViewer(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

RawMRIDataOGLViewer::~RawMRIDataOGLViewer() = default;

const DocRawData *RawMRIDataOGLViewer::shownSlice() const
{
    if (!hasDocument() || !mainWindow || !mainWindow->coreObject) return nullptr;
    auto *rawData = qobject_cast<DocRawDataInterface *>(mainWindow->coreObject);
    return rawData ? rawData->getRawData() : nullptr;
}

void RawMRIDataOGLViewer::newRawMRIFileForInspection(int index, QString path)
{
    // The reset comes first, so even a failed load leaves the view at rest.
    resetViewForNewPicture();
    // On any failure nothing is on show, and no header rows for a slice that
    // is not shown.
    auto *rawData = mainWindow && mainWindow->coreObject
                        ? qobject_cast<DocRawDataInterface *>(mainWindow->coreObject)
                        : nullptr;
    if (!rawData) return showNothing(path);
    bool loaded;
    {
        WaitCursor wait;
        loaded = rawData->loadRawData(path);
    }
    const DocRawData *slice = loaded ? rawData->getRawData() : nullptr;
    if (!slice) return showNothing(path);
    // GL would refuse the texture.
    const int largest = planargl::largestTextureSize();
    // A limit of 0 means it could not be asked, and the size goes unchecked.
    if (largest > 0 && (slice->columns > largest || slice->rows > largest))
        return showNothing(path);

    showDocument();
    // The header rows are updated only once the slice is on show.
    mainWindow->updateHeaderOfLoadedDICOM();

    QRgb grey[216];
    if (mainWindow->volumeViewer) {
        greySteps(mainWindow->volumeViewer->colorTable, grey);
    } else {
        // Without a volume view, a default-built table gives the steps.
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

void RawMRIDataOGLViewer::reportNothingOnShow()
{
    if (mainWindow) mainWindow->updateHeaderOfLoadedDICOM();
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
    // The upload runs before the document test, so a dropped picture's texture is released on this
    // paint.
    uploadPictureIfNeeded();
    if (!hasDocument()) {
        paintNothingOnShow(QColor(12, 12, 12, 255));
        return;
    }
    QPainter painter(this);
    {
        NativeGLFrame frame(painter);
        paintPlanarScene(QColor(12, 12, 12, 255));
    }
    drawInstruction(painter);
}
