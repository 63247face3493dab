#include "rawslicewindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

QImage RawSliceWindow::picture(const qint16 *pixels, int columns, int rows, const QRgb *grey) const
{
    if (columns <= 0 || rows <= 0 || !pixels) return QImage();
    QImage image(columns, rows, QImage::Format_RGB32);
    if (image.isNull()) return image;

    // One colour per value from first to last, from the formula itself. With
    // a window of positive width the step rises with the value, so a value
    // below the window has the colour of its lower end and one above it that
    // of its upper end: every value is clamped into the table. Otherwise the
    // table holds every 16-bit value.
    int first = 0;
    int last = 0xffff;
    if (high > low) {
        first = std::clamp(low, 0, 0xffff);
        last = std::clamp(high, 0, 0xffff);
    }
    std::vector<QRgb> table(static_cast<size_t>(last - first + 1));
    for (int v = first; v <= last; ++v)
        table[static_cast<size_t>(v - first)] = grey[stepOf(static_cast<quint16>(v))];

    const QRgb *colours = table.data();
    const auto *in = reinterpret_cast<const quint16 *>(pixels);
    for (int y = 0; y < rows; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        const quint16 *row = in + static_cast<qsizetype>(y) * columns;
        for (int x = 0; x < columns; ++x)
            out[x] = colours[std::clamp<int>(row[x], first, last) - first];
    }
    return image;
}
