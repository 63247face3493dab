/*
 * Pure integer rules for the strip's motion: how far a drag moves per cover step, whether one move
 * event steps, how a flick's steps die out over its frames, whether a release counts as a flick,
 * and the settle step toward the rest position 50.
 */
#include "coverflowmotion.h"

#include "lxmath.h"

namespace CoverFlowMotion {

int dragStepForHeight(int height)
{
    // Height 300 gives 300 / 30 + 10 = 20 pixels per step. Integer division truncates.
    return height / 30 + 10;
}

int dragDirection(int dx, int dragStep)
{
    if (dx >= dragStep) return 1;
    if (dx < -dragStep) return -1;
    return 0;
}

int flickDirection(int frame, int velocity)
{
    // Halves go upward: -1.5 is -1 and does not step back.
    const int v = lx::roundHalfUp((100 - frame) / 100.0 * velocity);
    if (v >= 1) return 1;
    if (v <= -2) return -1;
    return 0;
}

bool releaseStartsFlick(qint64 msSinceDragStart)
{
    return msSinceDragStart < FlickReleaseMs;
}

SettleStep settleStep(int position, bool increasing, int step)
{
    const int next = increasing ? position + step : position - step;
    // An overshoot is clamped. From 44, increasing by 10, the next value 54 is past 50, so the
    // result is 50 and at rest.
    if (increasing ? next >= 50 : next <= 50) return {50, true};
    return {next, false};
}

} // namespace CoverFlowMotion
