#pragma once

#include "wheelnotches.h"

#include <QtGlobal>

// The pan, zoom and rotation of a flat picture shown as a textured quad, and
// the arithmetic of every input that changes them. Plain values only: the
// views forward their events here and tests call it directly.
//
// World units are the picture's pixels at zoom 1, x to the right and y down
// the screen; (panX, panY) moves the picture, rotationAngle (degrees) turns
// it about the view axis. Widget sizes are in widget pixels.
class PlanarViewState
{
public:
    enum class Drag
    {
        None,
        Zoom,
        Pan
    };

    // Widget pixels to world units at zoom 1 for the pan by mouse and
    // gestures: the picture's longer side over the widget's size along it
    // (1 in native pixel size).
    double fitRatio() const;
    // Widget pixels to world units at zoom 1 of the projection: the picture's
    // fitting side over the widget's size along it.
    double projectionRatio() const;
    // Width of the projection in world units: the picture fills the widget
    // along its fitting side at zoom 1; in native pixel size one world unit
    // is one widget pixel whatever the zoom. The height is the width divided
    // by aspect. Without a texture the picture counts as square.
    double projectionWidth(bool hasTexture) const;

    // Keeps a zoom set from input in [0.1, 10].
    static double clampZoom(double zoom);
    // zoom from zoomSteps: 1 + s/scale above 0, 1/(1 - s/scale) below.
    void zoomFromSteps();

    // A vertical wheel turn of delta (120 a notch): away from the user zooms
    // out by ten steps a notch. Smaller deltas add up to whole notches.
    void wheel(int delta);
    // A button press at (x, y).
    void press(int x, int y);
    // A mouse move to (x, y) with these buttons and modifiers held: both
    // buttons (or Shift+Ctrl) zoom by the vertical movement, one button pans.
    Drag drag(int x, int y, bool left, bool right, bool shift, bool ctrl);
    // A two-finger pan of (dx, dy) widget pixels: pans like a drag and keeps
    // the step (truncated) as the velocity for the inertia.
    void panBy(double dx, double dy);
    // One pinch step. Returns whether the gesture clock restarts (a zoom or
    // rotation change).
    bool pinch(bool scaleChanged, double scaleDelta, bool rotationChanged, double rotationDelta,
               bool centerChanged, float centerDx, float centerDy, int interactionMode,
               double gain);

    // Frame 0..100 of the inertia: the last drag step, fading out.
    void translationFrame(int frame);

    // Zoom 1 and no pan (the rotation is not looked at).
    bool atRest() const;
    // Prepares the zoom back to rest from the current pose.
    void startZoomBack();
    // Prepares the zoom to 2.5 around a widget point.
    void startZoomToPoint(int x, int y);
    // Frame 0..100 of the zoom animation prepared above.
    void zoomFrame(int frame);

    // The key N: one picture pixel per screen pixel, or back to fitting;
    // the zoom goes back to 1, the pan stays.
    void toggleNativePixelSize();
    // Pan, rotation and zoom back to the start for a new picture.
    void resetPose();

    double panX = 0.0;
    double panY = 0.0;
    double rotationAngle = 0.0;
    double zoom = 1.0;
    double zoomSteps = 0.0;
    double zoomStepScale = 100.0;
    double zoomStart = 1.0;
    int zoomTargetX = 0;
    int zoomTargetY = 0;
    bool zoomBackToRest = false;
    int lastMouseX = 0;
    int lastMouseY = 0;
    int velocityX = 0;
    int velocityY = 0;
    int imageWidth = 1;
    int imageHeight = 1;
    bool nativePixelSize = false;
    // Widget width over height, and the widget's size in pixels.
    double aspect = 1.0;
    int widgetWidth = 1;
    int widgetHeight = 1;
    WheelNotches wheelNotches;
};
