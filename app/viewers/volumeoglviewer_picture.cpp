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

SlicePicture::VoxelOverlay VolumeOGLViewer::mapOverlay(DocVMR *)
{
    return {};
}

void VolumeOGLViewer::makeSliceImages()
{
    // Nothing before this view has loaded a volume, whatever the core holds.
    if (!hasVolume()) return;
    DocVMR *volume = currentVolume();
    if (!volume || !volume->voxels) return;
    const SliceTileLayout layout(volume->dimX, volume->dimY, volume->dimZ);
    if (layout.isEmpty()) return;
    SlicePicture::build(sliceImage, layout, volume->voxels, crossX, crossY, crossZ, colorTable,
                        mapOverlay(volume));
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
