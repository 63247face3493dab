#include "rawslicewindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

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
// For a window of width d from 1 to 65535 and n = p - low limited to 0..d,
// the formula's step is exactly floor(215 n / d): its fraction lies at least
// 1/d from the next whole number, more than the roundings in the formula can
// bridge. That floor is n * factor / 2^shift, rounded down, with factor =
// ceil(215 * 2^shift / d) and 2^shift > d^2: the product exceeds 215 n / d
// by less than n / 2^shift < 1/d, never reaching the next whole number.
// Windows narrower than 4096 take shift 24, and the product stays below
// 2^32; wider ones take shift 32 (factor then stays below 2^28) and a 64-bit
// product. The volume view's grey ramp (step i is grey 255 i / 215, rounded
// down) is i * 77729 / 2^16, rounded down, for every step i.
//
// Every other window takes the formula itself, once for every 16-bit value.

namespace {

constexpr int kSteps = 216;
constexpr quint32 kGreyFactor = 77729; // ceil(255 * 2^16 / 215)
constexpr int kNarrowShift = 24;
constexpr int kWideShift = 32;
constexpr int kNarrowestWide = 4096; // the first width whose square reaches 2^24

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
    int width; // 1 .. 65535
    int shift;
    quint32 factor;

    static IntegerWindow of(int low, int width)
    {
        // Further out every pixel is limited to 0 or to the width all the
        // same; closer in, p - low cannot overflow.
        IntegerWindow w{std::clamp(low, -0x10000, 0x10000), width, kNarrowShift, 0};
        if (width >= kNarrowestWide) w.shift = kWideShift;
        w.factor = quint32(((quint64(215) << w.shift) + quint64(width) - 1) / quint64(width));
        return w;
    }
    quint32 step(quint16 value) const
    {
        const int n = std::clamp(int(value) - low, 0, width);
        return quint32((quint64(n) * factor) >> shift);
    }
};

// Sets [begin, end) to one colour by doubling copies, which run many values
// a step where a plain loop stores one at a time.
void fillColour(QRgb *begin, QRgb *end, QRgb colour)
{
    if (begin == end) return;
    *begin = colour;
    for (qsizetype done = 1; done < end - begin;) {
        const qsizetype n = std::min(done, qsizetype(end - begin) - done);
        std::memcpy(begin + done, begin, size_t(n) * sizeof(QRgb));
        done += n;
    }
}

// A colour for every 16-bit value, looked up per pixel. Below and above a
// window of positive width (where the step rises with the value) the
// values share the colours of its ends; colour(v) gives the others.
template <typename Colour>
void tableRows(const quint16 *in, int columns, int rows, QImage &image, int low, int high,
               Colour colour)
{
    std::unique_ptr<QRgb[]> colours(new QRgb[0x10000]); // every entry is set below
    int first = 0;
    int last = 0xffff;
    if (high > low) {
        first = std::clamp(low, 0, 0xffff);
        last = std::clamp(high, 0, 0xffff);
    }
    for (int v = first; v <= last; ++v)
        colours[size_t(v)] = colour(quint16(v));
    fillColour(colours.get(), colours.get() + first, colours[size_t(first)]);
    fillColour(colours.get() + last + 1, colours.get() + 0x10000, colours[size_t(last)]);
    const QRgb *table = colours.get();
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = 0; y < rows; ++y) {
        auto *out = reinterpret_cast<QRgb *>(bits + y * stride);
        const quint16 *row = in + qsizetype(y) * columns;
        int x = 0;
        // Eight colours gathered, then stored in one go: a store per pixel
        // is what limits the plain loop.
        for (; x + 8 <= columns; x += 8) {
            QRgb eight[8];
            for (int k = 0; k < 8; ++k)
                eight[k] = table[row[x + k]];
            std::memcpy(out + x, eight, sizeof eight);
        }
        for (; x < columns; ++x)
            out[x] = table[row[x]];
    }
}

#if defined(__x86_64__)
#define LX_AVX2 __attribute__((target("avx2")))
#define LX_AVX512 __attribute__((target("avx512f,avx512bw")))

// Byte 0 of each 32-bit lane into bytes 0, 1 and 2 of that lane, under an
// opaque alpha that the caller adds.
constexpr int kSpread[4] = {int(0x80000000u), int(0x80040404u), int(0x80080808u), int(0x800c0c0cu)};

// Eight pixels a step: n limited to 0..width, the step as a product (for a
// wide window, the high halves of 64-bit products of the even and of the
// odd lanes), the grey from the step, spread over the three colour bytes.
template <bool Wide>
LX_AVX2 void rampRowsAvx2(const quint16 *in, int columns, int rows, QImage &image,
                          const IntegerWindow &w)
{
    const __m256i low = _mm256_set1_epi32(w.low);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i width = _mm256_set1_epi32(w.width);
    const __m256i factor = _mm256_set1_epi32(int(w.factor));
    const __m256i greyFactor = _mm256_set1_epi32(int(kGreyFactor));
    const __m256i alpha = _mm256_set1_epi32(int(0xff000000u));
    const __m256i spread = _mm256_setr_epi32(kSpread[0], kSpread[1], kSpread[2], kSpread[3],
                                             kSpread[0], kSpread[1], kSpread[2], kSpread[3]);
    for (int y = 0; y < rows; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        const quint16 *row = in + qsizetype(y) * columns;
        int x = 0;
        for (; x + 8 <= columns; x += 8) {
            const __m256i p =
                _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x)));
            const __m256i n =
                _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(p, low), zero), width);
            __m256i steps;
            if constexpr (Wide) {
                const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(n, factor), 32);
                const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(n, 32), factor);
                steps = _mm256_blend_epi32(even, odd, 0xaa);
            } else {
                steps = _mm256_srli_epi32(_mm256_mullo_epi32(n, factor), kNarrowShift);
            }
            const __m256i greys = _mm256_srli_epi32(_mm256_mullo_epi32(steps, greyFactor), 16);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x),
                                _mm256_or_si256(alpha, _mm256_shuffle_epi8(greys, spread)));
        }
        for (; x < columns; ++x)
            out[x] = rampGrey(w.step(row[x]));
    }
}

// The same, sixteen pixels a step. (The compiler's own AVX-512 header
// leaves a register undefined on purpose, which it then warns about.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
template <bool Wide>
LX_AVX512 void rampRowsAvx512(const quint16 *in, int columns, int rows, QImage &image,
                              const IntegerWindow &w)
{
    const __m512i low = _mm512_set1_epi32(w.low);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i width = _mm512_set1_epi32(w.width);
    const __m512i factor = _mm512_set1_epi32(int(w.factor));
    const __m512i greyFactor = _mm512_set1_epi32(int(kGreyFactor));
    const __m512i alpha = _mm512_set1_epi32(int(0xff000000u));
    const __m512i spread = _mm512_set4_epi32(kSpread[3], kSpread[2], kSpread[1], kSpread[0]);
    for (int y = 0; y < rows; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        const quint16 *row = in + qsizetype(y) * columns;
        int x = 0;
        for (; x + 16 <= columns; x += 16) {
            const __m512i p = _mm512_cvtepu16_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + x)));
            const __m512i n =
                _mm512_min_epi32(_mm512_max_epi32(_mm512_sub_epi32(p, low), zero), width);
            __m512i steps;
            if constexpr (Wide) {
                const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(n, factor), 32);
                const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(n, 32), factor);
                steps = _mm512_mask_blend_epi32(0xaaaa, even, odd);
            } else {
                steps = _mm512_srli_epi32(_mm512_mullo_epi32(n, factor), kNarrowShift);
            }
            const __m512i greys = _mm512_srli_epi32(_mm512_mullo_epi32(steps, greyFactor), 16);
            _mm512_storeu_si512(out + x,
                                _mm512_or_si512(alpha, _mm512_shuffle_epi8(greys, spread)));
        }
        for (; x < columns; ++x)
            out[x] = rampGrey(w.step(row[x]));
    }
}
#pragma GCC diagnostic pop
#endif

} // namespace

bool RawSliceWindow::hasVersion(Version version)
{
    switch (version) {
    case Version::Plain:
        return true;
#if defined(__x86_64__)
    case Version::Avx2: {
        static const bool supported = __builtin_cpu_supports("avx2");
        return supported;
    }
    case Version::Avx512: {
        static const bool supported =
            __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
        return supported;
    }
#endif
    default:
        return false;
    }
}

RawSliceWindow::Version RawSliceWindow::activeVersion()
{
    static const Version chosen = hasVersion(Version::Avx512) ? Version::Avx512
                                  : hasVersion(Version::Avx2) ? Version::Avx2
                                                              : Version::Plain;
    return chosen;
}

bool RawSliceWindow::computesPixels(const QRgb *grey) const
{
    const qint64 width = qint64(high) - low;
    return width >= 1 && width <= 0xffff && activeVersion() != Version::Plain && isGreyRamp(grey);
}

QImage RawSliceWindow::picture(const qint16 *pixels, int columns, int rows, const QRgb *grey,
                               Version version) const
{
    if (columns <= 0 || rows <= 0 || !pixels) return QImage();
    QImage image(columns, rows, QImage::Format_RGB32);
    if (image.isNull()) return image;
    const auto *in = reinterpret_cast<const quint16 *>(pixels);

    const qint64 width = qint64(high) - low;
    if (width < 1 || width > 0xffff) {
        tableRows(in, columns, rows, image, low, high,
                  [this, grey](quint16 v) { return grey[stepOf(v)]; });
        return image;
    }
    const IntegerWindow w = IntegerWindow::of(low, int(width));
#if defined(__x86_64__)
    if (version != Version::Plain && hasVersion(version) && isGreyRamp(grey)) {
        const bool wide = w.shift == kWideShift;
        if (version == Version::Avx512)
            (wide ? rampRowsAvx512<true> : rampRowsAvx512<false>)(in, columns, rows, image, w);
        else
            (wide ? rampRowsAvx2<true> : rampRowsAvx2<false>)(in, columns, rows, image, w);
        return image;
    }
#else
    Q_UNUSED(version);
#endif
    tableRows(in, columns, rows, image, low, high,
              [&w, grey](quint16 v) { return grey[w.step(v)]; });
    return image;
}
