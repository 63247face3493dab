#include "meshoglviewer.h"

MeshOGLViewer::MeshOGLViewer(QWidget *parent) : OGLViewerBase(parent) {}

void MeshOGLViewer::newMeshItemForInspection(int, QString) {}

void MeshOGLViewer::clickedMap(QListWidgetItem *) {}

void MeshOGLViewer::clickedSubMap(QListWidgetItem *) {}
