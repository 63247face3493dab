/*
 * Fixed-function GL helpers for a picture drawn as a textured quad: its display list, edge
 * clamping, the y-down orthographic projection of a PlanarViewState, and the largest texture size.
 * Each works on the current context, and only the texture size is remembered between calls.
 */
#include "planargl.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <GL/gl.h>

namespace planargl {

unsigned int compileTexturedQuad(unsigned int texture, int imageWidth, int imageHeight,
                                 bool firstRowAtTop)
{
    const GLuint list = glGenLists(1);
    const float hw = imageWidth / 2.0f;
    const float hh = imageHeight / 2.0f;
    // World y grows down the screen: -hh is the top edge.
    const float top = firstRowAtTop ? 0.0f : 1.0f;
    const float bottom = 1.0f - top;
    glNewList(list, GL_COMPILE);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    // Under the y-down projection these corners run counter-clockwise in window coordinates, so
    // face culling keeps the quad.
    glTexCoord2f(1.0f, top);
    glVertex3f(hw, -hh, -5.0f);
    glTexCoord2f(0.0f, top);
    glVertex3f(-hw, -hh, -5.0f);
    glTexCoord2f(0.0f, bottom);
    glVertex3f(-hw, hh, -5.0f);
    glTexCoord2f(1.0f, bottom);
    glVertex3f(hw, hh, -5.0f);
    glEnd();
    glEndList();
    return list;
}

void clampTextureToEdges()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool loadProjection(const PlanarViewState &state, bool hasTexture, double aspect, double *viewWidth)
{
    if (hasTexture && state.imageHeight < 1) return false;
    if (state.widgetWidth <= 0 || state.widgetHeight <= 0 || !(aspect > 0.0)) return false;
    const double w = state.projectionWidth(hasTexture);
    // Bottom and top are swapped to put y down the screen: w = 800 and aspect 2 give y from -200
    // at the top to 200 at the bottom.
    glOrtho(-w / 2, w / 2, w / (2 * aspect), -w / (2 * aspect), 1.0, 15.0);
    if (viewWidth) *viewWidth = w;
    return true;
}

int largestTextureSize()
{
    static int size = -1;
    // The first answer is kept, 0 included.
    if (size >= 0) return size;
    GLint value = 0;
    if (QOpenGLContext::currentContext()) {
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    } else {
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext context;
        if (context.create() && context.makeCurrent(&surface)) {
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
            context.doneCurrent();
        }
    }
    size = value > 0 ? value : 0;
    return size;
}

} // namespace planargl
