#pragma once

#include <QImage>
#include <QRgb>

// The grey window of a raw MRI slice: pixel values from low to high are
// spread over the 216 grey steps of the volume view's colour table, values
// below it are black (step 0) and values above it white (step 215).
//
// The window comes from the slice's own statistics: s = 2.5 sigma and m =
// the mean, both truncated toward zero, give m - s .. m + s, and a window
// narrower than 50 is widened by 100 at the top (a slice with a small spread
// is shown darker). Statistics that are not finite give m .. m + 100, with
// m = 0 when the mean itself is not finite.
//
// Pixels are read as unsigned 16-bit values. The step of a value p is
// (p - low) / (high - low) * 215, divided in double precision and kept in
// single precision, limited to 215, then to 0 when not above 0 (so a value
// that is not a number gives 0), and truncated.
class RawSliceWindow
{
public:
    static RawSliceWindow fromStatistics(float mean, float stdDev);

    // The grey step (0..215) of one pixel value, straight from the formula.
    int stepOf(quint16 value) const;

    // The slice as an opaque RGB32 picture of columns x rows, pixels row
    // after row, each coloured by grey[stepOf(value)]; grey holds the 216
    // steps. A null picture when the size is not positive or the memory
    // cannot be had. On the volume view's grey ramp the pixels are computed
    // with integers, 16 at a time where the processor has AVX-512; the
    // result is the same.
    QImage picture(const qint16 *pixels, int columns, int rows, const QRgb *grey) const;
    // Whether picture() computes the pixels with integers for this window
    // and these greys.
    bool computesPixels(const QRgb *grey) const;

    int low = 0;
    int high = 100;
};
