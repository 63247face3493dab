/*
 * Implements the GL side of the planar views on top of the pose arithmetic this class inherits
 * from PlanarViewState. Mouse, wheel, key and gesture handlers turn events into calls on that
 * state and then ask for a paint. Two time lines drive the glide after a pan and the zoom
 * animation, and each frame calls back into the state. The picture stays in image until a paint
 * with a current context runs uploadPictureIfNeeded. initializeGL forgets the texture and list,
 * because a new context holds neither. syncWidgetSize runs before any arithmetic that reads
 * widgetWidth or widgetHeight.
 */
#include "planaroglviewer.h"
#include "planargl.h"
#include "viewtimeline.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QTimeLine>
#include <QWheelEvent>

#include <GL/gl.h>

PlanarOGLViewer::PlanarOGLViewer(QWidget *parent) : OGLViewerBase(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Mode 2 lets a pinch zoom and turn the picture, but its centre movement does not pan.
    interactionMode = 2;
    widgetWidth = width();
    widgetHeight = height();
    dragClock.restart();
    gestureClock.restart();

    translationTimeLine =
        makeViewTimeLine(this, 1000, 100, 10, &PlanarOGLViewer::animateTranslation);
    zoomTimeLine = makeViewTimeLine(this, 250, 100, 10, &PlanarOGLViewer::animateZoom);
}

PlanarOGLViewer::~PlanarOGLViewer()
{
    // GL names can only be deleted with their context current; without a context there is nothing
    // to free.
    if (context()) {
        makeCurrent();
        releaseTexture();
        doneCurrent();
    }
}

// --- Picture, texture and projection ------------------------------------------

void PlanarOGLViewer::setPicture(const QImage &picture)
{
    image = picture;
    imageWidth = image.width();
    imageHeight = image.height();
    pictureDirty = true;
    update();
}

void PlanarOGLViewer::resetViewForNewPicture()
{
    // Stopping both time lines keeps a queued frame from moving the pose that is reset below.
    translationTimeLine->stop();
    zoomTimeLine->stop();
    velocityX = velocityY = 0;
    resetPose();
}

void PlanarOGLViewer::dropDocument()
{
    translationTimeLine->stop();
    zoomTimeLine->stop();
    velocityX = velocityY = 0;
    image = QImage();
    imageWidth = imageHeight = 1;
    // A dirty flag with a null image makes the next upload release the texture and leave list 0.
    pictureDirty = true;
}

void PlanarOGLViewer::releaseTexture()
{
    // initializeGL clears hasTexture, so names from an earlier context are never deleted here.
    if (!hasTexture) return;
    glDeleteLists(displayList, 1);
    glDeleteTextures(1, &textureId);
    hasTexture = false;
}

unsigned int PlanarOGLViewer::makeImageTexture()
{
    // A picture one pixel wide (a 1 x 1 PNG, a thin strip) is shown like any
    // other.
    releaseTexture();
    // On this early return the old texture is already released, so the paint shows only the clear
    // colour.
    if (!browser || image.isNull() || imageWidth < 1 || imageHeight < 1) return 0;
    glGenTextures(1, &textureId);
    glBindTexture(GL_TEXTURE_2D, textureId);
    // GL reads rows bottom to top.
    glImage = image.convertToFormat(QImage::Format_RGBA8888).mirrored();
    glTexImage2D(GL_TEXTURE_2D, 0, 4, glImage.width(), glImage.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, glImage.constBits());
    // The upload copy is not needed once GL holds the picture.
    glImage = QImage();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    planargl::clampTextureToEdges();
    // GL_LINEAR as the min filter needs no mipmaps, so the single uploaded level is enough for the
    // texture to be complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);

    // The upload is mirrored: its first row is the picture's bottom row.
    const GLuint list = planargl::compileTexturedQuad(textureId, imageWidth, imageHeight, false);
    // This is set only after a full build, so releaseTexture deletes exactly these names before
    // the next picture.
    hasTexture = true;
    return list;
}

bool PlanarOGLViewer::setProjection(double viewAspect)
{
    syncWidgetSize();
    return planargl::loadProjection(*this, hasTexture, viewAspect, &viewWidth);
}

void PlanarOGLViewer::initializeGL()
{
    // A new context holds none of the old objects.
    hasTexture = false;
    displayList = 0;
    // A held picture raises pictureDirty again, so the first paint on the new context rebuilds its
    // texture.
    pictureDirty = !image.isNull();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
}

void PlanarOGLViewer::resizeGL(int w, int h)
{
    widgetWidth = w;
    widgetHeight = h;
    // A zero height keeps the previous aspect instead of dividing by zero.
    if (h > 0) aspect = static_cast<double>(w) / h;
    const qreal dpr = devicePixelRatioF();
    // The viewport is in device pixels: a 400 x 300 widget at ratio 2 gets 800 x 600.
    glViewport(0, 0, qRound(w * dpr), qRound(h * dpr));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    setProjection(aspect);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    makeInstructionImage(w, h);
}

void PlanarOGLViewer::resizeEvent(QResizeEvent *event)
{
    syncWidgetSize();
    OGLViewerBase::resizeEvent(event);
}

void PlanarOGLViewer::syncWidgetSize()
{
    widgetWidth = width();
    widgetHeight = height();
}

void PlanarOGLViewer::uploadPictureIfNeeded()
{
    if (!pictureDirty) return;
    // The flag is cleared before the build, so a build that returns 0 is not retried on every
    // paint.
    pictureDirty = false;
    displayList = makeImageTexture();
}

void PlanarOGLViewer::paintPlanarScene(const QColor &clearColor)
{
    // The GL state is set again on each paint because the surrounding painter may change it
    // between frames.
    glClearColor(clearColor.redF(), clearColor.greenF(), clearColor.blueF(), clearColor.alphaF());
    glShadeModel(GL_SMOOTH);
    glDepthFunc(GL_LESS);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    // GL_REPLACE shows the texels as they are, so the light enabled below does not shade the
    // picture.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat lightPosition[] = {0.0f, 0.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);

    const qreal dpr = devicePixelRatioF();
    glViewport(0, 0, qRound(width() * dpr), qRound(height() * dpr));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const bool projected = setProjection(aspect);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // If the projection was refused, only the clear shows.
    if (projected) {
        // The last transform given applies first, so the quad turns about its own centre and then
        // moves by the pan along the screen axes. The -1 puts the quad at z = -6, inside the
        // projection's depth range of 1 to 15.
        glTranslated(panX, panY, -1.0);
        glRotated(rotationAngle, 0.0, 0.0, 1.0);
        if (displayList != 0) glCallList(displayList);
    }
}

// --- Animations -----------------------------------------------------------------

void PlanarOGLViewer::startTimeLine(QTimeLine *timeLine)
{
    // A time line that runs keeps running.
    if (timeLine->state() != QTimeLine::Running) timeLine->start();
}

void PlanarOGLViewer::animateTranslation(int frame)
{
    syncWidgetSize();
    translationFrame(frame);
    // repaint draws at once rather than queueing a paint, so each frame of the time line is shown.
    repaint();
}

void PlanarOGLViewer::animateZoom(int frame)
{
    syncWidgetSize();
    zoomFrame(frame);
    repaint();
}

void PlanarOGLViewer::resetView()
{
    if (atRest()) return;
    startZoomBack();
    startTimeLine(zoomTimeLine);
}

// --- Mouse, wheel and keys ----------------------------------------------------

void PlanarOGLViewer::mousePressEvent(QMouseEvent *event)
{
    if (popupTouchPieMenuOnRightPress(event)) return;
    // press() sets the drag origin and zeroes the velocity, so a press with no move does not
    // glide.
    if (twoFingerTouch != 1) {
        const QPoint p = event->position().toPoint();
        press(p.x(), p.y());
    }
}

void PlanarOGLViewer::mouseMoveEvent(QMouseEvent *event)
{
    if (twoFingerTouch == 1) return;
    syncWidgetSize();
    const QPoint p = event->position().toPoint();
    const Qt::MouseButtons b = event->buttons();
    const Qt::KeyboardModifiers m = event->modifiers();
    // Only a pan restarts dragClock, so releasing after a zoom drag never starts the glide.
    if (drag(p.x(), p.y(), b.testFlag(Qt::LeftButton), b.testFlag(Qt::RightButton),
             m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier)) == Drag::Pan)
        dragClock.restart();
    update();
}

void PlanarOGLViewer::mouseReleaseEvent(QMouseEvent *event)
{
    // Released within 100 ms of the last panning move: the picture glides
    // on.
    if (twoFingerTouch != 1 && event->button() == Qt::LeftButton && dragClock.elapsed() < 100)
        startTimeLine(translationTimeLine);
}

void PlanarOGLViewer::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click toggles. Away from rest it zooms back. At rest it zooms to 2.5 around the
    // clicked point. A rotation alone does not count as away from rest.
    if (!atRest()) {
        startZoomBack();
    } else {
        const QPoint p = event->position().toPoint();
        startZoomToPoint(p.x(), p.y());
    }
    startTimeLine(zoomTimeLine);
    update();
}

void PlanarOGLViewer::wheelEvent(QWheelEvent *event)
{
    if (twoFingerTouch > 0) return;
    // The event is accepted even when it is ignored below, so it does not reach the parent widget.
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta == 0) return; // a horizontal wheel
    wheel(delta);
    update();
}

void PlanarOGLViewer::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_N) {
        toggleNativePixelSize();
        update();
    } else if (key == Qt::Key_C) {
        // C only flips touchUsed and does not repaint.
        touchUsed = !touchUsed;
    } else if (key == Qt::Key_U) {
        requestCoverThumbnail(true);
    } else if (key == Qt::Key_I) {
        showInstruction();
    } else if (isBrowseKey(key)) {
        instructionVisible = false;
        passKeyToBrowser(event);
    } else {
        OGLViewerBase::keyPressEvent(event);
    }
}

// --- Gestures -------------------------------------------------------------------

double PlanarOGLViewer::pinchGain() const
{
    return 1.0;
}

void PlanarOGLViewer::panStep(const PanStep &) {}

void PlanarOGLViewer::pinchTriggered(const PinchStep &step)
{
    syncWidgetSize();
    const QPinchGesture::ChangeFlags flags = step.changeFlags;
    const float dx =
        static_cast<float>(step.centerPoint.x()) - static_cast<float>(step.lastCenterPoint.x());
    const float dy =
        static_cast<float>(step.centerPoint.y()) - static_cast<float>(step.lastCenterPoint.y());
    // The scale and rotation deltas are the change since the previous step. For example, scale 1.2
    // after 1.1 adds 0.1 times the gain to the zoom.
    if (pinch(flags.testFlag(QPinchGesture::ScaleFactorChanged),
              step.scaleFactor - step.lastScaleFactor,
              flags.testFlag(QPinchGesture::RotationAngleChanged),
              step.rotationAngle - step.lastRotationAngle,
              flags.testFlag(QPinchGesture::CenterPointChanged), dx, dy, interactionMode,
              pinchGain()))
        gestureClock.restart();
    update();
}

void PlanarOGLViewer::panTriggered(const PanStep &step)
{
    // A pan right after a pinch step belongs to the pinch.
    if (gestureClock.elapsed() < 300) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    syncWidgetSize();
    panStep(step);
    // With the interval at 3, updates 3, 6, 9 and so on repaint; an interval of 0 or less never
    // repaints here.
    ++panUpdateCount;
    if (panRepaintInterval > 0 && panUpdateCount % panRepaintInterval == 0) update();
}

void PlanarOGLViewer::verticalSwipe(QSwipeGesture::SwipeDirection direction)
{
    if (direction != QSwipeGesture::Up) return;
    // Unlike resetView there is no atRest test, so at rest the animation still runs and unwinds
    // any rotation.
    startZoomBack();
    startTimeLine(zoomTimeLine);
}
