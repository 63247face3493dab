// Property panel: the rows that follow the strip's current cover and the
// headers of the loaded documents.

#include "lumiviewer.h"

void LumiViewer::updateImageFileProperties(int index, QString path, int width, int height,
                                           int flags)
{
    Q_UNUSED(index);
    Q_UNUSED(path);
    Q_UNUSED(width);
    Q_UNUSED(height);
    Q_UNUSED(flags);
}

void LumiViewer::updateImageDimsProperties(int width, int height)
{
    Q_UNUSED(width);
    Q_UNUSED(height);
}

void LumiViewer::updateLXFileProperties(int index, QString path)
{
    Q_UNUSED(index);
    Q_UNUSED(path);
}

void LumiViewer::updateRawMRIFileProperties(int index, QString path)
{
    Q_UNUSED(index);
    Q_UNUSED(path);
}

void LumiViewer::updateCrossCoords() {}

void LumiViewer::updateHeaderOfLoadedVMR() {}

void LumiViewer::updateHeaderOfLoadedSRF() {}

void LumiViewer::updateHeaderOfLoadedDICOM() {}

void LumiViewer::setPropertyFontSize(float pointSize)
{
    Q_UNUSED(pointSize);
}
