#pragma once

#include <QPinchGesture>
#include <QPointF>
#include <QSwipeGesture>

class QGestureEvent;

// One step of a pinch in plain values. The scale factors are totals since the
// pinch began (now and at the previous step), so their difference is the
// change of this step; the angles and centre points are likewise the current
// and previous values. The change flags name only what changed.
struct PinchStep
{
    Qt::GestureState state = Qt::GestureUpdated;
    QPinchGesture::ChangeFlags changeFlags;
    qreal scaleFactor = 1.0;
    qreal lastScaleFactor = 1.0;
    qreal rotationAngle = 0.0;
    qreal lastRotationAngle = 0.0;
    QPointF centerPoint;
    QPointF lastCenterPoint;
};

// One step of a swipe: its state, directions and angle in degrees.
struct SwipeStep
{
    Qt::GestureState state = Qt::GestureFinished;
    QSwipeGesture::SwipeDirection horizontal = QSwipeGesture::NoDirection;
    QSwipeGesture::SwipeDirection vertical = QSwipeGesture::NoDirection;
    qreal angle = 0.0;
};

// One step of a two-finger pan: its state and its movement (offset minus last
// offset) in widget pixels.
struct PanStep
{
    Qt::GestureState state = Qt::GestureUpdated;
    QPointF delta;
};

// The one gesture of a gesture event that the strip and the views act on, in
// plain values.
//
// Qt's recognisers work side by side on the same touch points: every move of
// two fingers is a pinch (with all three change flags set, whatever changed),
// and a pan as well once the fingers travelled; three fingers give a pan and a
// swipe. Qt delivers the gestures a touch event started or updated together
// in one event. So:
// - the pinch keeps only the change flags whose values changed, and a
//   finished pinch changes nothing (Qt repeats the last step's values when
//   the fingers lift);
// - the pinch is taken when it changed its scale or angle, or when the event
//   carries nothing else; otherwise the swipe, else the pan.
// A two-finger pan therefore reaches the pan handler, and a pinch that zooms
// or turns is not also taken as a pan.
struct GestureStep
{
    enum Kind
    {
        None,
        Pinch,
        Swipe,
        Pan
    };

    static GestureStep fromEvent(QGestureEvent *event);

    Kind kind = None;
    PinchStep pinch;
    SwipeStep swipe;
    PanStep pan;
};
