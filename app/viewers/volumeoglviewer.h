#pragma once

#include "oglviewerbase.h"
#include "planarviewstate.h"
#include "slicepicture.h"
#include "slicetilelayout.h"
#include "sliceviewmapping.h"
#include "viewclock.h"
#include "volumecolortable.h"
#include "volumemapoverlay.h"

#include <QImage>
#include <QString>
#include <QVector>

#include <functional>

class DocVMR;
class QListWidgetItem;
class QTimeLine;
class VMPMap;

// The inspection view of an anatomical volume (page 2 of the main window's
// stack). It shows the current volume of the document core as one square
// picture of four tiles (sagittal, coronal and transversal planes through the
// cross, one empty tile; layout in SliceTileLayout) with a red cross, white
// separators and labels, uploaded as one texture and drawn as one quad that
// the user pans, zooms and turns. It keeps no document: it asks the core for
// the current volume whenever it builds the picture and copies only a few
// header values. A file that cannot be read leaves nothing on show, named in
// the view, and empties the volume's rows and the map lists.
//
// Coordinates: panX and panY move the quad in picture pixels (y down); zoom
// magnifies about the widget's centre (at zoom 1 the picture fits the widget);
// with nativePixelSize one picture pixel covers one widget pixel whatever the
// zoom. SliceViewMapping holds this mapping, and clicks are picked through it.
//
// The picture is built on the CPU whenever the cross or the drawing options
// change; its texture is made or refreshed at the next paint, so a volume can
// be loaded while the page is hidden and has no GL context yet.
//
// The work is split over volumeoglviewer.cpp (construction, loading, slots),
// volumeoglviewer_picture.cpp (picture and colours), volumeoglviewer_paint.cpp
// (texture, projection, painting), volumeoglviewer_input.cpp (mouse, keys,
// gestures, animations) and volumeoglviewer_maps.cpp (volume maps and the map
// panel's settings).
class VolumeOGLViewer : public OGLViewerBase, public PlanarViewState
{
    Q_OBJECT

public:
    explicit VolumeOGLViewer(QWidget *parent = nullptr);
    ~VolumeOGLViewer() override;

    // The volume on show: the core's current volume while the view shows
    // one, else null.
    DocVMR *currentVolume() const;

    // Picture (volumeoglviewer_picture.cpp).
    // Builds sliceImage from the core's current volume through the cross;
    // without a volume sliceImage stays as it was.
    void makeSliceImages();
    void voxelColor(int value, int &red, int &green, int &blue) const;
    void drawTileSeparators();
    void drawSliceLabels();
    void drawCrossLines();
    void makeColorTable();
    // Rebuilds the picture with the parts asked for, refreshes the texture,
    // repaints at once and has the main window show the cross coordinates.
    void rebuildSliceView(bool separators, bool labels, bool crossLines);
    SliceTileLayout tileLayout() const { return SliceTileLayout(dimX, dimY, dimZ); }

    // Texture and projection (volumeoglviewer_paint.cpp).
    // Asks for sliceImage to be uploaded at the next paint. Returns -1 when
    // nothing will be drawn (no strip link, or no picture), else the current
    // display list (0 until the first paint makes it).
    int makeSliceTexture();
    // The orthographic projection on the current GL matrix; false without a
    // usable picture size.
    bool setProjection(double aspect);
    SliceViewState viewState() const;

    // Volume maps (volumeoglviewer_maps.cpp). Loads a map file of either
    // generation into the volume and lists its maps in the map panel; a file
    // that neither reader takes leaves the maps, the lists, the selection and
    // the picture as they were.
    void loadMapFile(const QString &path);
    // The displayed map's settings, each followed by a new picture; they do
    // nothing unless exactly one display map is selected.
    void setMapThreshold(float threshold);
    void setMapClusterSize(int size);
    void setMapClusterSizeEnabled(bool on);
    void setMapPosNegValues(int mode); // 0 none, 1 positive, 2 negative, 3 both

    // Input (volumeoglviewer_input.cpp).
    // The voxel under (lastCrossMouseX, lastCrossMouseY), with its tile
    // column and row; false outside the three slice tiles or before any
    // volume has loaded.
    bool voxelAtMousePosition(int &x, int &y, int &z, int &column, int &row) const;
    void stopCrossMovement();
    bool hasVolume() const { return dimX > 0 && dimY > 0 && dimZ > 0; }

    void pinchTriggered(const PinchStep &step) override;
    void panTriggered(const PanStep &step) override;
    QString instructionText(int inputDeviceMode) const override;

    // 0 red-cross mode, 1 translate mode (touch input only).
    int panningMode = 0;
    int panningModeCount = 2;

    int dimX = 0;
    int dimY = 0;
    int dimZ = 0;
    int crossX = 0;
    int crossY = 0;
    int crossZ = 0;
    int offsetX = 0;
    int offsetY = 0;
    int offsetZ = 0;
    float voxelSizeX = 1.0f;
    float voxelSizeY = 1.0f;
    float voxelSizeZ = 1.0f;
    int talairachOriginX = 128;
    int talairachOriginY = 128;
    int talairachOriginZ = 128;
    bool showCrossLines = true;
    bool showLabels = true;
    int leftRightConvention = 1;
    int referenceSpace = 0;
    bool smoothTexture = true;

    QImage sliceImage;
    int displayList = 0;
    bool hasTexture = false;
    unsigned int sliceTexture = 0;

    int crossVelocityX = 0;
    int crossVelocityY = 0;
    int crossVelocityZ = 0;
    ViewClock dragClock;
    QTimeLine *translationTimeLine = nullptr;
    QTimeLine *zoomTimeLine = nullptr;
    QTimeLine *crossTimeLine = nullptr;
    // The colours of the selected display maps over the planes; it holds the
    // per-map colour buffers of the voxel being coloured.
    VolumeMapOverlay volumeMapOverlay;
    // Resamples the chosen newer-format map onto the volume's voxels, under
    // the wait cursor; when empty, DocVMR::prepareDisplayMaps with trilinear
    // interpolation. Tests and benchmarks wrap it to watch it.
    std::function<void(DocVMR *)> resampleForDisplay;
    int lastCrossMouseX = 0;
    int lastCrossMouseY = 0;
    ViewClock gestureClock;
    int panUpdateCount = 0;
    int panRepaintInterval = 3;
    VolumeColorTable colorTable;

public slots:
    void newVolumeItemForInspection(int index, QString path);
    void animateTranslation(int frame);
    void animateZoom(int frame);
    // One step of the continuous cross movement; the frame is not used.
    void animateCrossMovement(int frame);
    void clickedMap(QListWidgetItem *item);
    void clickedSubMap(QListWidgetItem *item);
    void resetView() override;

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    void verticalSwipe(QSwipeGesture::SwipeDirection direction) override;

    // Only Shift with a step key moves the strip from this view.
    bool stepsStripWithoutDocument(const QKeyEvent *event) const override;
    // The picture and the copied header go; the next paint releases the
    // texture.
    void dropDocument() override;
    void reportNothingOnShow() override;

private:
    // The map the setters change (the only one selected), or null.
    VMPMap *displayedMap() const;

    void uploadSliceTexture();
    void releaseGLObjects();
    void contextAboutToBeDestroyed();
    void drawModeButtons(QPainter &painter);

    // Starts the zoom back to rest from the current pose.
    void startZoomBackAnimation();
    // The shared pan/zoom arithmetic works on the widget's current size (a
    // hidden widget gets its resize events only when shown).
    void syncWidgetSize();
    // The cross to the voxel under the last cross position; rebuilds when it
    // moved and rebuild is set. True when the cross moved.
    bool moveCrossToMouse(bool rebuild);
    void stepCross(int &coordinate, int delta, int dimension);
    void startCrossMovement(int &velocity, int value);

    bool m_textureDirty = false;
    unsigned int m_listName = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    // The pointer of the red-cross pan gesture in global coordinates, kept
    // here as well so the gesture works where the platform cannot move the
    // system pointer.
    QPointF m_panPointer;
    bool m_panPointerValid = false;
    bool m_panCrossPending = false;
};
