#pragma once

#include <cmath>

namespace lx {

// Rounds to the nearest integer with halves going upward (2.5 -> 3,
// -2.5 -> -2). The view arithmetic depends on this; Qt 6's qRound rounds
// halves away from zero instead.
inline int roundHalfUp(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

} // namespace lx
