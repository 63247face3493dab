/*
 * Builds the tile geometry from the volume's dimensions and maps a picture pixel back to the voxel
 * it shows. The pixel's tile and its place within the tile come from dividing by n, and then the
 * offsets that centre the volume are removed.
 */
#include "slicetilelayout.h"

#include <algorithm>

SliceTileLayout::SliceTileLayout(int dimX, int dimY, int dimZ)
{
    // A dimension of 0 or less leaves every field at 0, so isEmpty() holds and voxelAtPixel
    // rejects every pixel.
    if (dimX <= 0 || dimY <= 0 || dimZ <= 0) return;
    this->dimX = dimX;
    this->dimY = dimY;
    this->dimZ = dimZ;
    n = std::max({dimX, dimY, dimZ});
    // Example: dimensions 100, 80 and 60 give n = 100 and offsets 0, 10 and 20.
    offX = (n - dimX) / 2;
    offY = (n - dimY) / 2;
    offZ = (n - dimZ) / 2;
}

bool SliceTileLayout::voxelAtPixel(int ix, int iy, int crossX, int crossY, int crossZ, int &x,
                                   int &y, int &z, int &column, int &row) const
{
    if (isEmpty() || ix < 0 || iy < 0 || ix >= 2 * n || iy >= 2 * n) return false;
    const int c = ix / n;
    const int r = iy / n;
    const int u = ix - c * n;
    const int t = iy - r * n;
    int vx, vy, vz;
    if (c == 0 && r == 0) {
        vx = u - offX;
        vy = t - offY;
        vz = crossZ;
    } else if (c == 1 && r == 0) {
        vx = crossX;
        vy = t - offY;
        vz = u - offZ;
    } else if (c == 1 && r == 1) {
        vx = t - offX;
        vy = crossY;
        vz = u - offZ;
    } else {
        return false;
    }
    // Pixels on the centring margins give a coordinate below 0 or past the dimension and are
    // rejected here; the cross coordinate taken for the tile's fixed axis is checked too.
    if (!contains(vx, vy, vz)) return false;
    x = vx;
    y = vy;
    z = vz;
    column = c;
    row = r;
    return true;
}
