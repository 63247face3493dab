#include "imageoglviewer.h"

ImageOGLViewer::ImageOGLViewer(QWidget *parent) : OGLViewerBase(parent) {}

void ImageOGLViewer::newImageForInspection(int, QString) {}
