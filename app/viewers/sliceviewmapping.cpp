/*
 * Converts between picture and widget coordinates by rotating about the picture's centre, adding
 * the pan, scaling and then centring in the widget. widgetToPicture undoes these steps in reverse
 * order, and pixelAtWidgetPixel floors its result to a pixel index.
 */
#include "sliceviewmapping.h"

#include <algorithm>
#include <cmath>

double SliceViewMapping::scale(const SliceViewState &state)
{
    if (state.nativePixelSize) return 1.0;
    if (state.imageWidth < 1 || state.imageHeight < 1) return 1.0;
    // The smaller ratio makes the whole picture fit: a 400 by 200 widget and a 100 by 100 picture
    // give min(4, 2) = 2 widget pixels per picture pixel before zoom.
    const double fit = std::min(double(state.widgetWidth) / state.imageWidth,
                                double(state.widgetHeight) / state.imageHeight);
    return state.zoom * fit;
}

QPointF SliceViewMapping::pictureToWidget(const SliceViewState &state, const QPointF &point)
{
    const double a = state.rotationAngle * M_PI / 180.0;
    const double px = point.x() - state.imageWidth / 2.0;
    const double py = point.y() - state.imageHeight / 2.0;
    const double wx = px * std::cos(a) - py * std::sin(a) + state.panX;
    const double wy = px * std::sin(a) + py * std::cos(a) + state.panY;
    const double s = scale(state);
    return {wx * s + state.widgetWidth / 2.0, wy * s + state.widgetHeight / 2.0};
}

QPointF SliceViewMapping::widgetToPicture(const SliceViewState &state, const QPointF &point)
{
    // The floor on the scale keeps a zoom of 0 from dividing by zero.
    const double s = std::max(scale(state), 1e-9);
    const double wx = (point.x() - state.widgetWidth / 2.0) / s - state.panX;
    const double wy = (point.y() - state.widgetHeight / 2.0) / s - state.panY;
    const double a = state.rotationAngle * M_PI / 180.0;
    // Rotation by -a, the inverse of the one in pictureToWidget, applied after the pan and scale
    // are removed.
    const double px = wx * std::cos(a) + wy * std::sin(a);
    const double py = -wx * std::sin(a) + wy * std::cos(a);
    return {px + state.imageWidth / 2.0, py + state.imageHeight / 2.0};
}

void SliceViewMapping::pixelAtWidgetPixel(const SliceViewState &state, int mx, int my, int &ix,
                                          int &iy)
{
    // The pixel whose area holds the pointer pixel's centre: the texel the
    // quad shows there.
    const QPointF p = widgetToPicture(state, QPointF(mx + 0.5, my + 0.5));
    const auto toPixel = [](double v) {
        // Coordinates that are infinite, nan or too large for an int become -1, which lies outside
        // every picture.
        return std::isfinite(v) && std::fabs(v) < 1e9 ? int(std::floor(v)) : -1;
    };
    ix = toPixel(p.x());
    iy = toPixel(p.y());
}
