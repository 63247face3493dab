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

// A position kept in 0..1: 0 unless above 0, 1 above 1, so that a value
// that is not a number gives 0. The map colourings use it.
inline float clampUnit(float t)
{
    if (!(t > 0.0f)) return 0.0f;
    return t > 1.0f ? 1.0f : t;
}

// A position times the last entry of a table range, truncated and kept in
// 0..last; not a number gives the first entry. Clamped as a float, so that
// no value can overflow the conversion.
inline int tableIndex(float position, int last)
{
    const float f = position * float(last);
    if (!(f > 0.0f)) return 0;
    if (f >= float(last)) return last;
    return int(f);
}

} // namespace lx
