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

    // The ways picture() reaches the pixels of a window of width 1 to 65535,
    // all with the formula's result: Plain builds a colour for every 16-bit
    // value with integers and looks each pixel up (any processor); on the
    // volume view's grey ramp Avx2 and Avx512 compute the greys instead, 8
    // and 16 pixels at a time.
    enum class Version
    {
        Plain,
        Avx2,
        Avx512
    };
    // Whether this processor (and this build) runs a version.
    static bool hasVersion(Version version);
    // The widest version the processor runs, chosen at the first call.
    static Version activeVersion();

    // The slice as an opaque RGB32 picture of columns x rows, pixels row
    // after row, each coloured by grey[stepOf(value)]; grey holds the 216
    // steps. A null picture when the size is not positive or the memory
    // cannot be had. A version the processor does not run counts as Plain.
    QImage picture(const qint16 *pixels, int columns, int rows, const QRgb *grey) const
    {
        return picture(pixels, columns, rows, grey, activeVersion());
    }
    QImage picture(const qint16 *pixels, int columns, int rows, const QRgb *grey,
                   Version version) const;
    // Whether picture() computes the greys of this window for these greys
    // (with a version other than Plain).
    bool computesPixels(const QRgb *grey) const;

    int low = 0;
    int high = 100;
};
