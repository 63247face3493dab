/*
 * Brackets native GL drawing inside a QPainter: construction saves the painter and pushes GL
 * attributes and both matrices; destruction pops them in reverse and returns the painter.
 */
#include "nativeglframe.h"

#include <QPainter>

#include <GL/gl.h>

NativeGLFrame::NativeGLFrame(QPainter &painter) : m_painter(painter)
{
    m_painter.save();
    m_painter.beginNativePainting();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

NativeGLFrame::~NativeGLFrame()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    m_painter.endNativePainting();
    m_painter.restore();
}
