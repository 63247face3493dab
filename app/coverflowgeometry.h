#pragma once

#include <QPoint>
#include <QSize>

// Where one cover of the strip goes: its centre, the size it is drawn at and
// its turn about the vertical axis in degrees (negative: left side).
struct CoverPlacement
{
    QPoint centre;
    QSize size;
    int angle = 0;
};

// The strip's layout arithmetic, free of widgets so tests call it directly.
//
// Coordinates are the strip's own: widget pixels before the perspective
// scaling, which the painter applies about the widget's centre (stripScale).
// Integer halving rounds toward zero throughout. The parameters mirror the
// browser's fields of the same names; the browser copies them in per frame.
class CoverFlowGeometry
{
public:
    int width = 0;
    int height = 0;
    int posDiffBetweenCovers = 95;
    int sizeDiffBetweenSelAndUnSelected = 64;
    int sideCoverAngle = 60;
    int verticalOffset = 30;
    bool usePerspective = true;
    int perspectiveDepth = 100;

    // height / (perspectiveDepth + 256) with perspective (1 at height 356),
    // else 1.
    float stripScale() const;

    // The current cover at settle position p (0..100, 50 at rest): it glides
    // toward the right and turns by up to +sideCoverAngle as p rises to 100,
    // toward the left as p falls to 0.
    CoverPlacement currentCover(int animationPosition, QSize picture) const;

    // The range of side covers that fit into the strip's width: the left
    // covers are firstLeftCover .. current - 1, the right ones
    // current + 1 .. lastRightCover (empty ranges when nothing fits).
    // currentWidth is the width of the current cover's picture.
    int firstLeftCover(int current, int currentWidth) const;
    int lastRightCover(int current, int count, int currentWidth) const;

    // A side cover (index != current); side covers do not move with the
    // settle animation.
    CoverPlacement sideCover(int current, int index, int currentWidth, QSize picture) const;

    // How many covers the horizontal position x lies right (positive) or
    // left (negative) of the current cover; 0 within about 83 pixels of the
    // middle at scale 1.
    int pickOffset(int x, int currentWidth) const;

private:
    int sideCoverCount(int space) const;
};
