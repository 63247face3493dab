#include "volumeoglviewer.h"

VolumeOGLViewer::VolumeOGLViewer(QWidget *parent) : OGLViewerBase(parent) {}

void VolumeOGLViewer::newVolumeItemForInspection(int, QString) {}

void VolumeOGLViewer::clickedMap(QListWidgetItem *) {}

void VolumeOGLViewer::clickedSubMap(QListWidgetItem *) {}
