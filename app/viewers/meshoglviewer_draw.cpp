// The mesh view's drawing: the frame, the model transform, the lights fixed
// to the viewer, the material, the draw styles, the geometry (vertex arrays
// where possible, immediate mode where the colours depend on the order of
// emission) and the mode buttons.

#include "meshoglviewer.h"
#include "nativeglframe.h"

#include "c3dmatrix.h"
#include "docsrf.h"
#include "lxmath.h"
#include "lxstinterfaces.h"
#include "meshemitter.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

#include <cstring>

namespace {

// Sends the emitter's calls to GL immediate mode.
struct ImmediateSink
{
    // Any primitive other than Triangles opens a triangle strip; each begin is closed by end
    // before the next one, since GL immediate mode cannot nest glBegin.
    void begin(MeshPrimitive p)
    {
        glBegin(p == MeshPrimitive::Triangles ? GL_TRIANGLES : GL_TRIANGLE_STRIP);
    }
    void end() { glEnd(); }
    void color(const float *rgba) { glColor4fv(rgba); }
    void normal(float x, float y, float z) { glNormal3f(x, y, z); }
    // The emitter's vertex index is dropped here: immediate mode sends the position itself, so no
    // index is needed.
    void vertex(int, float x, float y, float z) { glVertex3f(x, y, z); }
};

// The values index m_buffers, and BufferCount (5) is the number of buffer names generated and
// deleted together in one call.
enum Buffer
{
    Positions,
    Normals,
    Colors,
    StripTriangles,
    VisibleTriangles,
    BufferCount
};

// Finds the name among the four known names and loads its Qt resource ":/resources/<name>.png"
// only on the first request, keeping it in a function-static array so later frames reuse it; a
// resource that fails to load stays null and is tried again on the next call, and an unknown name
// gets a shared null image.
const QImage &buttonImage(const char *name)
{
    // Four small pictures, loaded once.
    static QImage images[4];
    static const char *names[4] = {"rotationBtnOn", "rotationBtnOff", "translationBtnOn",
                                   "translationBtnOff"};
    for (int k = 0; k < 4; ++k) {
        if (std::strcmp(names[k], name) != 0) continue;
        if (images[k].isNull())
            images[k] = QImage(QStringLiteral(":/resources/%1.png").arg(QLatin1String(name)));
        return images[k];
    }
    static const QImage none;
    return none;
}

} // namespace

// Keys match only when the mesh object, its vertex, triangle and strip arrays sit at the same
// addresses and all three counts agree; a mesh whose arrays move or whose counts change therefore
// makes prepareArrays rebuild everything.
bool MeshOGLViewer::ArraysKey::operator==(const ArraysKey &o) const
{
    return mesh == o.mesh && vertices == o.vertices && triangles == o.triangles &&
           strips == o.strips && counts[0] == o.counts[0] && counts[1] == o.counts[1] &&
           counts[2] == o.counts[2];
}

// --- Frame ------------------------------------------------------------------------

void MeshOGLViewer::initializeGL()
{
    // These clear and depth settings are only a starting state: renderFrame sets the clear colour,
    // clear depth and depth test again at every frame, because depthFunction can change between
    // frames.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Buffer objects die with the context (the widget moved to another
    // window); the arrays are uploaded again into the next one.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &MeshOGLViewer::releaseBuffers,
            Qt::DirectConnection);
}

void MeshOGLViewer::paintGL()
{
    renderFrame();
}

void MeshOGLViewer::renderFrame()
{
    // Without a document the view paints its nothing-on-show state on a transparent background and
    // draws neither mesh nor overlays.
    if (!hasDocument()) {
        paintNothingOnShow(QColor(0, 0, 0, 0));
        return;
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    bool drawn = false;
    {
        // The inner block limits the frame object's lifetime so that it ends before the painter
        // draws the instruction and the mode buttons over the GL picture.
        NativeGLFrame frame(painter);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);

        if (DocSRFInterface *srf = srfInterface()) {
            if (srf->numberOfSRFs() > 0) {
                glDepthFunc(depthFunction);
                // The clear depth follows the depth function: with GL_LESS nearer fragments have
                // smaller depths, so the buffer is cleared to the far value 1; with any other
                // function, such as GL_GREATER, it is cleared to 0.
                glClearDepth(depthFunction == GL_LESS ? 1.0 : 0.0);
                glEnable(GL_DEPTH_TEST);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                // The viewport is in device pixels, for example an 800 x 600 widget at ratio 1.5
                // gives 1200 x 900.
                const qreal ratio = devicePixelRatioF();
                setViewportAndProjection(lx::roundHalfUp(width() * ratio),
                                         lx::roundHalfUp(height() * ratio));
                applyModelTransform();
                // Saves the model transform so that anything the lights or the drawing push onto
                // the modelview is undone before the overlays are painted.
                glPushMatrix();
                setUpLights();
                drawMesh();
                glPopMatrix();
                drawn = true;
            } else {
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            }
        }
    }

    if (drawn) {
        drawInstruction(painter);
        drawModeButtons(painter);
    }
}

// Loads identity first, so no earlier modelview is kept; the three translations add up to
// T(translationX, translationY, distance), and the rotations follow in the order X, Y, Z.
void MeshOGLViewer::applyModelTransform()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(float(translationX), 0.0f, 0.0f);
    glTranslatef(0.0f, float(translationY), 0.0f);
    glTranslatef(0.0f, 0.0f, float(distance));
    glRotatef(float(rotationX), 1.0f, 0.0f, 0.0f);
    glRotatef(float(rotationY), 0.0f, 1.0f, 0.0f);
    glRotatef(float(rotationZ), 0.0f, 0.0f, 1.0f);
}

// --- Lights and material ------------------------------------------------------

void MeshOGLViewer::setUpLights()
{
    // The inverse of the model rotation: GL turns a light position by the
    // modelview matrix, so the lights keep their direction to the viewer
    // however the mesh is turned.
    C3dMatrix inverse;
    // Negated angles, applied in the reverse of the order that applyModelTransform uses.
    inverse.rotate(0.0f, 0.0f, float(-rotationZ));
    inverse.rotate(0.0f, float(-rotationY), 0.0f);
    inverse.rotate(float(-rotationX), 0.0f, 0.0f);

    static const float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    static const float specular[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    auto setLight = [&](GLenum light, const float *position, const float *diffuse) {
        // Stored positions are turned into eye directions with x and z
        // exchanged and every component negated.
        const C3dVector d = inverse * C3dVector(-position[2], -position[1], -position[0]);
        // A w of 0 makes each light directional in GL: the vector is a direction, with the light
        // at infinity.
        const float direction[4] = {d.x, d.y, d.z, 0.0f};
        const float colour[4] = {diffuse[0], diffuse[1], diffuse[2], 1.0f};
        glEnable(light);
        glLightfv(light, GL_AMBIENT, ambient);
        glLightfv(light, GL_POSITION, direction);
        glLightfv(light, GL_DIFFUSE, colour);
        glLightfv(light, GL_SPECULAR, specular);
    };

    if (light0On)
        setLight(GL_LIGHT0, light0Position, light0Diffuse);
    else
        glDisable(GL_LIGHT0);
    if (light1On) {
        // With light 0 off, light 1 takes GL's first light.
        GLenum light = GL_LIGHT1;
        // Exactly one GL light is then lit: for example, with light0On false and light1On true,
        // GL_LIGHT0 carries light1Position and light1Diffuse and GL_LIGHT1 is off.
        if (!light0On) {
            glDisable(GL_LIGHT1);
            light = GL_LIGHT0;
        }
        setLight(light, light1Position, light1Diffuse);
    } else {
        glDisable(GL_LIGHT1);
    }
}

void MeshOGLViewer::drawMesh()
{
    // This is cleared first so that every early return reports that no arrays were used.
    lastFrameFromArrays = false;
    if (!srfInterface()) return;
    DocSRF *mesh = currentMesh();
    if (!mesh) return;

    // Clockwise winding counts as front facing, and the back-face culling below relies on that
    // choice.
    glFrontFace(GL_CW);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    if (cullBackFaces) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    // With colour material on, the colours sent by glColor or by the colour array set the diffuse
    // reflectance of both faces, while the ambient and specular values come from the fixed
    // material below.
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);

    static const float materialAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    static const float materialSpecular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    // White is the colour of any vertex that sends none.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, materialAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, materialSpecular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 64.0f);

    // The draw style: its remainder by 100 picks polygon mode and shading
    // (a style that picks nothing keeps the last ones); above 100 the mesh
    // is transparent.
    const int style = mesh->drawStyle;
    bool flat = false;
    // Examples: style 102 is wireframe and, being above 100, transparent; style 100 or 5 falls to
    // default and keeps the last mode and shading; styles 2 and 4 keep the previous shade model.
    switch (style % 100) {
    case 1:
        polygonMode = GL_FILL;
        shadeModel = GL_SMOOTH;
        break;
    case 2:
        polygonMode = GL_LINE;
        break;
    case 3:
        polygonMode = GL_FILL;
        shadeModel = GL_FLAT;
        flat = true;
        break;
    case 4:
        polygonMode = GL_POINT;
        break;
    default:
        break;
    }
    glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
    glShadeModel(shadeModel);
    const bool transparent = style > 100;
    // Depth writes are off while blending so that translucent triangles do not hide the ones
    // behind them; the depth test itself stays on.
    if (transparent) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glBlendFunc(GL_SRC_ALPHA, blendDestination);
    }

    // A negative meshType draws nothing, but the blend state below is still restored.
    if (mesh->meshType >= 0) {
        const bool strips = MeshEmitter::drawsStrips(*mesh, flat);
        // Flat colouring gives a triangle the mean of its corners, and some
        // codes keep the colour of the vertex before: both only exist in the
        // order of emission.
        bool arrays = useVertexArrays && !flat;
        if (arrays) {
            prepareArrays(*mesh);
            // orderDependentColors is only known once prepareArrays has built the arrays, so the
            // choice is made after that call; in that case the arrays go unused this frame.
            arrays = !m_arrays.orderDependentColors;
        }
        lastFrameFromArrays = arrays;
        if (arrays) {
            drawArrays(strips);
        } else {
            MeshEmitter emitter(*mesh, hiddenVertexColor, vertexAlpha);
            ImmediateSink sink;
            if (strips)
                emitter.emitStrips(sink);
            else
                emitter.emitTriangles(sink, flat);
        }
    }

    // Restoring depth writes and switching blending off leaves the next frame and the painter
    // overlays with opaque, depth-writing state.
    if (transparent) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

void MeshOGLViewer::vertexColor(qint32 code, float &red, float &green, float &blue,
                                const DocSRF *mesh) const
{
    // With no mesh the three outputs stay as the caller passed them; otherwise their current
    // values go in as the starting colour and whatever decodeColor leaves in the array is written
    // back.
    if (!mesh) return;
    float rgb[3] = {red, green, blue};
    MeshEmitter::decodeColor(code, *mesh, hiddenVertexColor, rgb);
    red = rgb[0];
    green = rgb[1];
    blue = rgb[2];
}

// --- Vertex arrays -------------------------------------------------------------

void MeshOGLViewer::prepareArrays(const DocSRF &mesh)
{
    ArraysKey key;
    key.mesh = &mesh;
    key.vertices = mesh.vertexX;
    key.triangles = mesh.triangles;
    key.strips = mesh.strips;
    key.counts[0] = mesh.vertexCount;
    key.counts[1] = mesh.triangleCount;
    key.counts[2] = mesh.stripLength;
    // A changed key rebuilds geometry and colours and marks both for upload; a matching key
    // rebuilds only the colours, and only when colorsCurrent reports them stale for the
    // hidden-vertex colour and alpha.
    if (!(key == m_arraysKey)) {
        m_arrays.buildGeometry(mesh);
        m_arrays.buildColors(mesh, hiddenVertexColor, vertexAlpha);
        m_arraysKey = key;
        m_geometryUploaded = m_colorsUploaded = false;
    } else if (!m_arrays.colorsCurrent(mesh, hiddenVertexColor, vertexAlpha)) {
        m_arrays.buildColors(mesh, hiddenVertexColor, vertexAlpha);
        m_colorsUploaded = false;
    }
}

void MeshOGLViewer::uploadBuffers()
{
    QOpenGLFunctions *f = context()->functions();
    // Names are generated for all five buffers at once; a zero first name means none exist yet, as
    // after releaseBuffers.
    if (!m_buffers[0]) f->glGenBuffers(BufferCount, m_buffers);
    // Each glBufferData call reallocates the buffer to the array's current size, so a resized
    // array needs no separate handling.
    auto upload = [f, this](GLenum target, int buffer, const void *data, size_t bytes,
                            GLenum usage) {
        f->glBindBuffer(target, m_buffers[buffer]);
        f->glBufferData(target, GLsizeiptr(bytes), data, usage);
    };
    if (!m_geometryUploaded) {
        upload(GL_ARRAY_BUFFER, Positions, m_arrays.positions.data(),
               m_arrays.positions.size() * sizeof(float), GL_STATIC_DRAW);
        upload(GL_ARRAY_BUFFER, Normals, m_arrays.normals.data(),
               m_arrays.normals.size() * sizeof(float), GL_STATIC_DRAW);
        // Strip-triangle indices are sent with the geometry, while the visible-triangle indices
        // are sent with the colours and go out again whenever the colours do.
        upload(GL_ELEMENT_ARRAY_BUFFER, StripTriangles, m_arrays.stripTriangles.data(),
               m_arrays.stripTriangles.size() * sizeof(quint32), GL_STATIC_DRAW);
        m_geometryUploaded = true;
    }
    if (!m_colorsUploaded) {
        upload(GL_ARRAY_BUFFER, Colors, m_arrays.colors.data(),
               m_arrays.colors.size() * sizeof(float), GL_DYNAMIC_DRAW);
        upload(GL_ELEMENT_ARRAY_BUFFER, VisibleTriangles, m_arrays.visibleTriangles.data(),
               m_arrays.visibleTriangles.size() * sizeof(quint32), GL_DYNAMIC_DRAW);
        m_colorsUploaded = true;
    }
    // Unbinding afterwards keeps later client-array or immediate-mode calls from reading out of
    // these buffer objects.
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshOGLViewer::drawArrays(bool strips)
{
    // The count is in indices, three per triangle; both index lists are drawn as separate
    // triangles with GL_TRIANGLES.
    const size_t count = strips ? m_arrays.stripTriangles.size() : m_arrays.visibleTriangles.size();
    // An empty list returns before any upload, so a mesh with nothing to draw never creates buffer
    // objects.
    if (count == 0 || m_arrays.positions.empty()) return;
    uploadBuffers();
    QOpenGLFunctions *f = context()->functions();
    // Saving the client state restores the enabled arrays afterwards, so immediate-mode drawing
    // later does not read them.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    f->glBindBuffer(GL_ARRAY_BUFFER, m_buffers[Positions]);
    // While a buffer is bound, the pointer argument is an offset into it; zero offset and zero
    // stride mean tightly packed data: 3 floats per position, 3 per normal and 4 per RGBA colour.
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    f->glBindBuffer(GL_ARRAY_BUFFER, m_buffers[Normals]);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    f->glBindBuffer(GL_ARRAY_BUFFER, m_buffers[Colors]);
    glColorPointer(4, GL_FLOAT, 0, nullptr);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[strips ? StripTriangles : VisibleTriangles]);
    glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT, nullptr);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
}

void MeshOGLViewer::releaseBuffers()
{
    // The flags are cleared even when no names exist, so the next upload always sends everything.
    m_geometryUploaded = m_colorsUploaded = false;
    if (!m_buffers[0]) return;
    // This runs from aboutToBeDestroyed through a direct connection, while the context still
    // exists, and it is made current because it need not be current at that moment.
    if (context() && context()->isValid()) {
        makeCurrent();
        context()->functions()->glDeleteBuffers(BufferCount, m_buffers);
        doneCurrent();
    }
    // Zeroed names make uploadBuffers generate new ones in the next context.
    std::memset(m_buffers, 0, sizeof m_buffers);
}

// --- Mode buttons -------------------------------------------------------------

void MeshOGLViewer::drawModeButtons(QPainter &painter)
{
    // Only for touch input, and never in the frame handed over as a
    // thumbnail.
    if (grabbingThumbnail || seenInputDeviceMode == 0) return;
    // The buttons sit at x 1 and 34 on the top row; mousePressEvent treats presses with x below 70
    // and y below 40 as button presses, and x from 34 upwards as translation.
    painter.drawImage(QPoint(1, 1),
                      buttonImage(dragMode == 0 ? "rotationBtnOn" : "rotationBtnOff"));
    painter.drawImage(QPoint(34, 1),
                      buttonImage(dragMode == 1 ? "translationBtnOn" : "translationBtnOff"));
}
