// The volume view's picture: the planes through the cross, its colours and
// what is drawn over them. CPU only; the texture follows at the next paint.

#include "volumeoglviewer.h"

#include "docvmr.h"

void VolumeOGLViewer::makeColorTable()
{
    colorTable.make();
}

void VolumeOGLViewer::voxelColor(int value, int &red, int &green, int &blue) const
{
    colorTable.voxelColor(value, red, green, blue);
}

void VolumeOGLViewer::makeSliceImages()
{
    // Nothing before this view has loaded a volume, whatever the core holds.
    if (!hasVolume()) return;
    DocVMR *volume = currentVolume();
    if (!volume || !volume->voxels) return;
    const SliceTileLayout layout(volume->dimX, volume->dimY, volume->dimZ);
    if (layout.isEmpty()) return;
    SlicePicture::build(sliceImage, layout, volume->voxels, crossX, crossY, crossZ, colorTable);
    // The selected maps over the planes, each voxel's colour replaced where
    // a map colours it.
    if (volumeMapOverlay.beginPicture(volume, colorTable, crossX, crossY, crossZ))
        volumeMapOverlay.paintPlanes(sliceImage, layout);
}

void VolumeOGLViewer::drawTileSeparators()
{
    SlicePicture::drawTileSeparators(sliceImage);
}

void VolumeOGLViewer::drawSliceLabels()
{
    SlicePicture::drawSliceLabels(sliceImage, tileLayout(), leftRightConvention);
}

void VolumeOGLViewer::drawCrossLines()
{
    SlicePicture::drawCrossLines(sliceImage, tileLayout(), crossX, crossY, crossZ);
}
