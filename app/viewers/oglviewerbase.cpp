#include "oglviewerbase.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

OGLViewerBase::OGLViewerBase(QWidget *parent) : QOpenGLWidget(parent) {}

void OGLViewerBase::initializeGL() {}

void OGLViewerBase::paintGL()
{
    QOpenGLFunctions *f = context()->functions();
    f->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    f->glClear(GL_COLOR_BUFFER_BIT);
}
