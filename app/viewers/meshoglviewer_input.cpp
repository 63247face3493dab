// The mesh view's input: mouse, wheel, keys, touch, gestures and the time
// lines that carry a movement on after it ended.

#include "meshoglviewer.h"

#include "browsingmode.h"
#include "coverflowbrowser.h"
#include "lumiviewer.h"
#include "lxmath.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimeLine>
#include <QWheelEvent>

#include <cstdio>
#include <cstdlib>

namespace {

// A release this soon after the last move of a drag glides on (ms).
constexpr qint64 inertiaWindow = 100;
// A pan this soon after a pinch step that zoomed is ignored (ms).
constexpr qint64 panAfterPinchDelay = 300;

} // namespace

// --- Mouse ------------------------------------------------------------------------

void MeshOGLViewer::mousePressEvent(QMouseEvent *event)
{
    // A right press that opens the touch pie menu ends here.
    if (popupTouchPieMenuOnRightPress(event)) return;
    const QPoint pos = event->position().toPoint();
    // The rotation and translation buttons, drawn once touch input was seen.
    if (seenInputDeviceMode > 0 && pos.x() < 70 && pos.y() < 40) {
        // For example, a press at x 40 selects translation and x 10 selects rotation; a press on a
        // button starts no drag.
        dragMode = pos.x() >= 34 ? 1 : 0;
        update();
        return;
    }
    // Any press stops gliding so that the mesh stays under the pointer.
    stopAnimations();
    const Qt::MouseButton button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton) return;
    // A second button pressed during a drag keeps the first button's starting point.
    if (!dragging) {
        setCursor(Qt::PointingHandCursor);
        dragging = true;
        lastMouseX = pos.x();
        lastMouseY = pos.y();
        update();
    }
}

void MeshOGLViewer::mouseMoveEvent(QMouseEvent *event)
{
    // While twoFingerTouch is 1 the pinch and pan handlers move the mesh, so mouse moves are
    // ignored.
    if (twoFingerTouch == 1) return;
    const Qt::MouseButtons buttons = event->buttons();
    // The middle button counts as both left and right, so a middle drag zooms.
    const bool middle = buttons & Qt::MiddleButton;
    const bool left = (buttons & Qt::LeftButton) || middle;
    const bool right = (buttons & Qt::RightButton) || middle;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    if (ctrl && left && !shift && !alt) return;
    if (!dragging) return;

    const QPoint pos = event->position().toPoint();
    const int dx = pos.x() - lastMouseX;
    const int dy = pos.y() - lastMouseY;
    if ((left || right) && !alt) {
        // Zoom wins over translate, and translate wins over rotate: shift+ctrl or left+right
        // zooms, right or shift+left translates, and a plain left drag rotates; on a touch screen
        // a left drag follows dragMode instead.
        const bool zoom = (shift && ctrl) || (left && right);
        bool translate = (shift && left && !ctrl) || right;
        bool rotate = left && !shift && !ctrl;
        if (seenInputDeviceMode == TouchScreenInput && left) {
            translate = dragMode == 1;
            rotate = !translate;
        }
        if (zoom) {
            // One pixel changes distance by one unit; dragging down 10 pixels adds 10, bringing
            // the mesh nearer because distance is negative.
            distance += dy;
            velocityZoom = dy;
            zoomClock.restart();
            distanceChanged();
        } else if (translate) {
            velocityX = dx;
            velocityY = dy;
            translationX += dx;
            // y is negated because pixel y points down while GL y points up.
            translationY -= dy;
            translationClock.restart();
        } else if (rotate) {
            // This gives 0.2 degree per pixel, so a 50-pixel horizontal drag turns rotationY by
            // -10; the velocities are truncated, so a 4-pixel step gives 0.8 and then 0, and slow
            // drags do not glide.
            const float factor = 0.2f;
            rotationX += factor * float(dy);
            rotationY -= factor * float(dx);
            velocityX = int(factor * float(dx));
            velocityY = int(factor * float(dy));
            rotationClock.restart();
        }
    }
    // The position is updated even when no movement applied, so the next delta is measured from
    // here.
    lastMouseX = pos.x();
    lastMouseY = pos.y();
    update();
}

void MeshOGLViewer::mouseReleaseEvent(QMouseEvent *event)
{
    if (twoFingerTouch == 1 || !dragging) return;
    // Releasing one button while another is still held keeps the drag going.
    if (event->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) return;
    unsetCursor();
    dragging = false;
    // When several movements ended just now, the last test wins.
    if (translationClock.elapsed() < inertiaWindow) startOnly(translationTimeLine);
    if (rotationClock.elapsed() < inertiaWindow) startOnly(rotationTimeLine);
    if (zoomClock.elapsed() < inertiaWindow) startOnly(zoomTimeLine);
}

void MeshOGLViewer::mouseDoubleClickEvent(QMouseEvent *)
{
    // Without a main window the input counts as mouse input.
    const int device = mainWindow ? mainWindow->inputDeviceMode : int(MouseInput);
    if ((device == MouseInput || device == TouchScreenInput) && twoFingerTouch == 0) {
        stopAnimations();
        resetViewParameters();
        update();
    }
}

void MeshOGLViewer::wheelEvent(QWheelEvent *event)
{
    if (twoFingerTouch > 0) {
        event->ignore();
        return;
    }
    event->accept();
    const QPoint delta = event->angleDelta();
    // A purely horizontal wheel movement is ignored.
    if (delta.y() == 0) return;
    // Whole notches move the mesh; smaller steps of fine wheels add up.
    const int notches = m_wheelNotches.add(delta.y());
    if (notches == 0) return;
    // Turning the wheel away from the user moves the mesh away.
    distance -= wheelDistanceStep * notches;
    distanceChanged();
    update();
}

// --- Keys -------------------------------------------------------------------------

void MeshOGLViewer::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_W) {
        toggleWireframe();
        return;
    }
    if (key == Qt::Key_P) {
        // After toggling, the projection is renewed at once because the orthographic half width
        // depends on distance.
        perspective = !perspective;
        updateProjection();
        update();
        return;
    }
    if (key == Qt::Key_C) {
        // Only the touchUsed flag flips; nothing is redrawn.
        touchUsed = !touchUsed;
        return;
    }
    // Shift with any of the remaining keys hides the instruction before the key itself is handled.
    if (event->modifiers() & Qt::ShiftModifier) instructionVisible = false;
    switch (key) {
    case Qt::Key_U:
        if (mainWindow) mainWindow->addThumbnailFromMeshViewer(inspectedCover, true);
        return;
    case Qt::Key_I:
        showInstruction();
        return;
    case Qt::Key_Space:
        stopAnimations();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        stopAnimations();
        // This starts a steady spin: animateLongRotation adds 2 degrees per frame with no decay
        // until stopAnimations; Left gives velocityX -2, so rotationY grows by 2 each frame.
        velocityX = key == Qt::Key_Left ? -2 : 2;
        longRotationTimeLine->start();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        stopAnimations();
        velocityY = key == Qt::Key_Up ? -2 : 2;
        longRotationTimeLine->start();
        return;
    default:
        OGLViewerBase::keyPressEvent(event);
    }
}

// --- Touch and gestures ------------------------------------------------------

void MeshOGLViewer::extraTouchStep(bool fromTouchScreen)
{
    // Larger list fonts for fingers.
    if (fromTouchScreen && mainWindow) mainWindow->setPropertyFontSize(11.0f);
}

void MeshOGLViewer::pinchTriggered(const PinchStep &step)
{
    if (twoFingerTouch != 1) return;
    if ((step.changeFlags & QPinchGesture::ScaleFactorChanged) &&
        step.state != Qt::GestureFinished) {
        // Wider views zoom faster.
        const float gain = qMax(1.0f, float(width()) / 300.0f);
        distance += gain * (step.scaleFactor - step.lastScaleFactor) * 100.0;
        distanceChanged();
        gestureClock.restart();
    }
    // interactionMode 2 or 3 turns a two-finger twist into half as many degrees about z; mode 1 or
    // 3 lets the moving centre translate the mesh at 0.3 unit per pixel.
    if ((interactionMode == 2 || interactionMode == 3) &&
        (step.changeFlags & QPinchGesture::RotationAngleChanged))
        rotationZ += (step.rotationAngle - step.lastRotationAngle) * 0.5;
    if ((interactionMode == 1 || interactionMode == 3) &&
        (step.changeFlags & QPinchGesture::CenterPointChanged)) {
        const float factor = 0.3f;
        translationX += factor * (float(step.centerPoint.x()) - float(step.lastCenterPoint.x()));
        translationY -= factor * (float(step.centerPoint.y()) - float(step.lastCenterPoint.y()));
    }
    std::fputs("pinch triggered (any state)\n", stdout);
    std::fflush(stdout);
    update();
}

void MeshOGLViewer::verticalSwipe(QSwipeGesture::SwipeDirection direction)
{
    // dragMode cycles through dragModeCount values: with 2, a swipe down goes 0 to 1 to 0, and a
    // swipe up from 0 wraps to 1.
    if (direction == QSwipeGesture::Down)
        dragMode = (dragMode + 1) % dragModeCount;
    else if (direction == QSwipeGesture::Up)
        dragMode = dragMode - 1 < 0 ? dragModeCount - 1 : dragMode - 1;
}

void MeshOGLViewer::panTriggered(const PanStep &step)
{
    if (twoFingerTouch != 1) return;
    // A pan within 300 ms of a zooming pinch step is dropped, so the moving centre of a pinch does
    // not also turn or move the mesh.
    if (gestureClock.elapsed() < panAfterPinchDelay) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    const bool finished = step.state == Qt::GestureFinished || step.state == Qt::GestureCanceled;
    if (step.state == Qt::GestureStarted)
        panUpdateCount = 0;
    else if (step.state == Qt::GestureUpdated)
        setCursor(Qt::SizeAllCursor);
    else if (finished)
        setCursor(Qt::ArrowCursor);

    const double dx = step.delta.x();
    const double dy = step.delta.y();
    const bool glide = step.state == Qt::GestureFinished;
    // A final step with no movement glides on with the velocities from earlier steps, without
    // stopping the other time lines; an earlier zero step does nothing.
    if (dx == 0.0 && dy == 0.0) {
        if (glide) startIfIdle(dragMode == 0 ? rotationTimeLine : translationTimeLine);
        return;
    }
    if (dragMode == 1) {
        translationX += dx;
        translationY -= dy;
        // Translation glides at 0.6 of the last delta, truncated; rotation uses 0.5 degree per
        // pixel, rounded half up, so a 3-pixel step gives a velocity of 2.
        velocityX = int(0.6 * dx);
        velocityY = int(0.6 * dy);
        if (glide) startOnly(translationTimeLine);
    } else if (dragMode == 0) {
        rotationX += 0.5 * dy;
        rotationY -= 0.5 * dx;
        velocityX = lx::roundHalfUp(0.5 * dx);
        velocityY = lx::roundHalfUp(0.5 * dy);
        if (glide) startOnly(rotationTimeLine);
    }
    ++panUpdateCount;
    // With an interval of 4, steps 4, 8 and so on repaint; an interval of 0 or less never repaints
    // here, and steps with no movement are not counted.
    if (panRepaintInterval > 0 && panUpdateCount % panRepaintInterval == 0) update();
}

// --- Time lines ---------------------------------------------------------------

void MeshOGLViewer::startOnly(QTimeLine *timeLine)
{
    // The other three time lines stop; the chosen one starts only if it is idle.
    for (QTimeLine *other :
         {translationTimeLine, rotationTimeLine, longRotationTimeLine, zoomTimeLine}) {
        if (other != timeLine) other->stop();
    }
    startIfIdle(timeLine);
}

void MeshOGLViewer::startIfIdle(QTimeLine *timeLine)
{
    // A time line started while it runs keeps running.
    if (timeLine->state() != QTimeLine::Running) timeLine->start();
}

void MeshOGLViewer::animateTranslation(int frame)
{
    // The factor falls linearly from 1 at frame 0 to 0 at frame 100; for example, velocityX 6 at
    // frame 50 adds 3.
    const double g = (100 - frame) / 100.0;
    translationX += velocityX * g;
    translationY -= velocityY * g;
    update();
}

void MeshOGLViewer::animateRotation(int frame)
{
    const int end = rotationTimeLine->endFrame();
    // Unlike translation and zoom, the decay uses the time line's own end frame, and an end frame
    // of 0 gives no movement.
    const double g = end != 0 ? double(end - frame) / end : 0.0;
    // A mostly horizontal or mostly vertical movement glides along one axis.
    if (std::abs(velocityX) > 5 * std::abs(velocityY)) velocityY = 0;
    if (std::abs(velocityY) > 5 * std::abs(velocityX)) velocityX = 0;
    const int cx = qBound(-10, velocityX, 10);
    const int cy = qBound(-10, velocityY, 10);
    rotationX += cy * g;
    rotationY -= cx * g;
    update();
}

void MeshOGLViewer::animateLongRotation(int)
{
    // There is no decay: the spin lasts until stopAnimations stops this time line.
    rotationX += velocityY;
    rotationY -= velocityX;
    update();
}

void MeshOGLViewer::animateZoom(int frame)
{
    // This uses the same linear decay as translation: velocityZoom 10 at frame 20 adds 8 to
    // distance.
    distance += velocityZoom * (100 - frame) / 100.0;
    distanceChanged();
    update();
}
