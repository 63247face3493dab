// The mesh view: fields, loading, the view-point file, the projection and
// the slots.

#include "meshoglviewer.h"
#include "viewtimeline.h"

#include "browsingmode.h"
#include "coverflowbrowser.h"
#include "docsrf.h"
#include "lumiviewer.h"
#include "lxstinterfaces.h"
#include "pathhelpers.h"
#include "viewpoint.h"

#include <QFile>
#include <QOpenGLContext>
#include <QTimeLine>
#include <QTimer>

#include <GL/glu.h>

MeshOGLViewer::MeshOGLViewer(QWidget *parent) : OGLViewerBase(parent)
{
    // The constructor starts the four clocks, creates the translation, rotation, long rotation and
    // zoom timelines that stopAnimations() halts, and resets the view. It also makes the
    // single-shot timer that hands the thumbnail over.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::WheelFocus);
    translationClock.restart();
    rotationClock.restart();
    zoomClock.restart();
    gestureClock.restart();
    panUpdateCount = 0;
    panRepaintInterval = 4;

    const auto linear = QEasingCurve::Linear;
    translationTimeLine =
        makeViewTimeLine(this, 700, 100, 10, &MeshOGLViewer::animateTranslation, linear);
    rotationTimeLine =
        makeViewTimeLine(this, 1000, 200, 10, &MeshOGLViewer::animateRotation, linear);
    longRotationTimeLine =
        makeViewTimeLine(this, 10000, 1000, 10, &MeshOGLViewer::animateLongRotation, linear);
    zoomTimeLine = makeViewTimeLine(this, 250, 100, 10, &MeshOGLViewer::animateZoom, linear);

    resetViewParameters();
    dragMode = 0;
    dragModeCount = 2;
    interactionMode = 0;

    m_thumbnailTimer = new QTimer(this);
    // Single-shot, so each load gives at most one call to delayedCheckAddingThumbnail.
    m_thumbnailTimer->setSingleShot(true);
    connect(m_thumbnailTimer, &QTimer::timeout, this, &MeshOGLViewer::delayedCheckAddingThumbnail);
}

MeshOGLViewer::~MeshOGLViewer()
{
    // The buffers are released while the context is still reachable. The context's signals are
    // then cut so that none reaches a half-destroyed view.
    releaseBuffers();
    // The context outlives this part of the widget.
    if (context()) disconnect(context(), nullptr, this, nullptr);
}

DocSRFInterface *MeshOGLViewer::srfInterface() const
{
    // Without a main window, or with a core that does not implement the SRF interface, there is no
    // mesh source.
    if (!mainWindow || !mainWindow->coreObject) return nullptr;
    return qobject_cast<DocSRFInterface *>(mainWindow->coreObject);
}

DocSRF *MeshOGLViewer::currentMesh() const
{
    if (!hasDocument()) return nullptr;
    DocSRFInterface *srf = srfInterface();
    // Only the first SRF of the core is ever shown.
    if (!srf || srf->numberOfSRFs() < 1) return nullptr;
    return srf->getSRF(0);
}

// --- View parameters and projection ------------------------------------------

void MeshOGLViewer::resetViewParameters()
{
    // In orthographic mode, updateProjection() recomputes orthoHalfWidth from distance. That turns
    // the 400 set here into 350 / 3, about 116.7.
    translationX = translationY = 0.0;
    distance = -350.0;
    rotationX = 187.0;
    rotationY = -35.0;
    rotationZ = 0.0;
    fieldOfView = 30.0f;
    nearPlane = 1.0;
    farPlane = 1100.0;
    orthoHalfWidth = 400.0;
    if (!perspective) updateProjection();
}

void MeshOGLViewer::stopAnimations()
{
    // Zeroing the velocities first keeps a timeline tick that is still queued from moving the
    // view.
    velocityX = velocityY = velocityZoom = 0;
    translationTimeLine->stop();
    rotationTimeLine->stop();
    longRotationTimeLine->stop();
    zoomTimeLine->stop();
    // Only the long rotation is rewound to time zero; the other timelines keep the time at which
    // they stopped.
    longRotationTimeLine->setCurrentTime(0);
}

bool MeshOGLViewer::setProjection(double aspectRatio)
{
    if (perspective) {
        gluPerspective(fieldOfView, aspectRatio, nearPlane, farPlane);
    } else {
        // Moving the mesh away widens the view, as in perspective.
        double h = distance / -3.0;
        // The negated test also turns NaN to zero. A distance of zero or more, meaning the mesh is
        // at or behind the eye, gives a zero-width view.
        if (!(h > 0.0)) h = 0.0;
        orthoHalfWidth = h;
        glOrtho(-h, h, -h / aspectRatio, h / aspectRatio, nearPlane, farPlane);
    }
    return true;
}

void MeshOGLViewer::updateProjection()
{
    if (!perspective) {
        double h = distance / -3.0;
        orthoHalfWidth = h > 0.0 ? h : 0.0;
    }
    update();
}

void MeshOGLViewer::setViewportAndProjection(int width, int height)
{
    // The viewport uses the given size, but the projection uses the stored aspect that resizeGL
    // computed.
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    setProjection(aspect);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void MeshOGLViewer::distanceChanged()
{
    if (!perspective) updateProjection();
}

void MeshOGLViewer::resizeGL(int width, int height)
{
    Q_UNUSED(width);
    Q_UNUSED(height);
    // A widget of no size has no aspect; keep the last one.
    if (this->width() > 0 && this->height() > 0)
        aspect = double(this->width()) / double(this->height());
    makeInstructionImage(this->width(), this->height());
}

// --- Loading -------------------------------------------------------------------

void MeshOGLViewer::newMeshItemForInspection(int index, QString path)
{
    // The view keeps its rotation, translation and distance from mesh to
    // mesh unless a view-point file sets them.
    stopAnimations();
    // On any failure the previous mesh stays in the core, but nothing is on
    // show: no drawing, no header rows, no maps.
    DocSRFInterface *srf = srfInterface();
    // Without the SRF interface nothing can be loaded, so the view shows nothing for this path.
    if (!srf) return showNothing(path);
    bool loaded;
    {
        // The wait cursor lasts only as long as the load itself.
        WaitCursor wait;
        loaded = srf->loadSRF(path);
    }
    if (!loaded) return showNothing(path);
    showDocument();
    m_arraysKey = ArraysKey(); // a new mesh: build the arrays anew
    inspectedCover = {index, path, LXFilesMode};

    const QString viewPoint = viewPointFileFor(path);
    // Without a view-point file, the rotation, translation and distance carry over from the
    // previous mesh.
    if (!viewPoint.isEmpty()) readViewPointFile(viewPoint);

    // The projection is recomputed after the view point, because the view point may change the
    // distance and the projection type.
    updateProjection();
    if (mainWindow) {
        mainWindow->updateHeaderOfLoadedSRF();
        mainWindow->fillMeshMapLists();
    }

    // The frame handed over as the thumbnail carries no overlays. A load
    // while an earlier one waits keeps the overlay state saved by the first
    // and hands one frame over, after the last load.
    if (!grabbingThumbnail) savedInstructionVisible = instructionVisible;
    instructionVisible = false;
    grabbingThumbnail = true;
    update();
    // start() restarts a timer that is already running. This is why a run of loads hands over only
    // one frame, timed from the last load.
    m_thumbnailTimer->start(thumbnailDelay);
}

bool MeshOGLViewer::stepsStripWithoutDocument(const QKeyEvent *) const
{
    // The strip never steps on a key while the mesh view has nothing on show.
    return false;
}

void MeshOGLViewer::dropDocument()
{
    stopAnimations();
    m_thumbnailTimer->stop();
    // A thumbnail still waiting is abandoned: the overlay state saved at load comes back and the
    // timer no longer fires.
    if (grabbingThumbnail) {
        instructionVisible = savedInstructionVisible;
        grabbingThumbnail = false;
    }
    // The release of a drag under way no longer reaches the view.
    if (dragging) unsetCursor();
    dragging = false;
    m_arraysKey = ArraysKey();
}

void MeshOGLViewer::reportNothingOnShow()
{
    if (!mainWindow) return;
    // The header and map lists are refreshed, even when the load failed, so the panel matches what
    // the view now has on show.
    mainWindow->updateHeaderOfLoadedSRF();
    mainWindow->fillMeshMapLists();
}

void MeshOGLViewer::delayedCheckAddingThumbnail()
{
    m_thumbnailTimer->stop();
    // The handover happens first. The overlay state is restored and a repaint asked for only after
    // it.
    if (mainWindow) mainWindow->addThumbnailFromMeshViewer(inspectedCover, false);
    instructionVisible = savedInstructionVisible;
    grabbingThumbnail = false;
    update();
}

// --- View-point file -------------------------------------------------------------

void MeshOGLViewer::readViewPointFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened leaves the view as it was.
    if (!file.open(QIODevice::ReadOnly)) return;
    // A view point that would leave nothing to see is not applied: the view
    // keeps its values.
    const ViewPoint viewPoint = readViewPoint(&file);
    if (viewPoint.isUsable()) applyViewPoint(viewPoint);
}

void MeshOGLViewer::applyViewPoint(const ViewPoint &vp)
{
    rotationX = vp.rotationX;
    rotationY = vp.rotationY;
    rotationZ = vp.rotationZ;
    translationX = vp.translationX;
    translationY = vp.translationY;
    distance = vp.distance;
    light0On = vp.light0On;
    light1On = vp.light1On;
    for (int k = 0; k < 3; ++k) {
        light0Position[k] = vp.light0Position[k];
        light0Diffuse[k] = vp.light0Diffuse[k];
        light1Position[k] = vp.light1Position[k];
        light1Diffuse[k] = vp.light1Diffuse[k];
    }
    cullBackFaces = vp.cullBackFaces;
    // After a load in orthographic mode, updateProjection() replaces the orthoHalfWidth copied
    // below with distance / -3.
    perspective = vp.perspective;
    fieldOfView = vp.fieldOfView;
    orthoHalfWidth = vp.orthoHalfWidth;
    nearPlane = vp.nearPlane;
    farPlane = vp.farPlane;
}

// --- Slots ----------------------------------------------------------------------------

void MeshOGLViewer::resetView()
{
    // The animations stop before the reset, so no running timeline moves the freshly reset view.
    stopAnimations();
    resetViewParameters();
    update();
}

void MeshOGLViewer::toggleWireframe()
{
    DocSRF *mesh = currentMesh();
    if (!mesh) return;
    // Styles 1 and 2 alternate, and so do 101 and 102. Any other style goes to 1 when it is 100 or
    // less, and to 101 above that. For example, 0 gives 1 and 150 gives 101.
    switch (mesh->drawStyle) {
    case 1:
        mesh->drawStyle = 2;
        break;
    case 101:
        mesh->drawStyle = 102;
        break;
    default:
        mesh->drawStyle = mesh->drawStyle <= 100 ? 1 : 101;
        break;
    }
    update();
}

QString MeshOGLViewer::instructionText(int inputDeviceMode) const
{
    // Mouse input and any mode not listed here get the default text.
    switch (inputDeviceMode) {
    case TouchScreenInput:
        return QStringLiteral(
            "Touch and move one finger to rotate or translate 3D model\n"
            "Touch the \"Rotate\" or \"Translate\" icon\" to switch between rotation and "
            "translation mode\n"
            "Use two-finger pinch gesture to zoom in and out\n"
            "Touch and hold for a couple of seconds to get the context menu");
    case TouchPadInput:
        return QStringLiteral(
            "Use two-finger pan gesture to rotate or translate 3D model\n"
            "Use three-finger swipe down gesture to switch between rotation and translation "
            "mode\n"
            "Use two-finger pinch gesture to zoom in and out\n"
            "Perform \"secondary click\" (e.g. two-finger click) to get context menu");
    default:
        return QStringLiteral("Click and drag with the left mouse button to rotate 3D model\n"
                              "Click and drag with right mouse button to tranlate 3D model\n"
                              "Use both buttons, double click or wheel to zoom image");
    }
}
