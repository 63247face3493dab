// The volume view on screen: the picture's texture and display list, the
// projection and the painting over a dark background.

#include "nativeglframe.h"
#include "planargl.h"
#include "volumeoglviewer.h"

#include <QOpenGLContext>
#include <QPainter>

#include <GL/gl.h>

// Only marks the texture for upload at the next paint, where the widget's GL context is current.
// It answers -1 when there is nothing to show, the current list name once a texture exists, or 0
// before the first upload.
int VolumeOGLViewer::makeSliceTexture()
{
    if (!browser || imageWidth <= 1 || sliceImage.isNull()) return -1;
    m_textureDirty = true;
    return hasTexture ? int(m_listName) : 0;
}

void VolumeOGLViewer::uploadSliceTexture()
{
    // Cleared first, so each path below, including the early return, counts as one finished
    // upload.
    m_textureDirty = false;
    // A null image leaves nothing on the GPU, and paintGL then calls no list.
    if (sliceImage.isNull()) {
        releaseGLObjects();
        return;
    }
    const int w = sliceImage.width();
    const int h = sliceImage.height();
    // The unpack state is reset so GL reads the image's rows tightly from constBits. RGB32 rows
    // are w*4 bytes, already a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    // RGB32 pixels are 0xffRRGGBB words, which GL takes as they are in any
    // byte order (BGRA, 8_8_8_8_REV); rows go top-down, and the quad's
    // texture coordinates put row 0 at the top.
    if (hasTexture && w == m_textureWidth && h == m_textureHeight) {
        // With the same size, the texture and its quad list stay as they are, and only the pixels
        // are replaced.
        displayList = int(m_listName);
        glBindTexture(GL_TEXTURE_2D, sliceTexture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                        sliceImage.constBits());
    } else {
        // A new size, for example 512x512 after 256x256, needs a new texture and a new quad list,
        // so the old ones are deleted first.
        releaseGLObjects();
        GLuint texture = 0;
        glGenTextures(1, &texture);
        sliceTexture = texture;
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     sliceImage.constBits());
        planargl::clampTextureToEdges();
        m_textureWidth = w;
        m_textureHeight = h;

        const GLuint list = planargl::compileTexturedQuad(texture, imageWidth, imageHeight, true);
        m_listName = list;
        displayList = int(list);
        hasTexture = true;
    }
    // The filter is set only here, so a change of smoothTexture shows after the next upload.
    const GLint filter = smoothTexture ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

void VolumeOGLViewer::releaseGLObjects()
{
    // The deletes need the owning context current. Both callers, uploadSliceTexture in paintGL and
    // contextAboutToBeDestroyed, run with it current.
    if (hasTexture) {
        glDeleteLists(m_listName, 1);
        const GLuint texture = sliceTexture;
        glDeleteTextures(1, &texture);
    }
    hasTexture = false;
    displayList = 0;
    m_listName = 0;
    sliceTexture = 0;
    m_textureWidth = m_textureHeight = 0;
}

bool VolumeOGLViewer::setProjection(double aspect)
{
    syncWidgetSize();
    return planargl::loadProjection(*this, hasTexture, aspect);
}

SliceViewState VolumeOGLViewer::viewState() const
{
    SliceViewState state;
    state.widgetWidth = width();
    state.widgetHeight = height();
    // Once an image exists, its own size wins over imageWidth and imageHeight.
    state.imageWidth = sliceImage.isNull() ? imageWidth : sliceImage.width();
    state.imageHeight = sliceImage.isNull() ? imageHeight : sliceImage.height();
    state.panX = panX;
    state.panY = panY;
    state.zoom = zoom;
    state.rotationAngle = rotationAngle;
    state.nativePixelSize = nativePixelSize;
    return state;
}

void VolumeOGLViewer::initializeGL()
{
    // A new context (the first, or after the widget moved to another
    // window) holds none of the old objects.
    hasTexture = false;
    displayList = 0;
    m_listName = 0;
    sliceTexture = 0;
    m_textureWidth = m_textureHeight = 0;
    // This is the same condition as in makeSliceTexture, so an image built before this context is
    // uploaded into it at the first paint.
    m_textureDirty = !sliceImage.isNull() && browser && imageWidth > 1;
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
            &VolumeOGLViewer::contextAboutToBeDestroyed, Qt::UniqueConnection);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
}

void VolumeOGLViewer::contextAboutToBeDestroyed()
{
    // The context being destroyed is made current so its texture and list can be deleted. The
    // dirty flag then lets a later context upload the image again.
    makeCurrent();
    releaseGLObjects();
    m_textureDirty = !sliceImage.isNull() && browser && imageWidth > 1;
    doneCurrent();
}

void VolumeOGLViewer::resizeGL(int width, int height)
{
    // qMax keeps a zero-height widget from dividing by zero; for example, 800x0 gives an aspect of
    // 800.
    aspect = double(width) / qMax(height, 1);
    makeInstructionImage(width, height);
}

void VolumeOGLViewer::paintGL()
{
    // Uploading before any drawing lets this frame already show a texture that makeSliceTexture
    // marked.
    if (m_textureDirty) uploadSliceTexture();
    if (!hasDocument()) {
        paintNothingOnShow(QColor(12, 12, 12));
        return;
    }

    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    {
        NativeGLFrame frame(painter);

        // These values match the QColor(12, 12, 12) used when no document is shown.
        glClearColor(12 / 255.0f, 12 / 255.0f, 12 / 255.0f, 1.0f);
        glShadeModel(GL_SMOOTH);
        glDepthFunc(GL_LESS);
        glClearDepth(1.0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

        const qreal ratio = devicePixelRatioF();
        // The viewport is in device pixels; for example, 700 wide at ratio 2 gives 1400.
        glViewport(0, 0, GLsizei(width() * ratio), GLsizei(height() * ratio));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        setProjection(aspect);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        // Translating before rotating turns the quad about its own origin, and then pans it.
        glTranslated(panX, panY, -1.0);
        glRotated(rotationAngle, 0.0, 0.0, 1.0);
        if (hasTexture && displayList > 0) glCallList(m_listName);
    }
    // These are drawn after the native GL frame has closed, so they lie on top of the slice
    // picture.
    drawInstruction(painter);
    drawModeButtons(painter);
}

void VolumeOGLViewer::drawModeButtons(QPainter &painter)
{
    if (seenInputDeviceMode == 0) return;
    // These are loaded once, at the first call that shows the buttons.
    static const QImage redCrossOn(QStringLiteral(":/resources/redCrossBtnOnVolumeView.png"));
    static const QImage redCrossOff(QStringLiteral(":/resources/redCrossBtnOffVolumeView.png"));
    static const QImage translateOn(QStringLiteral(":/resources/translationBtnOnVolumeView.png"));
    static const QImage translateOff(QStringLiteral(":/resources/translationBtnOffVolumeView.png"));
    // panningMode 0 lights the cross button, and 1 lights the translation button beside it.
    painter.drawImage(QPoint(1, 1), panningMode == 0 ? redCrossOn : redCrossOff);
    painter.drawImage(QPoint(34, 1), panningMode == 1 ? translateOn : translateOff);
}
