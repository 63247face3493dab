#pragma once

#include <QString>

// Writes the seeds of the fuzz targets for the viewer's own files (the
// store's three files, view points) and those of the mesh target that carry
// a second vertex set, below the corpus folder root. False when a file could
// not be written.
bool writeViewerFuzzSeeds(const QString &root);
