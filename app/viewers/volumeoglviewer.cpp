/*
 * Sets up the volume view, loads a volume named by the browser into the document core and copies
 * the few header values the picture needs. It also clears or reports the view's state when nothing
 * is on show. Loading resets the pose and stops every animation, then builds the picture twice:
 * first with separators only, then with labels added. rebuildSliceView is the common path by which
 * cross moves and option changes redraw the picture and refresh the texture.
 */
#include "volumeoglviewer.h"
#include "viewtimeline.h"

#include "docvmr.h"
#include "lumiviewer.h"
#include "lxstinterfaces.h"
#include "pathhelpers.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QTimeLine>

VolumeOGLViewer::VolumeOGLViewer(QWidget *parent) : OGLViewerBase(parent)
{
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    interactionMode = 0;
    dragClock.restart();
    gestureClock.restart();

    // Translation glides for 1000 ms and zoom for 250 ms; the cross timeline runs 10000 ms
    // linearly, and each of its frames moves the cross one step.
    translationTimeLine =
        makeViewTimeLine(this, 1000, 100, 10, &VolumeOGLViewer::animateTranslation);
    zoomTimeLine = makeViewTimeLine(this, 250, 100, 10, &VolumeOGLViewer::animateZoom);
    crossTimeLine = makeViewTimeLine(this, 10000, 200, 50, &VolumeOGLViewer::animateCrossMovement,
                                     QEasingCurve::Linear);

    // Filled at construction so the first picture built already has its colours.
    makeColorTable();
}

VolumeOGLViewer::~VolumeOGLViewer()
{
    // Only a viewer that got a GL context has GL objects to release; makeCurrent is needed because
    // texture and display-list deletion act on the current context.
    if (QOpenGLContext *gl = context()) {
        // The context outlives this part of the object.
        disconnect(gl, &QOpenGLContext::aboutToBeDestroyed, this, nullptr);
        makeCurrent();
        releaseGLObjects();
        doneCurrent();
    }
}

DocVMR *VolumeOGLViewer::currentVolume() const
{
    // Null without a shown document, a main window, a core, or any loaded volume; otherwise entry
    // 0 of the core's volumes.
    if (!hasDocument() || !mainWindow || !mainWindow->coreObject) return nullptr;
    auto *volumes = qobject_cast<DocVMRInterface *>(mainWindow->coreObject);
    if (!volumes || volumes->numberOfVMRs() <= 0) return nullptr;
    return volumes->getVMR(0);
}

void VolumeOGLViewer::newVolumeItemForInspection(int index, QString path)
{
    // The pose returns to rest before loading, so each new volume starts fitted to the widget with
    // no pan, zoom or turn.
    panX = panY = 0.0;
    rotationAngle = 0.0;
    zoomSteps = 0.0;
    zoom = 1.0;
    // A glide or zoom still running would undo the reset.
    translationTimeLine->stop();
    zoomTimeLine->stop();
    stopCrossMovement();

    // On any failure the previous volume stays in the core, but nothing is
    // on show: no picture, no header rows, no maps.
    auto *volumes = mainWindow && mainWindow->coreObject
                        ? qobject_cast<DocVMRInterface *>(mainWindow->coreObject)
                        : nullptr;
    if (!volumes) return showNothing(path);
    // The wait cursor lasts only for loadVMR; its scope ends before any drawing starts.
    bool loaded;
    {
        WaitCursor wait;
        loaded = volumes->loadVMR(path);
    }
    if (!loaded) return showNothing(path);
    showDocument();
    DocVMR *volume = currentVolume();
    if (!volume) return showNothing(path);
    // The overlay knows maps by their addresses, and a new volume's maps may reuse freed
    // addresses, so the kept values are dropped here.
    volumeMapOverlay.forgetMaps();

    dimX = volume->dimX;
    dimY = volume->dimY;
    dimZ = volume->dimZ;
    crossX = int(volume->centerX);
    crossY = int(volume->centerY);
    crossZ = int(volume->centerZ);
    // A negative voxel size in the header is replaced by 1.
    voxelSizeX = volume->voxelSizeX < 0.0f ? 1.0f : volume->voxelSizeX;
    voxelSizeY = volume->voxelSizeY < 0.0f ? 1.0f : volume->voxelSizeY;
    voxelSizeZ = volume->voxelSizeZ < 0.0f ? 1.0f : volume->voxelSizeZ;
    offsetX = volume->offsetX;
    offsetY = volume->offsetY;
    offsetZ = volume->offsetZ;
    // The Talairach origin is set to 128 on each axis, not read from the volume.
    talairachOriginX = talairachOriginY = talairachOriginZ = 128;
    leftRightConvention = volume->leftRightConvention;
    referenceSpace = volume->referenceSpace;

    mainWindow->updateHeaderOfLoadedVMR();
    mainWindow->fillVolumeMapLists();

    // First the bare tiles, from which the cover gets its thumbnail when it
    // has none yet; then the picture with its labels. The cross lines appear
    // with the first cross movement.
    makeSliceImages();
    // A picture too large to make leaves 1 x 1: nothing is drawn.
    imageWidth = qMax(1, sliceImage.width());
    imageHeight = qMax(1, sliceImage.height());
    drawTileSeparators();
    displayList = makeSliceTexture();
    update();
    mainWindow->updateCrossCoords();

    inspectedCover = {index, path, LXFilesMode};
    mainWindow->setCoverThumbnailFromViewer(inspectedCover, false);

    // The second build adds the labels; repaint draws at once instead of queuing a paint as update
    // does.
    makeSliceImages();
    drawTileSeparators();
    if (showLabels) drawSliceLabels();
    displayList = makeSliceTexture();
    repaint();
    mainWindow->updateCrossCoords();
}

bool VolumeOGLViewer::stepsStripWithoutDocument(const QKeyEvent *event) const
{
    return (event->modifiers() & Qt::ShiftModifier) && isBrowseKey(event->key());
}

void VolumeOGLViewer::dropDocument()
{
    // The animations stop first, since their frames would rebuild from a volume that is gone; zero
    // dimensions make hasVolume false.
    translationTimeLine->stop();
    zoomTimeLine->stop();
    stopCrossMovement();
    volumeMapOverlay.forgetMaps();
    dimX = dimY = dimZ = 0;
    sliceImage = QImage();
    imageWidth = imageHeight = 1;
    m_textureDirty = true;
}

void VolumeOGLViewer::reportNothingOnShow()
{
    if (!mainWindow) return;
    mainWindow->updateHeaderOfLoadedVMR();
    mainWindow->updateCrossCoords();
    mainWindow->fillVolumeMapLists();
}

void VolumeOGLViewer::rebuildSliceView(bool separators, bool labels, bool crossLines)
{
    // Separators, labels and cross lines are painted over the freshly built tiles in that order,
    // so the cross lines end up on top.
    makeSliceImages();
    if (separators) drawTileSeparators();
    if (labels) drawSliceLabels();
    if (crossLines) drawCrossLines();
    displayList = makeSliceTexture();
    repaint();
    if (mainWindow) mainWindow->updateCrossCoords();
}
