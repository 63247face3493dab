#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QTimeLine>

// A time line owned by a view: frames 0..lastFrame, one step every
// intervalMs, each frame delivered to onFrame. The curve is the time line's
// default (ease in and out) unless given.
template <typename View>
QTimeLine *makeViewTimeLine(View *view, int durationMs, int lastFrame, int intervalMs,
                            void (View::*onFrame)(int),
                            QEasingCurve::Type curve = QEasingCurve::InOutSine)
{
    auto *timeLine = new QTimeLine(durationMs, view);
    timeLine->setFrameRange(0, lastFrame);
    timeLine->setUpdateInterval(intervalMs);
    timeLine->setEasingCurve(curve);
    QObject::connect(timeLine, &QTimeLine::frameChanged, view, onFrame);
    return timeLine;
}
