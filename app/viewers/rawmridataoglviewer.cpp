#include "rawmridataoglviewer.h"

RawMRIDataOGLViewer::RawMRIDataOGLViewer(QWidget *parent) : OGLViewerBase(parent) {}

void RawMRIDataOGLViewer::newRawMRIFileForInspection(int, QString) {}
