#pragma once

#include "meshvertexarrays.h"
#include "oglviewerbase.h"
#include "viewclock.h"
#include "wheelnotches.h"

#include <QString>
#include <qopengl.h>

class DocSRF;
class DocSRFInterface;
class QListWidgetItem;
class QTimeLine;
class QTimer;
class SMPMap;
struct ViewPoint;

// The 3-D view of the current triangle mesh (page 1 of the main window's
// viewer stack). It keeps no copy of the mesh: every operation fetches mesh 0
// of the document core through DocSRFInterface and does nothing when there is
// none, or when the view shows nothing (a file that could not be read, named
// in the view; the mesh's rows and the map lists are then empty). The user
// turns, moves and zooms the mesh by mouse, keys, touch and gestures, with
// inertia and a continuous spin; a view-point file beside a mesh sets the
// view when the mesh is loaded.
//
// Coordinates: lengths are in the mesh's own units, angles in degrees. The
// model transform is T(translationX, translationY, distance) * Rx * Ry * Rz
// applied to the mesh centred on its centre and mirrored in z; distance is
// negative (away from the eye). Mouse and gesture deltas are widget pixels,
// y pointing down.
//
// The work is split by concern: meshoglviewer.cpp (fields, load, view-point
// file, projection, slots), meshoglviewer_input.cpp (mouse, wheel, keys,
// gestures, time lines), meshoglviewer_draw.cpp (frame, lights, material,
// draw styles, geometry, mode buttons) and meshoglviewer_maps.cpp (surface
// maps and the map panel's settings).
class MeshOGLViewer : public OGLViewerBase
{
    Q_OBJECT

public:
    explicit MeshOGLViewer(QWidget *parent = nullptr);
    ~MeshOGLViewer() override;

    // The core's mesh interface, and mesh 0 of it while the view shows it;
    // null when missing or while nothing is on show.
    DocSRFInterface *srfInterface() const;
    DocSRF *currentMesh() const;

    // The default view: no translation, distance -350, rotation
    // (187, -35, 0), field of view 30, clipping 1 to 1100.
    void resetViewParameters();
    // Stops the four time lines and clears the velocities.
    void stopAnimations();
    // Multiplies the current GL matrix by the projection for aspect; in
    // orthographic projection the half width follows distance first.
    bool setProjection(double aspect);
    // Renews the projection after distance or the projection kind changed
    // (the GL matrices themselves are set at every frame).
    void updateProjection();
    // The viewport (device pixels) and the projection of a frame.
    void setViewportAndProjection(int width, int height);
    // Applies a view-point file; a file that cannot be opened, or one whose
    // projection would be degenerate (ViewPoint::isUsable), is ignored.
    void readViewPointFile(const QString &path);
    void applyViewPoint(const ViewPoint &viewPoint);
    // The key W: draw style 1 <-> 2 and 101 <-> 102; other styles go to 1
    // (up to 100) or 101 (above).
    void toggleWireframe();

    QString instructionText(int inputDeviceMode) const override;
    void pinchTriggered(const PinchStep &step) override;
    void panTriggered(const PanStep &step) override;

    // Drawing, in the order of a frame.
    void applyModelTransform();
    void setUpLights();
    void drawMesh();
    void drawModeButtons(QPainter &painter);
    // The view's reading of a colour code (see MeshEmitter::decodeColor).
    void vertexColor(qint32 code, float &red, float &green, float &blue, const DocSRF *mesh) const;
    // One whole frame into the current framebuffer (what paintGL draws); the
    // GL context must be current.
    void renderFrame();

    // Surface maps (meshoglviewer_maps.cpp). Loads a map file for the mesh
    // and lists its maps in the map panel; a file that cannot be read leaves
    // the maps, the list and the colours as they were.
    void loadMapFile(const QString &path);
    // The selected map's settings, each followed by a new colouring; they do
    // nothing unless exactly one map is selected.
    void setMapThreshold(float threshold);
    void setMapClusterSize(int size);
    void setMapClusterSizeEnabled(bool on);
    void setMapPosNegValues(int mode); // 0 none, 1 positive, 2 negative, 3 both

    // Wheel steps (one notch = 120) move the mesh by this many units.
    double wheelDistanceStep = 20.0;
    // Delay from a load to handing the frame over as the cover's thumbnail.
    int thumbnailDelay = 150;
    // Draw from vertex arrays in buffer objects wherever the colours do not
    // depend on the order of emission; off sends everything in immediate
    // mode (for comparison).
    bool useVertexArrays = true;
    // Whether the last frame drew its mesh from the vertex arrays (false:
    // in immediate mode, or no mesh).
    bool lastFrameFromArrays = false;

    int dragMode = 0; // 0 rotate, 1 translate: one-finger drags and pans
    int dragModeCount = 2;
    bool savedInstructionVisible = false;
    bool grabbingThumbnail = false;

    bool perspective = true;
    float fieldOfView = 30.0f;
    double aspect = 1.0;
    double nearPlane = 1.0;
    double farPlane = 1100.0;
    double orthoHalfWidth = 400.0;
    double translationX = 0.0;
    double translationY = 0.0;
    double distance = -350.0;
    double rotationX = 187.0;
    double rotationY = -35.0;
    double rotationZ = 0.0;

    GLenum polygonMode = GL_FILL;
    GLenum shadeModel = GL_SMOOTH;
    GLenum blendDestination = GL_ONE_MINUS_SRC_ALPHA;
    GLenum depthFunction = GL_LESS;
    bool cullBackFaces = true;
    bool light0On = true;
    bool light1On = true;
    float light0Position[3] = {-0.8f, -0.2f, 0.5f};
    float light1Position[3] = {-0.8f, -0.2f, -0.5f};
    float light0Diffuse[3] = {0.7f, 0.7f, 0.7f};
    float light1Diffuse[3] = {0.7f, 0.7f, 0.7f};
    float hiddenVertexColor[4] = {0.8f, 0.1f, 0.1f, 1.0f};
    float vertexAlpha = 0.4f;

    int lastMouseX = 0;
    int lastMouseY = 0;
    bool dragging = false;
    ViewClock translationClock;
    ViewClock rotationClock;
    ViewClock zoomClock;
    ViewClock gestureClock;
    QTimeLine *translationTimeLine = nullptr;
    QTimeLine *rotationTimeLine = nullptr;
    QTimeLine *longRotationTimeLine = nullptr;
    QTimeLine *zoomTimeLine = nullptr;
    int velocityX = 0;
    int velocityY = 0;
    int velocityZoom = 0;
    int panUpdateCount = 0;
    int panRepaintInterval = 4;

public slots:
    void animateTranslation(int frame);
    void animateZoom(int frame);
    void animateRotation(int frame);
    void animateLongRotation(int frame);
    void newMeshItemForInspection(int index, QString path);
    void clickedMap(QListWidgetItem *item);
    void clickedSubMap(QListWidgetItem *item);
    void resetView() override;
    void delayedCheckAddingThumbnail();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

    void verticalSwipe(QSwipeGesture::SwipeDirection direction) override;
    void extraTouchStep(bool fromTouchScreen) override;
    // No key of this view moves the strip.
    bool stepsStripWithoutDocument(const QKeyEvent *event) const override;
    // Nothing is left pending for a mesh that is not on show: no thumbnail,
    // no drag, no animation.
    void dropDocument() override;
    void reportNothingOnShow() override;

private:
    // Starts one of the inertia time lines and stops the other three.
    void startOnly(QTimeLine *timeLine);
    static void startIfIdle(QTimeLine *timeLine);
    // After distance changed: the orthographic projection follows it.
    void distanceChanged();
    // The map the view shows (the only one selected), or null.
    SMPMap *selectedSurfaceMap() const;
    // Colours the mesh anew from its selected map and repaints.
    void recolorFromMaps();

    // Vertex arrays and their buffer objects (meshoglviewer_draw.cpp).
    void prepareArrays(const DocSRF &mesh);
    void uploadBuffers();
    void drawArrays(bool strips);
    void releaseBuffers();

    QTimer *m_thumbnailTimer = nullptr;
    WheelNotches m_wheelNotches;

    // Which mesh the arrays were built from.
    struct ArraysKey
    {
        const void *mesh = nullptr;
        const void *vertices = nullptr;
        const void *triangles = nullptr;
        const void *strips = nullptr;
        int counts[3] = {0, 0, 0};
        bool operator==(const ArraysKey &o) const;
    };
    MeshVertexArrays m_arrays;
    ArraysKey m_arraysKey;
    // Buffer objects: positions, normals, colours, strip triangles, visible
    // triangles; each uploaded again when its array changed.
    GLuint m_buffers[5] = {0, 0, 0, 0, 0};
    bool m_geometryUploaded = false;
    bool m_colorsUploaded = false;
};
