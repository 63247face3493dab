#pragma once

// Where the three slice planes of a volume lie in the square four-tile
// picture of the volume view. n is the largest dimension; each tile is n by n
// picture pixels, the picture 2n by 2n:
//
//   sagittal (column 0, row 0): plane z = crossZ, x to the right, y down;
//   coronal (column 1, row 0): plane x = crossX, z to the right, y down;
//   transversal (column 1, row 1): plane y = crossY, z to the right, x down;
//   column 0, row 1 stays empty.
//
// A volume that is not cubic is centred in its tiles by the offsets
// offX = (n - dimX) / 2 and so on. A layout without voxels (a dimension of 0
// or less, as before any volume has loaded) is empty and maps nothing.
class SliceTileLayout
{
public:
    SliceTileLayout() = default;
    SliceTileLayout(int dimX, int dimY, int dimZ);

    bool isEmpty() const { return n <= 0; }
    int pictureSize() const { return 2 * n; }
    bool contains(int x, int y, int z) const
    {
        return x >= 0 && x < dimX && y >= 0 && y < dimY && z >= 0 && z < dimZ;
    }

    // The voxel shown at picture pixel (ix, iy) while the cross is at
    // (crossX, crossY, crossZ), with the tile's column and row. False in the
    // empty tile, on the black margins of a non-cubic volume and outside the
    // picture.
    bool voxelAtPixel(int ix, int iy, int crossX, int crossY, int crossZ, int &x, int &y, int &z,
                      int &column, int &row) const;

    // The picture pixel (ix, iy) that shows the voxel (x, y, z) in a tile:
    // 0 sagittal, 1 coronal, 2 transversal.
    void pixelOfVoxel(int tile, int x, int y, int z, int &ix, int &iy) const
    {
        if (tile == 0) {
            ix = offX + x, iy = offY + y;
        } else if (tile == 1) {
            ix = n + offZ + z, iy = offY + y;
        } else {
            ix = n + offZ + z, iy = n + offX + x;
        }
    }

    int dimX = 0;
    int dimY = 0;
    int dimZ = 0;
    int n = 0;
    int offX = 0;
    int offY = 0;
    int offZ = 0;
};
