/*
 * Turns a Qt gesture event into one GestureStep. pinchStep copies a pinch into plain values,
 * derives the previous total scale and clears change flags whose values did not move. fromEvent
 * then decides whether the event stands for the pinch, the swipe or the pan.
 */
#include "gesturestep.h"

#include <QGestureEvent>
#include <QPanGesture>

namespace {

PinchStep pinchStep(const QPinchGesture &pinch)
{
    PinchStep step;
    step.state = pinch.state();
    // Qt reports the scale of each step and the total since the start; the
    // handlers work on totals.
    step.scaleFactor = pinch.totalScaleFactor();
    // The previous total is the current total divided by this step's factor. For example, a total
    // of 1.5 and a step of 1.2 give 1.25. A zero step factor would divide by zero, so the current
    // total is used instead.
    step.lastScaleFactor = pinch.scaleFactor() != 0.0
                               ? pinch.totalScaleFactor() / pinch.scaleFactor()
                               : pinch.totalScaleFactor();
    step.rotationAngle = pinch.rotationAngle();
    step.lastRotationAngle = pinch.lastRotationAngle();
    step.centerPoint = pinch.centerPoint();
    step.lastCenterPoint = pinch.lastCenterPoint();

    // A finished or cancelled pinch leaves changeFlags empty, so a handler sees no change in it.
    const bool finished = step.state == Qt::GestureFinished || step.state == Qt::GestureCanceled;
    const QPinchGesture::ChangeFlags flags = pinch.changeFlags();
    if (!finished) {
        // A step factor of exactly 1.0 means the scale did not move in this step, even when Qt
        // sets the flag.
        if (flags.testFlag(QPinchGesture::ScaleFactorChanged) && pinch.scaleFactor() != 1.0)
            step.changeFlags |= QPinchGesture::ScaleFactorChanged;
        if (flags.testFlag(QPinchGesture::RotationAngleChanged) &&
            step.rotationAngle != step.lastRotationAngle)
            step.changeFlags |= QPinchGesture::RotationAngleChanged;
        if (flags.testFlag(QPinchGesture::CenterPointChanged) &&
            step.centerPoint != step.lastCenterPoint)
            step.changeFlags |= QPinchGesture::CenterPointChanged;
    }
    return step;
}

} // namespace

GestureStep GestureStep::fromEvent(QGestureEvent *event)
{
    GestureStep picked;
    // gesture() gives null for a type the event does not carry, so each pointer doubles as a
    // presence test.
    auto *pinch = static_cast<QPinchGesture *>(event->gesture(Qt::PinchGesture));
    auto *swipe = static_cast<QSwipeGesture *>(event->gesture(Qt::SwipeGesture));
    auto *pan = static_cast<QPanGesture *>(event->gesture(Qt::PanGesture));

    if (pinch) {
        picked.pinch = pinchStep(*pinch);
        const QPinchGesture::ChangeFlags shaping =
            QPinchGesture::ScaleFactorChanged | QPinchGesture::RotationAngleChanged;
        // Two fingers moving apart with a pan also present give Pinch. Fingers sliding together,
        // where only the centre changed, fall through to the pan.
        if ((picked.pinch.changeFlags & shaping) || (!swipe && !pan)) {
            picked.kind = Pinch;
            return picked;
        }
    }
    // A swipe wins over a pan when both are present, as with three fingers.
    if (swipe) {
        picked.kind = Swipe;
        picked.swipe.state = swipe->state();
        picked.swipe.horizontal = swipe->horizontalDirection();
        picked.swipe.vertical = swipe->verticalDirection();
        picked.swipe.angle = swipe->swipeAngle();
    } else if (pan) {
        picked.kind = Pan;
        picked.pan.state = pan->state();
        picked.pan.delta = pan->delta();
    }
    // With no gesture taken, kind stays None.
    return picked;
}
