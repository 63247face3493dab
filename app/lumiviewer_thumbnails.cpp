// Thumbnails of the covers: the picture-mode timer and the thumbnails the
// views hand over.

#include "lumiviewer.h"

void LumiViewer::cycleThroughImagesToGetThumbnails() {}

void LumiViewer::setCoverThumbnailFromViewer(int coverIndex, bool force)
{
    Q_UNUSED(coverIndex);
    Q_UNUSED(force);
}

void LumiViewer::addThumbnailFromMeshViewer(int coverIndex, bool force)
{
    Q_UNUSED(coverIndex);
    Q_UNUSED(force);
}
