#pragma once

#include <QtGlobal>

// A stopwatch on the views' time source: a monotonic clock in milliseconds.
// The views time drags and gesture steps with it (a release within 100 ms of
// the last drag move glides on; a pan within 300 ms of a pinch step is
// ignored). Tests replace the source to step time by hand.
class ViewClock
{
public:
    using TimeSource = qint64 (*)();

    // nullptr restores the monotonic clock.
    static void setTimeSource(TimeSource source);
    static qint64 now();

    void restart() { m_start = now(); }
    qint64 elapsed() const { return now() - m_start; }

private:
    qint64 m_start = 0;
};
