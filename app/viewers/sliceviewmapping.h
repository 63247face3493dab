#pragma once

#include <QPointF>

// How the volume view puts its picture on screen, as plain numbers: the
// widget size, the picture size and the view's pan (picture pixels, y down),
// zoom, rotation (degrees, about the picture's centre) and native pixel size.
struct SliceViewState
{
    int widgetWidth = 1;
    int widgetHeight = 1;
    int imageWidth = 1;
    int imageHeight = 1;
    double panX = 0.0;
    double panY = 0.0;
    double zoom = 1.0;
    double rotationAngle = 0.0;
    bool nativePixelSize = false;
};

// The mapping between picture coordinates (pixel corners at integers, (0, 0)
// the picture's top-left corner) and widget coordinates, the same that the
// view's projection and model-view matrices give: at zoom 1 the picture fits
// the widget and is centred; with native pixel size one picture pixel covers
// one widget pixel whatever the zoom. A click picks the picture pixel drawn
// under it.
class SliceViewMapping
{
public:
    // Widget pixels per picture pixel.
    static double scale(const SliceViewState &state);
    static QPointF pictureToWidget(const SliceViewState &state, const QPointF &point);
    static QPointF widgetToPicture(const SliceViewState &state, const QPointF &point);
    // The picture pixel under the centre of widget pixel (mx, my).
    static void pixelAtWidgetPixel(const SliceViewState &state, int mx, int my, int &ix, int &iy);
};
