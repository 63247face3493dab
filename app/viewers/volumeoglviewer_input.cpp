// How the user works the volume view: the cross by click, drag, keys, the
// pan gesture and its continuous movement; translation with inertia, zoom and
// the zoom animations; the panning-mode icons of touch input.

#include "volumeoglviewer.h"

#include "browsingmode.h"
#include "lxmath.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimeLine>
#include <QWheelEvent>

#include <cmath>

namespace {

// Floors rather than truncates, so a position just left of or above the widget (-0.5) gives -1
// instead of 0 and stays outside.
int pointerCoordinate(qreal v)
{
    return int(std::floor(v));
}

} // namespace

// --- Cross ------------------------------------------------------------------

bool VolumeOGLViewer::voxelAtMousePosition(int &x, int &y, int &z, int &column, int &row) const
{
    // Fails on an empty layout or a missing picture; otherwise the widget pixel goes through the
    // current pan, zoom and turn to a picture pixel, and the layout turns that into a voxel, given
    // the cross because each tile shows one plane through it.
    const SliceTileLayout layout = tileLayout();
    if (layout.isEmpty() || sliceImage.isNull()) return false;
    int ix, iy;
    SliceViewMapping::pixelAtWidgetPixel(viewState(), lastCrossMouseX, lastCrossMouseY, ix, iy);
    return layout.voxelAtPixel(ix, iy, crossX, crossY, crossZ, x, y, z, column, row);
}

bool VolumeOGLViewer::moveCrossToMouse(bool rebuild)
{
    int x, y, z, column, row;
    if (!voxelAtMousePosition(x, y, z, column, row)) return false;
    // The voxel under the pointer being the cross itself counts as no move, so dragging within one
    // voxel causes no rebuild; callers read the return value to know whether a redraw is owed.
    if (x == crossX && y == crossY && z == crossZ) return false;
    crossX = x;
    crossY = y;
    crossZ = z;
    if (rebuild) rebuildSliceView(true, showLabels, showCrossLines);
    return true;
}

void VolumeOGLViewer::stopCrossMovement()
{
    crossVelocityX = crossVelocityY = crossVelocityZ = 0;
    crossTimeLine->stop();
    crossTimeLine->setCurrentTime(0);
}

void VolumeOGLViewer::animateCrossMovement(int)
{
    if (!hasVolume()) return;
    // Each axis steps by its velocity and wraps: past the last voxel it goes to 0, below 0 to the
    // last. With dimX 256, crossX 255 and velocity +1, crossX becomes 0; an axis with velocity 0
    // stays put.
    const auto wrap = [](int &c, int velocity, int dimension) {
        c += velocity;
        if (c >= dimension) c = 0;
        if (c < 0) c = dimension - 1;
    };
    wrap(crossX, crossVelocityX, dimX);
    wrap(crossY, crossVelocityY, dimY);
    wrap(crossZ, crossVelocityZ, dimZ);
    rebuildSliceView(true, showLabels, showCrossLines);
}

void VolumeOGLViewer::stepCross(int &coordinate, int delta, int dimension)
{
    // A step that would leave the volume is dropped without a rebuild, so keys stop the cross at
    // the edge instead of wrapping as the animation does.
    const int next = coordinate + delta;
    if (next < 0 || next >= dimension) return;
    coordinate = next;
    rebuildSliceView(true, showLabels, showCrossLines);
}

void VolumeOGLViewer::startCrossMovement(int &velocity, int value)
{
    // Stopping first zeroes all three velocities, so only the given axis moves, and rewinds the
    // timeline so it runs its full length again.
    stopCrossMovement();
    velocity = value;
    crossTimeLine->start();
}

// --- View arithmetic ----------------------------------------------------------

void VolumeOGLViewer::syncWidgetSize()
{
    widgetWidth = width();
    widgetHeight = height();
}

void VolumeOGLViewer::startZoomBackAnimation()
{
    startZoomBack();
    // A zoom animation already running keeps going toward the new target instead of restarting.
    if (zoomTimeLine->state() != QTimeLine::Running) zoomTimeLine->start();
}

void VolumeOGLViewer::resetView()
{
    if (atRest()) return;
    startZoomBackAnimation();
}

void VolumeOGLViewer::animateTranslation(int frame)
{
    // The widget size is read again on every frame because the shared pan and zoom arithmetic
    // works from it; repaint draws the frame at once.
    syncWidgetSize();
    translationFrame(frame);
    repaint();
}

void VolumeOGLViewer::animateZoom(int frame)
{
    syncWidgetSize();
    zoomFrame(frame);
    repaint();
}

// --- Mouse and wheel ----------------------------------------------------------

void VolumeOGLViewer::mousePressEvent(QMouseEvent *event)
{
    if (popupTouchPieMenuOnRightPress(event)) return;
    const int x = pointerCoordinate(event->position().x());
    const int y = pointerCoordinate(event->position().y());
    // When seenInputDeviceMode is not 0, the top-left 70 x 40 pixels hold the two panning-mode
    // icons: x from 34 on picks translate (1), lower x picks red cross (0), and the press does
    // nothing else.
    if (seenInputDeviceMode != 0 && y < 40 && x < 70) {
        panningMode = x >= 34 ? 1 : 0;
        update();
        return;
    }
    lastMouseX = x;
    lastMouseY = y;
    // The drag velocity starts at zero for each press, so only movement during this press sets it.
    velocityX = velocityY = 0;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // A plain left press is handled as a move, so a click alone puts the cross on the clicked
    // voxel.
    if (event->button() == Qt::LeftButton && !(mods & (Qt::ShiftModifier | Qt::ControlModifier)))
        mouseMoveEvent(event);
}

void VolumeOGLViewer::mouseMoveEvent(QMouseEvent *event)
{
    // While twoFingerTouch is 1, the pinch and pan gestures drive the view and mouse moves are
    // ignored.
    if (twoFingerTouch == 1) return;
    const int x = pointerCoordinate(event->position().x());
    const int y = pointerCoordinate(event->position().y());
    bool left = event->buttons() & Qt::LeftButton;
    bool right = event->buttons() & Qt::RightButton;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // In translate mode on a touch screen, a one-finger drag counts as a right drag, so it pans
    // the picture instead of moving the cross.
    if (seenInputDeviceMode == TouchScreenInput && panningMode == 1 && left) {
        left = false;
        right = true;
    }

    // A plain left drag moves the cross and returns before lastMouseX and lastMouseY are updated,
    // since cross moves work from lastCrossMouseX and lastCrossMouseY instead.
    if (left && !right && !shift && !ctrl) {
        lastCrossMouseX = x;
        lastCrossMouseY = y;
        moveCrossToMouse(true);
        return;
    }
    if ((shift && ctrl) || (left && right)) {
        // Each pixel of downward movement adds one zoom step; upward movement removes one.
        zoomSteps += y - lastMouseY;
        zoomFromSteps();
    } else if ((shift && left && !right && !ctrl) || (right && !left)) {
        // Widget pixels become picture pixels by dividing by zoom and scaling by fitRatio, read
        // after the widget size is synced. A 10-pixel drag at zoom 2 moves the pan by 5 times
        // fitRatio. The drag clock restarts on every move, so it times the pause before release.
        velocityX = x - lastMouseX;
        velocityY = y - lastMouseY;
        syncWidgetSize();
        panX += velocityX / zoom * fitRatio();
        panY += velocityY / zoom * fitRatio();
        dragClock.restart();
    }
    lastMouseX = x;
    lastMouseY = y;
    update();
}

void VolumeOGLViewer::mouseReleaseEvent(QMouseEvent *event)
{
    if (twoFingerTouch == 1) return;
    // A translation drag ends with the right button or Shift with the left; a glide follows only
    // when the last movement came less than 100 ms before the release, so a drag that paused
    // before letting go stays put.
    const bool translating =
        event->button() == Qt::RightButton ||
        (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
    if (translating && dragClock.elapsed() < 100 &&
        translationTimeLine->state() != QTimeLine::Running)
        translationTimeLine->start();
}

void VolumeOGLViewer::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Away from rest a double-click zooms back; at rest it zooms in toward the clicked pixel, with
    // zoomBackToRest false choosing that direction.
    if (!atRest()) {
        startZoomBackAnimation();
    } else {
        zoomTargetX = pointerCoordinate(event->position().x());
        zoomTargetY = pointerCoordinate(event->position().y());
        zoomBackToRest = false;
        if (zoomTimeLine->state() != QTimeLine::Running) zoomTimeLine->start();
    }
    update();
}

void VolumeOGLViewer::wheelEvent(QWheelEvent *event)
{
    // While fingers are on the pad the wheel event is ignored, so it passes on instead of zooming.
    if (twoFingerTouch > 0) {
        event->ignore();
        return;
    }
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta == 0) return; // a horizontal wheel
    wheel(delta);
    update();
}

// --- Keys ---------------------------------------------------------------------

void VolumeOGLViewer::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;

    switch (key) {
    case Qt::Key_N:
        nativePixelSize = !nativePixelSize;
        zoom = 1.0;
        zoomSteps = 0.0;
        update();
        return;
    case Qt::Key_X:
        showCrossLines = !showCrossLines;
        rebuildSliceView(true, showLabels, showCrossLines);
        return;
    case Qt::Key_L:
        showLabels = !showLabels;
        rebuildSliceView(true, showLabels, showCrossLines);
        return;
    case Qt::Key_I:
        showInstruction();
        return;
    case Qt::Key_C:
        touchUsed = !touchUsed;
        return;
    default:
        break;
    }
    // Shift with a browse key goes to the strip; it is checked before the volume test so browsing
    // works with nothing loaded.
    if (shift && isBrowseKey(key)) {
        instructionVisible = false;
        passKeyToBrowser(event);
        return;
    }
    if (key == Qt::Key_U) {
        requestCoverThumbnail(true);
        return;
    }
    if (key == Qt::Key_Space) {
        stopCrossMovement();
        return;
    }
    // The remaining keys move the cross and need a volume; without one they are ignored and can
    // reach the parent.
    if (!hasVolume()) {
        event->ignore();
        return;
    }
    switch (key) {
    // Left raises z and Right lowers it; with Ctrl the cross keeps moving that way along z until
    // Space stops it or another movement replaces it.
    case Qt::Key_Left:
        if (ctrl)
            startCrossMovement(crossVelocityZ, +1);
        else
            stepCross(crossZ, +1, dimZ);
        return;
    case Qt::Key_Right:
        if (ctrl)
            startCrossMovement(crossVelocityZ, -1);
        else
            stepCross(crossZ, -1, dimZ);
        return;
    // Up and Down step y, or x with Shift; with Ctrl the same axis moves continuously instead.
    case Qt::Key_Up:
        if (ctrl)
            startCrossMovement(shift ? crossVelocityX : crossVelocityY, -1);
        else if (shift)
            stepCross(crossX, -1, dimX);
        else
            stepCross(crossY, -1, dimY);
        return;
    case Qt::Key_Down:
        if (ctrl)
            startCrossMovement(shift ? crossVelocityX : crossVelocityY, +1);
        else if (shift)
            stepCross(crossX, +1, dimX);
        else
            stepCross(crossY, +1, dimY);
        return;
    default:
        event->ignore();
        return;
    }
}

// --- Gestures -----------------------------------------------------------------

void VolumeOGLViewer::pinchTriggered(const PinchStep &step)
{
    // Pinch acts only while twoFingerTouch is 1. The scale change is weighted by widget width /
    // 500, so at width 1000 a rise of 0.1 in the scale factor adds 0.2 to zoom before clamping.
    // Each applied change restarts gestureClock, which holds off pan steps.
    if (twoFingerTouch != 1) return;
    if (step.changeFlags & QPinchGesture::ScaleFactorChanged) {
        zoom = clampZoom(zoom + (step.scaleFactor - step.lastScaleFactor) * width() / 500.0);
        gestureClock.restart();
    }
    // interactionMode 2 or 3 allows turning; 1 or 3 allows moving the picture by half the centre's
    // movement.
    if ((step.changeFlags & QPinchGesture::RotationAngleChanged) &&
        (interactionMode == 2 || interactionMode == 3)) {
        rotationAngle += step.rotationAngle - step.lastRotationAngle;
        gestureClock.restart();
    }
    if ((step.changeFlags & QPinchGesture::CenterPointChanged) &&
        (interactionMode == 1 || interactionMode == 3)) {
        panX += float(step.centerPoint.x() - step.lastCenterPoint.x()) * 0.5;
        panY += float(step.centerPoint.y() - step.lastCenterPoint.y()) * 0.5;
    }
    update();
}

void VolumeOGLViewer::panTriggered(const PanStep &step)
{
    if (twoFingerTouch != 1) return;
    // For 300 ms after a pinch zooms or turns, pan steps are dropped, so the pinch does not also
    // move the cross or the picture.
    if (gestureClock.elapsed() < 300) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    const bool running = step.state == Qt::GestureStarted || step.state == Qt::GestureUpdated;
    setCursor(running ? Qt::SizeAllCursor : Qt::ArrowCursor);
    const double dx = step.delta.x();
    const double dy = step.delta.y();

    if (panningMode == 1) {
        // Translate mode moves the picture by the gesture delta directly.
        panX += dx;
        panY += dy;
    } else {
        // Red-cross mode moves a tracked pointer, taken from the system pointer when the gesture
        // starts or when none is tracked, and moves the system pointer with it; the cross follows
        // the tracked pointer's widget position.
        if (step.state == Qt::GestureStarted || !m_panPointerValid) {
            m_panPointer = QCursor::pos();
            m_panPointerValid = true;
        }
        m_panPointer += QPointF(dx, dy);
        // The tracked pointer is rounded half up to whole pixels, so 10.5 becomes 11.
        const QPoint global(lx::roundHalfUp(m_panPointer.x()), lx::roundHalfUp(m_panPointer.y()));
        QCursor::setPos(global);
        const QPoint local = mapFromGlobal(global);
        lastCrossMouseX = local.x();
        lastCrossMouseY = local.y();
        // The picture follows on every fourth update only; a step left
        // behind is drawn when the gesture ends.
        if (moveCrossToMouse(false)) m_panCrossPending = true;
        if (m_panCrossPending && ((panUpdateCount & 3) == 0 || !running)) {
            m_panCrossPending = false;
            rebuildSliceView(true, showLabels, showCrossLines);
        }
        // Once the gesture ends, the next gesture takes the pointer from the system again.
        if (!running) m_panPointerValid = false;
    }
    // The view is redrawn only on every panRepaintInterval-th step (3 by default), which limits
    // drawing during fast gestures.
    ++panUpdateCount;
    if (panUpdateCount % panRepaintInterval == 0) update();
}

void VolumeOGLViewer::verticalSwipe(QSwipeGesture::SwipeDirection direction)
{
    // A downward swipe cycles the panning mode (0, 1, 0 with two modes); an upward swipe zooms
    // back to rest.
    if (direction == QSwipeGesture::Down)
        panningMode = (panningMode + 1) % panningModeCount;
    else if (direction == QSwipeGesture::Up)
        startZoomBackAnimation();
}

QString VolumeOGLViewer::instructionText(int inputDeviceMode) const
{
    // The touch-screen text, the touchpad text, or the mouse text for any other mode.
    switch (inputDeviceMode) {
    case TouchScreenInput:
        return QStringLiteral(
            "Touch and move one finger to move red cross in sub-views or to move whole image\n"
            "Touch the \"Red Cross\" or \"Translate\" icon\" to switch panning mode\n"
            "Use two-finger pinch gesture to zoom in and out\n"
            "Touch and hold for a couple of seconds to get the context menu");
    case TouchPadInput:
        return QStringLiteral(
            "Use two-finger pan gesture to move red cross in sub-views or to move whole image\n"
            "Use three-finger swipe down gesture to switch panning mode\n"
            "Use two-finger pinch gesture to zoom in and out\n"
            "Perform \"secondary click\" (e.g. two-finger click) to get context menu");
    default:
        return QStringLiteral(
            "Click and drag with the left mouse button to move red cross in sub-views\n"
            "Drag with right mouse button (or Shift left mouse button) to translate whole image\n"
            "Use both buttons, wheel or Shift-Ctrl left mouse button to zoom\n"
            "Double-click to zoom in selected region or to reset view");
    }
}
