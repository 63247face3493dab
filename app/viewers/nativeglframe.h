#pragma once

class QPainter;

// The fixed-function GL part of a frame that a view paints with a QPainter:
// saves the painter, begins native painting and keeps the GL attributes and
// both matrices; going out of scope gives them back in reverse order, turns
// off what the views turn on (lighting, texturing, depth test, culling) and
// hands the painter back for drawing over the GL picture.
class NativeGLFrame
{
public:
    explicit NativeGLFrame(QPainter &painter);
    ~NativeGLFrame();
    NativeGLFrame(const NativeGLFrame &) = delete;
    NativeGLFrame &operator=(const NativeGLFrame &) = delete;

private:
    QPainter &m_painter;
};
