/*
 * Turns the strip's parameters into positions on screen: where the current cover sits while it
 * settles, where the side covers sit at fixed steps outward from the current cover's edges, how
 * many side covers fit, and which cover a horizontal click lands on. The fit and pick computations
 * divide widget distances by stripScale, so that they can be compared with the unscaled cover
 * spacing. Every method reads only the public fields, so callers set width, height and the
 * parameters before each call.
 */
#include "coverflowgeometry.h"

#include "lxmath.h"

#include <cmath>

float CoverFlowGeometry::stripScale() const
{
    // Without perspective the strip is drawn one to one.
    if (!usePerspective) return 1.0f;
    // With the default depth of 100, depth is 356, so a widget 178 pixels high gives a scale of
    // 0.5. A depth of zero or below falls back to 1 instead of dividing by it or flipping the
    // sign.
    const int depth = perspectiveDepth + 256;
    return depth > 0 ? float(height) / float(depth) : 1.0f;
}

CoverPlacement CoverFlowGeometry::currentCover(int animationPosition, QSize picture) const
{
    // x runs from -1 at position 0, through 0 at rest (50), to +1 at position 100. Position 75
    // gives 0.5.
    const double x = (animationPosition - 50) / 50.0;
    // At x = 0.5 with the default spacing of 95, the cover sits 47 pixels right of the middle,
    // because the cast truncates toward zero.
    const int offset = static_cast<int>(x * posDiffBetweenCovers);
    // The shrink grows with the distance from rest in either direction and reaches the full
    // side-cover reduction at positions 0 and 100, so the cover ends its glide at side-cover size.
    const int reduction = static_cast<int>(std::fabs(x) * sizeDiffBetweenSelAndUnSelected);
    CoverPlacement placement;
    // The centre is raised verticalOffset above the widget's middle, on the same line that
    // sideCover uses.
    placement.centre = QPoint(width / 2 + offset, height / 2 - verticalOffset);
    placement.size = QSize(picture.width() - reduction, picture.height() - reduction);
    placement.angle = static_cast<int>(x * sideCoverAngle);
    return placement;
}

int CoverFlowGeometry::sideCoverCount(int space) const
{
    const float scale = stripScale();
    // Zero spacing or zero scale would divide by zero, and with no room nothing fits.
    if (posDiffBetweenCovers <= 0 || !(scale > 0.0f) || space <= 0) return 0;
    // A strip squeezed to almost nothing would ask for absurd counts; no
    // folder holds more covers than this.
    const double n = double(space) / posDiffBetweenCovers / scale;
    // Example: space 400, spacing 95 and scale 0.5 give 400 / 95 / 0.5 ≈ 8.42, which
    // lx::roundHalfUp turns into 8 covers.
    return lx::roundHalfUp(std::min(n, 1.0e9));
}

int CoverFlowGeometry::firstLeftCover(int current, int currentWidth) const
{
    // left is the x of the current cover's left edge, and also the room the left-side covers have.
    // Width 800 with currentWidth 200 gives 300.
    const int left = width / 2 - currentWidth / 2;
    const int n = sideCoverCount(left);
    // The start is clamped at the first item. With current 3 and 8 covers fitting, the range
    // starts at 0.
    return n >= current ? 0 : current - n;
}

int CoverFlowGeometry::lastRightCover(int current, int count, int currentWidth) const
{
    const int right = width / 2 + currentWidth / 2;
    // width - right is the room right of the current cover. For an odd width it can differ by a
    // pixel from the room on the left.
    const int n = sideCoverCount(width - right);
    // count - 1 - current is how many items lie right of the current one. When at least that many
    // fit, the range ends at the last item.
    return n >= count - 1 - current ? count - 1 : current + n;
}

CoverPlacement CoverFlowGeometry::sideCover(int current, int index, int currentWidth,
                                            QSize picture) const
{
    CoverPlacement placement;
    const int y = height / 2 - verticalOffset;
    // Left-side covers step outward from the current cover's left edge, one spacing for each index
    // of distance, and turn by the negative angle. Right-side covers mirror this from the right
    // edge.
    if (index < current) {
        const int left = width / 2 - currentWidth / 2;
        placement.centre = QPoint(left - (current - index) * posDiffBetweenCovers, y);
        placement.angle = -sideCoverAngle;
    } else {
        const int right = width / 2 + currentWidth / 2;
        placement.centre = QPoint(right + (index - current) * posDiffBetweenCovers, y);
        placement.angle = sideCoverAngle;
    }
    // Side covers always take the full reduction. currentCover reaches the same size only at
    // positions 0 and 100.
    placement.size = QSize(picture.width() - sizeDiffBetweenSelAndUnSelected,
                           picture.height() - sizeDiffBetweenSelAndUnSelected);
    return placement;
}

int CoverFlowGeometry::pickOffset(int x, int currentWidth) const
{
    // dx is the signed distance from the widget's middle, in widget pixels.
    const int dx = x - width / 2;
    const float scale = stripScale();
    if (posDiffBetweenCovers <= 0 || !(scale > 0.0f)) return 0;
    const int half = currentWidth / 2;
    // The widget distance is divided by the scale to get strip units, then 0.65 of the current
    // cover's half width is taken off, then the rest is counted in spacings. At scale 1 with
    // currentWidth 256: 0.65 * 128 = 83.2, so a click 200 pixels right gives (200 - 83.2) / 95 ≈
    // 1.23, truncated to 1.
    const double covers =
        (std::abs(dx) / double(scale) - half * 0.65f) / double(posDiffBetweenCovers);
    // Inside the current cover the distance is negative: that is still the
    // current cover, never one on the far side.
    const int n = covers > 0.0 ? static_cast<int>(std::min(covers, 1.0e9)) : 0;
    // The sign of dx picks the side. A dx of 0 gives 0.
    return dx > 0 ? n : -n;
}
