#pragma once

// Whole wheel notches from wheel deltas. A classic wheel sends 120 a notch;
// high-resolution wheels and touch pads send much smaller deltas, which add up
// here until they make a whole notch.
class WheelNotches
{
public:
    // Adds a delta and returns the whole notches completed (negative toward
    // the user); what is left of a notch is kept for the next delta.
    int add(int delta)
    {
        m_remainder += delta;
        const int notches = m_remainder / 120;
        m_remainder -= notches * 120;
        return notches;
    }

private:
    int m_remainder = 0;
};
