// Thumbnails of the covers: the picture-mode timer, one picture file a tick,
// and the thumbnails the views hand over for the cover they show.

#include "lumiviewer.h"

#include "coverflowbrowser.h"
#include "thumbnailpictures.h"
#include "viewers/imageoglviewer.h"
#include "viewers/meshoglviewer.h"
#include "viewers/rawmridataoglviewer.h"
#include "viewers/volumeoglviewer.h"

#include <QColor>
#include <QTimer>

namespace {

const QColor kPictureFrame(64, 64, 64);
const QColor kMeshFrame(128, 128, 128);

// The smallest of the three per-cover lists, so that an index below it is valid in every one of
// them even when one list has grown longer than the others.
qsizetype coverCount(const CoverFlowBrowser *strip)
{
    return qMin(strip->coverFilePaths.size(),
                qMin(strip->coverImages.size(), strip->thumbnailState.size()));
}

} // namespace

// All three tests must hold: the index lies in the shared range, the browsing mode has not
// changed, and the strip still has the same path at that index. After a folder change the path at
// the index differs, so the result is false.
bool LumiViewer::coverHolds(const ShownCover &cover) const
{
    return cover.index >= 0 && cover.index < coverCount(coverFlowBrowser) &&
           cover.mode == currentBrowsingMode() &&
           coverFlowBrowser->coverFilePaths.at(cover.index) == cover.path;
}

// The index is not checked here; callers pass only indices checked against coverCount. State 1
// marks the cover as done, so the timer tick skips it. The flag is set to true on every call.
void LumiViewer::setCoverThumbnail(qsizetype index, const QImage &thumbnail)
{
    coverFlowBrowser->coverImages[index] = thumbnail;
    coverFlowBrowser->thumbnailState[index] = 1;
    thumbnailFileMissing = true;
    coverFlowBrowser->repaint();
}

// Each tick loads at most one file: the first cover whose state is not 1. For example, states {1,
// 1, 0, 1} load cover 2. Once every cover in range is 1, the timer stops, so the timer ends only
// after the whole strip is filled.
void LumiViewer::cycleThroughImagesToGetThumbnails()
{
    CoverFlowBrowser *strip = coverFlowBrowser;
    const qsizetype count = coverCount(strip);
    qsizetype index = 0;
    while (index < count && strip->thumbnailState.at(index) == 1)
        ++index;
    if (index == count) {
        thumbnailTimer->stop();
        return;
    }
    const bool frame = strip->drawThumbnailFrame;
    setCoverThumbnail(index, ThumbnailPictures::fromFile(strip->coverFilePaths.at(index),
                                                         frame ? &kPictureFrame : nullptr));
}

// A cover that already has a thumbnail (a state other than 0) is only repainted, unless force is
// set. A cover that no longer holds its file is left alone.
bool LumiViewer::coverTakesThumbnail(const ShownCover &cover, bool force)
{
    if (!coverHolds(cover)) return false;
    // An existing thumbnail stays unless forced.
    if (!force && coverFlowBrowser->thumbnailState.at(cover.index) != 0) {
        coverFlowBrowser->repaint();
        return false;
    }
    return true;
}

// The first set mode flag picks the view, in the order bitmaps, LX files, raw MRI. The picture is
// converted to premultiplied ARGB32 before it is handed to ThumbnailPictures.
void LumiViewer::setCoverThumbnailFromViewer(const ShownCover &cover, bool force)
{
    const OGLViewerBase *view = nullptr;
    QImage source;
    if (showBitmaps) {
        view = imageViewer;
        source = imageViewer->image;
    } else if (showLXFiles) {
        view = volumeViewer;
        source = volumeViewer->sliceImage;
    } else if (showRawMRIData) {
        view = rawMRIViewer;
        source = rawMRIViewer->image;
    }
    // A view that shows nothing gives no thumbnail.
    if (!view || !view->hasDocument()) return;
    if (!coverTakesThumbnail(cover, force)) return;
    const CoverFlowBrowser *strip = coverFlowBrowser;
    const bool frame = strip->drawThumbnailFrame;
    setCoverThumbnail(cover.index, ThumbnailPictures::fromPicture(
                                       source.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                       frame ? &kPictureFrame : nullptr));
}

// The mesh picture is taken from the rendered framebuffer, not from a stored image, and it gets
// the lighter frame colour.
void LumiViewer::addThumbnailFromMeshViewer(const ShownCover &cover, bool force)
{
    if (!meshViewer->hasDocument() || !coverTakesThumbnail(cover, force)) return;
    const QImage frame = meshViewer->grabFramebuffer().convertToFormat(QImage::Format_RGB888);
    setCoverThumbnail(cover.index,
                      ThumbnailPictures::fromPicture(
                          frame, coverFlowBrowser->drawThumbnailFrame ? &kMeshFrame : nullptr));
}
