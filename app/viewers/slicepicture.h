#pragma once

#include "slicetilelayout.h"

#include <QImage>

#include <functional>

class VolumeColorTable;

// The volume view's four-tile picture (layout in SliceTileLayout), built on
// the CPU: the three planes through the cross, the white tile separators, the
// red cross and the view labels. Plain functions over a QImage, so that the
// view, tests and benchmarks share them.
class SlicePicture
{
public:
    // Colours one voxel from the volume's maps: called with the voxel and its
    // own colour, it leaves red at -1 when no map colours the voxel.
    using VoxelOverlay = std::function<void(int x, int y, int z, int &red, int &green, int &blue)>;

    // The largest picture side built. A small file can declare a volume of
    // 30000 x 1 x 1 voxels, whose picture would take gigabytes; such a
    // picture (larger than any GL texture anyway) is not made.
    static constexpr int maxPictureSize = 8192;

    // Makes image a black 2n x 2n RGB32 picture (writing into its pixels when
    // it has that size already) and draws into it the three planes through
    // the cross, each only while its cross coordinate lies inside the volume.
    // voxels holds dimX * dimY * dimZ bytes, x fastest. Reads only the three
    // planes: the cost grows with the slice, not the volume. A picture larger
    // than maxPictureSize leaves image null.
    static void build(QImage &image, const SliceTileLayout &layout, const unsigned char *voxels,
                      int crossX, int crossY, int crossZ, const VolumeColorTable &table,
                      const VoxelOverlay &overlay = VoxelOverlay());

    // White lines on the middle column and the middle row.
    static void drawTileSeparators(QImage &image);
    // The red cross in each slice tile: four arms of 54 pixels leaving a gap
    // of 5 around the centre and a 3 x 3 box outline, all kept inside the
    // tile.
    static void drawCrossLines(QImage &image, const SliceTileLayout &layout, int crossX, int crossY,
                               int crossZ);
    // "SAG", "COR", "TRA" and the orientation letters: "A" and "P" in the
    // sagittal tile; "R" left and "L" right in the other two when
    // leftRightConvention is 1, else the other way round.
    static void drawSliceLabels(QImage &image, const SliceTileLayout &layout,
                                int leftRightConvention);
};
