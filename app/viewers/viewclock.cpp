/*
 * Keeps the time source in a function pointer that now() calls; the default reads a timer that
 * starts on its first use.
 */
#include "viewclock.h"

#include <QElapsedTimer>

namespace {

qint64 monotonicNow()
{
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return timer.elapsed();
}

ViewClock::TimeSource timeSource = &monotonicNow;

} // namespace

void ViewClock::setTimeSource(TimeSource source)
{
    timeSource = source ? source : &monotonicNow;
}

qint64 ViewClock::now()
{
    return timeSource();
}
