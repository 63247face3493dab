#include "rawslicewindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Truncated toward zero. Statistics of 16-bit pixels stay far inside this
// range; larger values (only a damaged document holds them) are limited
// first, so that no conversion overflows and m - s, m + s + 100 fit an int.
int truncated(double v)
{
    constexpr double kLimit = 1 << 28;
    return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

} // namespace

RawSliceWindow RawSliceWindow::fromStatistics(float mean, float stdDev)
{
    RawSliceWindow window;
    const int m = std::isfinite(mean) ? truncated(mean) : 0;
    if (!std::isfinite(mean) || !std::isfinite(stdDev)) {
        window.low = m;
        window.high = m + 100;
        return window;
    }
    const int s = truncated(stdDev * 2.5);
    window.low = m - s;
    window.high = m + s;
    if (window.high - window.low < 50) window.high += 100;
    return window;
}

int RawSliceWindow::stepOf(quint16 value) const
{
    float v = static_cast<float>(static_cast<double>(value - low) /
                                 static_cast<double>(high - low) * 215.0);
    if (v > 215.0f) v = 215.0f;
    if (!(v > 0.0f)) v = 0.0f;
    return static_cast<int>(v);
}

// --- The picture ---------------------------------------------------------------
//
// Two ways to the same pixels. The general one builds a colour for every
// 16-bit value from the formula and looks each pixel up. The fast one, for
// windows of width 1 to 65535 on the volume view's own grey ramp (step i is
// grey 255 i / 215, rounded down), computes each pixel with integers: for
// such a width d and n = p - low limited to 0..d, the formula's step is
// exactly floor(215 n / d) (its fraction lies at least 1/d from the next
// whole number, more than the roundings in the formula can bridge), which
// n * ceil(215 * 2^32 / d) / 2^32 gives exactly (the error stays below 1/d),
// and the grey is i * 77729 / 2^16, rounded down, for every step i.

namespace {

constexpr int kSteps = 216;
constexpr quint32 kGreyFactor = 77729; // ceil(255 * 2^16 / 215)

QRgb rampGrey(quint32 step)
{
    const quint32 g = (step * kGreyFactor) >> 16;
    return 0xff000000u | g * 0x010101u;
}

bool isGreyRamp(const QRgb *grey)
{
    for (int i = 0; i < kSteps; ++i)
        if (grey[i] != rampGrey(quint32(i))) return false;
    return true;
}

struct IntegerWindow
{
    int low;
    int width;
    quint64 factor; // ceil(215 * 2^32 / width)

    QRgb pixel(quint16 value) const
    {
        const int n = std::clamp(int(value) - low, 0, width);
        return rampGrey(quint32((quint64(n) * factor) >> 32));
    }
};

void generalRows(const quint16 *in, int columns, int rows, QImage &image, const QRgb *colours)
{
    for (int y = 0; y < rows; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        const quint16 *row = in + qsizetype(y) * columns;
        for (int x = 0; x < columns; ++x)
            out[x] = colours[row[x]];
    }
}

#if defined(__x86_64__)
#define LX_AVX512 __attribute__((target("avx512f,avx512bw")))

// Sixteen pixels a step: n limited to 0..width, the step as a product in
// double precision (exact: n * factor stays below 2^53), the grey from the
// step, spread over the three colour bytes under an opaque alpha.
LX_AVX512 void integerRowsAvx512(const quint16 *in, int columns, int rows, QImage &image,
                                 const IntegerWindow &w)
{
    const __m512i low = _mm512_set1_epi32(w.low);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i width = _mm512_set1_epi32(w.width);
    const __m512d factor = _mm512_set1_pd(double(w.factor) / 4294967296.0);
    const __m512i greyFactor = _mm512_set1_epi32(int(kGreyFactor));
    const __m512i alpha = _mm512_set1_epi32(int(0xff000000u));
    // Byte 0 of each 32-bit lane into bytes 0, 1 and 2.
    const __m512i spread =
        _mm512_set4_epi32(int(0x800c0c0cu), int(0x80080808u), int(0x80040404u), int(0x80000000u));
    for (int y = 0; y < rows; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        const quint16 *row = in + qsizetype(y) * columns;
        int x = 0;
        for (; x + 16 <= columns; x += 16) {
            const __m512i p = _mm512_cvtepu16_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + x)));
            const __m512i n =
                _mm512_min_epi32(_mm512_max_epi32(_mm512_sub_epi32(p, low), zero), width);
            const __m256i lowSteps = _mm512_cvttpd_epi32(
                _mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_castsi512_si256(n)), factor));
            const __m256i highSteps = _mm512_cvttpd_epi32(
                _mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(n, 1)), factor));
            const __m512i steps =
                _mm512_inserti64x4(_mm512_castsi256_si512(lowSteps), highSteps, 1);
            const __m512i greys = _mm512_srli_epi32(_mm512_mullo_epi32(steps, greyFactor), 16);
            _mm512_storeu_si512(out + x,
                                _mm512_or_si512(alpha, _mm512_shuffle_epi8(greys, spread)));
        }
        for (; x < columns; ++x)
            out[x] = w.pixel(row[x]);
    }
}

bool hasAvx512()
{
    static const bool supported =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return supported;
}
#endif

} // namespace

bool RawSliceWindow::computesPixels(const QRgb *grey) const
{
#if defined(__x86_64__)
    const qint64 width = qint64(high) - low;
    return width >= 1 && width <= 0xffff && hasAvx512() && isGreyRamp(grey);
#else
    Q_UNUSED(grey);
    return false;
#endif
}

QImage RawSliceWindow::picture(const qint16 *pixels, int columns, int rows, const QRgb *grey) const
{
    if (columns <= 0 || rows <= 0 || !pixels) return QImage();
    QImage image(columns, rows, QImage::Format_RGB32);
    if (image.isNull()) return image;
    const auto *in = reinterpret_cast<const quint16 *>(pixels);

#if defined(__x86_64__)
    if (computesPixels(grey)) {
        const quint64 width = quint64(high - low);
        const IntegerWindow w{low, int(width), ((quint64(215) << 32) + width - 1) / width};
        integerRowsAvx512(in, columns, rows, image, w);
        return image;
    }
#endif

    // A colour for every 16-bit value: those below and above the window
    // (when it has a positive width the step rises with the value) share
    // the colours of its ends, the others come from the formula.
    std::vector<QRgb> colours(0x10000);
    int first = 0;
    int last = 0xffff;
    if (high > low) {
        first = std::clamp(low, 0, 0xffff);
        last = std::clamp(high, 0, 0xffff);
    }
    for (int v = first; v <= last; ++v)
        colours[size_t(v)] = grey[stepOf(quint16(v))];
    std::fill(colours.begin(), colours.begin() + first, colours[size_t(first)]);
    std::fill(colours.begin() + last + 1, colours.end(), colours[size_t(last)]);
    generalRows(in, columns, rows, image, colours.data());
    return image;
}
