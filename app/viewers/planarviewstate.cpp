/*
 * Holds the arithmetic of the planar pose. A fit ratio turns widget-pixel movements into a
 * world-unit pan. The unbounded zoomSteps counter maps onto a clamped zoom. Drag, wheel and pinch
 * change zoom, pan and rotation directly. translationFrame replays the last drag velocity.
 * zoomFrame heads for the target that startZoomBack or startZoomToPoint set, so one of them must
 * run first. Widget sizes are read as stored, so callers refresh them beforehand.
 */
#include "planarviewstate.h"

#include "lxmath.h"

#include <algorithm>

namespace {

// A collapsed widget (size 0) gives no ratio: 1 keeps the arithmetic finite.
double ratio(int picture, int widget)
{
    return widget > 0 ? static_cast<double>(picture) / widget : 1.0;
}

} // namespace

double PlanarViewState::fitRatio() const
{
    if (nativePixelSize) return 1.0;
    // The longer side decides. A 1000 x 500 picture in an 800-wide widget gives 1.25 world units a
    // widget pixel, and a square picture uses the width.
    return imageWidth >= imageHeight ? ratio(imageWidth, widgetWidth)
                                     : ratio(imageHeight, widgetHeight);
}

double PlanarViewState::projectionRatio() const
{
    const double pictureAspect = static_cast<double>(imageWidth) / std::max(imageHeight, 1);
    // A picture of aspect 2 in an 800 x 600 widget (aspect 1.33) fits by width: 1000 / 800 = 1.25.
    return pictureAspect > aspect ? ratio(imageWidth, widgetWidth)
                                  : ratio(imageHeight, widgetHeight);
}

double PlanarViewState::projectionWidth(bool hasTexture) const
{
    if (nativePixelSize) return widgetWidth;
    const double a = hasTexture ? static_cast<double>(imageWidth) / std::max(imageHeight, 1) : 1.0;
    // A 1000 x 500 picture at aspect 1.5 gives width 1000 / zoom. A 500 x 1000 picture gives 1000
    // * 1.5 = 1500, whose height of 1000 fits the picture.
    return (a <= aspect ? imageHeight * aspect : imageWidth) / zoom;
}

double PlanarViewState::clampZoom(double z)
{
    if (z > 10.0) return 10.0;
    if (z <= 0.1) return 0.1;
    return z;
}

void PlanarViewState::zoomFromSteps()
{
    // zoomSteps itself is not limited: turning back from beyond a limit
    // first uses up the excess.
    const double z = zoomSteps >= 0.0 ? 1.0 + zoomSteps / zoomStepScale
                                      : 1.0 / (1.0 - zoomSteps / zoomStepScale);
    // With scale 100, 50 steps give 1.5, -100 steps give 0.5, and 1000 steps give 11, which is
    // clamped to 10.
    zoom = clampZoom(z);
}

void PlanarViewState::wheel(int delta)
{
    const int notches = wheelNotches.add(delta);
    if (notches == 0) return;
    // Ten steps a notch: from 0, one notch gives -10 steps and zoom 1/1.1 ≈ 0.91.
    zoomSteps -= 10 * notches;
    zoomFromSteps();
}

void PlanarViewState::press(int x, int y)
{
    lastMouseX = x;
    lastMouseY = y;
    velocityX = 0;
    velocityY = 0;
}

PlanarViewState::Drag PlanarViewState::drag(int x, int y, bool left, bool right, bool shift,
                                            bool ctrl)
{
    Drag done = Drag::None;
    if ((shift && ctrl) || (left && right)) {
        zoomSteps += y - lastMouseY;
        zoomFromSteps();
        done = Drag::Zoom;
    } else if ((left && !right && !ctrl) || (right && !left)) {
        velocityX = x - lastMouseX;
        velocityY = y - lastMouseY;
        const double f = fitRatio();
        // At zoom 2 and fit ratio 1.25, a 10-pixel move pans 6.25 units.
        panX += velocityX / zoom * f;
        panY += velocityY / zoom * f;
        done = Drag::Pan;
    }
    // The origin moves on every call, so the next step measures from here.
    lastMouseX = x;
    lastMouseY = y;
    return done;
}

void PlanarViewState::panBy(double dx, double dy)
{
    const double f = fitRatio();
    const double vx = dx / zoom * f;
    const double vy = dy / zoom * f;
    // Truncation toward zero: a step of 0.9 units leaves no velocity.
    velocityX = static_cast<int>(vx);
    velocityY = static_cast<int>(vy);
    panX += vx;
    panY += vy;
}

bool PlanarViewState::pinch(bool scaleChanged, double scaleDelta, bool rotationChanged,
                            double rotationDelta, bool centerChanged, float centerDx,
                            float centerDy, int interactionMode, double gain)
{
    bool restartClock = false;
    if (scaleChanged) {
        zoom = clampZoom(zoom + scaleDelta * gain);
        restartClock = true;
    }
    if (rotationChanged && (interactionMode == 2 || interactionMode == 3)) {
        rotationAngle += rotationDelta * 0.5;
        restartClock = true;
    }
    if (centerChanged && (interactionMode == 1 || interactionMode == 3)) {
        const double f = fitRatio();
        panX += centerDx / zoom * f;
        panY += centerDy / zoom * f;
    }
    return restartClock;
}

void PlanarViewState::translationFrame(int frame)
{
    // d falls linearly from 1 at frame 0 to 0 at frame 100.
    const double d = (100 - frame) / 100.0;
    panX += d * velocityX;
    panY += d * velocityY;
    // Both terms scale by the widget width.
    const double r = ratio(std::max(imageWidth, imageHeight), widgetWidth);
    panX += d * (velocityX / zoom) * r * 1.7;
    // With velocity 10, zoom 1 and r 1, frame 0 adds 10 + 17 = 27 units.
    panY += d * (velocityY / zoom) * r * 1.7;
}

bool PlanarViewState::atRest() const
{
    return zoom == 1.0 && panX == 0.0 && panY == 0.0;
}

void PlanarViewState::startZoomBack()
{
    zoomTargetX = lx::roundHalfUp(panX * zoom);
    zoomTargetY = lx::roundHalfUp(panY * zoom);
    zoomStart = zoom;
    zoomBackToRest = true;
}

void PlanarViewState::startZoomToPoint(int x, int y)
{
    zoomTargetX = x;
    zoomTargetY = y;
    zoomBackToRest = false;
}

void PlanarViewState::zoomFrame(int frame)
{
    const double r = projectionRatio();
    if (zoomBackToRest) {
        const double g = (100 - frame) / 100.0;
        // The zoom runs linearly from zoomStart to 1. For example, zoomStart 3 gives 2 at frame
        // 50.
        zoom = 1.0 + (zoomStart - 1.0) * g;
        zoomSteps = (zoom - 1.0) * 100.0;
        // At frame 100 g is 0, so the pan and the rotation end at 0.
        panX = lx::roundHalfUp(r * ((zoomTargetX / r) * g / zoom));
        panY = lx::roundHalfUp(r * ((zoomTargetY / r) * g / zoom));
        rotationAngle *= g;
    } else {
        zoom = 1.0 + 1.5 * frame / 100.0;
        zoomSteps = (zoom - 1.0) * 100.0;
        // Keeps the clicked point under the pointer.
        const int dx = zoomTargetX - widgetWidth / 2;
        const int dy = zoomTargetY - widgetHeight / 2;
        // A click 100 pixels right of centre at zoom 2.5 with r = 1 gives panX = 40 - 100 = -60.
        panX = lx::roundHalfUp((dx / zoom - dx) * r);
        panY = lx::roundHalfUp((dy / zoom - dy) * r);
    }
}

void PlanarViewState::toggleNativePixelSize()
{
    nativePixelSize = !nativePixelSize;
    zoom = 1.0;
    zoomSteps = 0.0;
}

void PlanarViewState::resetPose()
{
    panX = 0.0;
    panY = 0.0;
    rotationAngle = 0.0;
    zoomSteps = 0.0;
    zoom = 1.0;
}
