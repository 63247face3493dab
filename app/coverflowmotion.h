#pragma once

#include <QtGlobal>

// The strip's motion arithmetic: drag steps, the flick, the release timing
// and the settle animation, free of widgets so tests call it directly.
// Directions are +1 (next cover), -1 (previous cover) or 0 (no step).
namespace CoverFlowMotion {

// A release sooner than this after the first move of a drag flicks.
constexpr qint64 FlickReleaseMs = 300;

// Horizontal drag distance for one cover step at a widget height.
int dragStepForHeight(int height);

// One move event of a drag, dx pixels from the last step position: a move of
// exactly dragStep steps to the right, but to the left it takes one more.
int dragDirection(int dx, int dragStep);

// One frame (0..100) of the flick with the velocity of the drag's last move:
// the value v = (100 - frame) / 100 * velocity rounded with halves upward;
// v >= 1 steps forward, v <= -2 steps back (-1 does not step).
int flickDirection(int frame, int velocity);

bool releaseStartsFlick(qint64 msSinceDragStart);

// One paint of the settle animation: the position moves by step toward 50
// (upward when increasing) and stops there exactly.
struct SettleStep
{
    int position;
    bool atRest;
};
SettleStep settleStep(int position, bool increasing, int step);

} // namespace CoverFlowMotion
