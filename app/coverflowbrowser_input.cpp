// How the user drives the strip: dragging, flicking and clicking with the
// mouse, the full-screen corner, keys, touch events (which decide the input
// device and so the instruction texts), and the pinch, swipe and pan
// gestures.

#include "coverflowbrowser.h"

#include "coverflowmotion.h"
#include "coverflowpictures.h"
#include "lumiviewer.h"
#include "lxmath.h"
#include "viewers/gesturestep.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSplitter>
#include <QTimeLine>
#include <QTimer>
#include <QTouchEvent>

int CoverFlowBrowser::pickTarget(int x) const
{
    const int currentWidth = hasCurrentCover() ? coverImages.at(currentCoverIndex).width() : 0;
    return currentCoverIndex + geometryForSize(width(), height()).pickOffset(x, currentWidth);
}

void CoverFlowBrowser::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (mainWindowFullScreen() && pos.x() >= width() - 32 && pos.y() <= 32) {
        // The press, its moves and its release belong to the icon: they
        // neither drag nor pick a cover.
        pressOnFullScreenIcon = true;
        mainWindow->slotToggleFullScreen();
        return;
    }
    pressOnFullScreenIcon = false;
    lastMousePos = pos;
    if (!hasCurrentCover()) return;
    if (event->button() == Qt::LeftButton) {
        doubleClicked = false;
        dragged = false;
    } else if (event->button() == Qt::RightButton) {
        const int target = pickTarget(pos.x());
        if (target >= 0) {
            setCurrentCoverIndex(target);
            repaint();
        }
    }
}

void CoverFlowBrowser::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int dx = pos.x() - lastMousePos.x();
    if ((event->buttons() & Qt::LeftButton) && !pressOnFullScreenIcon) {
        // At most one cover per move event.
        const int direction = CoverFlowMotion::dragDirection(dx, dragStep);
        if (direction != 0) {
            const int target = currentCoverIndex + direction;
            if (target >= 0) {
                if (target != currentCoverIndex && target < coverImages.size()) {
                    currentCoverIndex = target;
                    emitCurrentItemChanged();
                }
                lastMousePos = pos;
            }
        }
        dragged = true;
        flickVelocity = dx;
        if (!dragClockRunning) {
            dragClock = clock();
            dragClockRunning = true;
        }
    }
    repaint();
}

void CoverFlowBrowser::mouseReleaseEvent(QMouseEvent *event)
{
    dragClockRunning = false;
    if (pressOnFullScreenIcon) {
        pressOnFullScreenIcon = false;
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // The clock runs from the first move of the last drag, so a quick drag
    // flicks on.
    if (CoverFlowMotion::releaseStartsFlick(clock() - dragClock)) {
        flickTimeLine->start();
        return;
    }
    if (doubleClicked) return;
    if (dragged) {
        instructionVisible = false;
        emitCurrentItemChangedForInspection();
        return;
    }
    // A click.
    if (!hasCurrentCover()) return;
    const int target = pickTarget(event->position().toPoint().x());
    if (target < 0) return;
    if (target != currentCoverIndex) {
        setCurrentCoverIndex(target);
        repaint();
        instructionVisible = false;
    }
    emitCurrentItemChangedForInspection();
}

void CoverFlowBrowser::mouseDoubleClickEvent(QMouseEvent *)
{
    emitCurrentItemChangedForInspection();
    doubleClicked = true;
}

void CoverFlowBrowser::animateCoverTranslation(int frame)
{
    const int direction = CoverFlowMotion::flickDirection(frame, flickVelocity);
    if (direction != 0) {
        const int target = currentCoverIndex + direction;
        if (target >= 0 && target != currentCoverIndex && target < coverImages.size()) {
            currentCoverIndex = target;
            emitCurrentItemChanged();
        }
    }
    repaint();
}

void CoverFlowBrowser::keyPressEvent(QKeyEvent *event)
{
    if (coverImages.isEmpty()) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        stepToNextCover();
        instructionVisible = false;
        // The file rows of the property panel follow the new cover too.
        emitCurrentItemChanged();
        emitCurrentItemChangedForInspection();
        break;
    case Qt::Key_Minus:
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        stepToPreviousCover();
        instructionVisible = false;
        emitCurrentItemChanged();
        emitCurrentItemChangedForInspection();
        break;
    case Qt::Key_I:
        showInstructionForAWhile();
        break;
    case Qt::Key_N:
        showFileNameForSelectedItem = !showFileNameForSelectedItem;
        repaint();
        break;
    case Qt::Key_F:
        drawThumbnailFrame = !drawThumbnailFrame;
        update();
        break;
    case Qt::Key_Return:
        emitCurrentItemChangedForInspection();
        break;
    default:
        // Other keys go on to the parent widgets.
        QOpenGLWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CoverFlowBrowser::showInstructionForAWhile()
{
    instructionVisible = true;
    // Every showing schedules its own hide.
    QTimer::singleShot(10000, this, &CoverFlowBrowser::hideInstruction);
    update();
}

void CoverFlowBrowser::makeInstructionImage(int width, int height)
{
    instructionImage = CoverFlowPictures::instructionOverlay(
        CoverFlowPictures::instructionText(inputDeviceMode), font(), width, height);
}

bool CoverFlowBrowser::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        const auto *touch = static_cast<QTouchEvent *>(event);
        const bool touchScreen =
            touch->device() && touch->device()->type() == QInputDevice::DeviceType::TouchScreen;
        touchSeen(touchScreen, touch->points().size());
        // A one-finger touch on a touch screen goes on unaccepted, so that it
        // also arrives as mouse events and drags the strip. Touches on a touch
        // pad and touches of several fingers are taken here: they are
        // gestures, and Qt would otherwise drag the strip with the first
        // finger as well.
        if (!touchScreen || touch->points().size() > 1) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::Gesture:
        return gestureEvent(static_cast<QGestureEvent *>(event));
    default:
        break;
    }
    return QOpenGLWidget::event(event);
}

void CoverFlowBrowser::touchSeen(bool touchScreen, int pointCount)
{
    const int device = touchScreen ? 1 : 2;
    if (mainWindow) mainWindow->inputDeviceMode = device;
    if (device != inputDeviceMode) {
        inputDeviceMode = device;
        makeInstructionImage(width(), height());
        showInstructionForAWhile();
    }
    if (touchScreen)
        multiTouch = pointCount == 2 ? 1 : 0;
    else if (pointCount >= 2)
        multiTouch = 1; // a touch pad never clears it
}

bool CoverFlowBrowser::gestureEvent(QGestureEvent *event)
{
    const GestureStep step = GestureStep::fromEvent(event);
    switch (step.kind) {
    case GestureStep::Pinch:
        pinchTriggered(step.pinch.changeFlags, step.pinch.scaleFactor, step.pinch.lastScaleFactor);
        break;
    case GestureStep::Swipe:
        swipeTriggered(step.swipe.state, step.swipe.horizontal, step.swipe.vertical);
        break;
    case GestureStep::Pan:
        panTriggered(step.pan.state);
        break;
    case GestureStep::None:
        break;
    }
    return true;
}

void CoverFlowBrowser::pinchTriggered(QPinchGesture::ChangeFlags changes, qreal scaleFactor,
                                      qreal lastScaleFactor)
{
    if (multiTouch != 1) return;
    if (changes & QPinchGesture::ScaleFactorChanged) {
        // Spreading two fingers makes the strip taller and the views lower.
        const int amount = lx::roundHalfUp((scaleFactor - lastScaleFactor) * 150);
        QSplitter *splitter = mainWindow ? mainWindow->mainSplitter : nullptr;
        if (splitter) {
            QList<int> sizes = splitter->sizes();
            if (sizes.size() >= 2) {
                sizes[0] += amount;
                sizes[1] -= amount;
                splitter->setSizes(sizes);
            }
        }
    }
    update();
}

void CoverFlowBrowser::swipeTriggered(Qt::GestureState state,
                                      QSwipeGesture::SwipeDirection horizontal,
                                      QSwipeGesture::SwipeDirection vertical)
{
    if (multiTouch != 1 || coverImages.isEmpty() || state != Qt::GestureFinished) return;
    if (horizontal == QSwipeGesture::Right || horizontal == QSwipeGesture::Left) {
        if (horizontal == QSwipeGesture::Right)
            stepToNextCover();
        else
            stepToPreviousCover();
        instructionVisible = false;
        emitCurrentItemChanged();
    } else if (vertical == QSwipeGesture::Up) {
        // The strip collapses; the views take all the room.
        QSplitter *splitter = mainWindow ? mainWindow->mainSplitter : nullptr;
        if (splitter) {
            QList<int> sizes = splitter->sizes();
            if (sizes.size() >= 2) {
                sizes[1] += sizes[0];
                sizes[0] = 0;
                splitter->setSizes(sizes);
            }
        }
    }
    update();
}

void CoverFlowBrowser::panTriggered(Qt::GestureState state)
{
    if (multiTouch != 1) return;
    const bool panning = state == Qt::GestureStarted || state == Qt::GestureUpdated;
    setCursor(panning ? Qt::SizeAllCursor : Qt::ArrowCursor);
    update();
}
