/*
 * Parses a view-point file through ValueReader, which reads values in order from a text stream
 * over at most maxViewPointFileSize bytes. It turns non-finite floats and doubles into 0 and
 * records this in allFinite. readViewPoint copies that flag into the result for isUsable() to
 * check, and viewPointFileFor finds the file beside a mesh.
 */
#include "viewpoint.h"

#include "pathhelpers.h"

#include <QFileInfo>
#include <QIODevice>
#include <QTextStream>

#include <cmath>

namespace {

// Reads values in the text stream's way and makes non-finite ones 0.
class ValueReader
{
public:
    explicit ValueReader(QTextStream &stream) : m_stream(stream) {}

    float f()
    {
        float v = 0.0f;
        m_stream >> v;
        return finite(v);
    }
    double d()
    {
        double v = 0.0;
        m_stream >> v;
        return finite(v);
    }
    template <typename T> T finite(T v)
    {
        // Integers read by i() never pass through here, so only float and double values can clear
        // allFinite.
        if (std::isfinite(v)) return v;
        allFinite = false;
        return T(0);
    }
    int i()
    {
        int v = 0;
        m_stream >> v;
        return v;
    }
    void f3(float *v)
    {
        for (int k = 0; k < 3; ++k)
            v[k] = f();
    }

    bool allFinite = true;

private:
    QTextStream &m_stream;
};

} // namespace

ViewPoint readViewPoint(QIODevice *device)
{
    QByteArray text = device->read(maxViewPointFileSize);
    QTextStream stream(&text, QIODevice::ReadOnly);
    ValueReader in(stream);
    ViewPoint vp;

    QString first;
    stream >> first;
    float rotationX = 0.0f;
    // The first token is either the label word or the first rotation value; in the second case it
    // has already been taken as a string and is converted here.
    if (first.startsWith(QLatin1Char('F'))) {
        in.f(); // the number after the label is not used
        rotationX = in.f();
    } else {
        rotationX = in.finite(first.toFloat());
    }
    vp.rotationX = rotationX;
    vp.rotationY = in.d();
    vp.rotationZ = in.d();
    vp.translationX = in.d();
    vp.translationY = in.d();
    vp.distance = in.d();
    in.i(); // not used
    vp.light0On = in.i() != 0;
    in.f3(vp.light0Position);
    in.f3(vp.light0Diffuse);
    vp.light1On = in.i() != 0;
    in.f3(vp.light1Position);
    in.f3(vp.light1Diffuse);
    in.i(); // polygon mode: the view keeps its own
    in.i(); // shading model: the view keeps its own
    vp.cullBackFaces = in.i() != 0;
    vp.perspective = in.i() != 0;
    vp.fieldOfView = in.f();
    vp.orthoHalfWidth = in.d();
    vp.nearPlane = in.d();
    vp.farPlane = in.d();
    vp.allFinite = in.allFinite;
    return vp;
}

bool ViewPoint::isUsable() const
{
    if (!allFinite) return false;
    // The negated comparisons reject nan as well as values at or below the bound.
    if (!(nearPlane > 0.0) || !(farPlane > nearPlane)) return false;
    if (perspective) return fieldOfView > 0.0f && fieldOfView < 180.0f;
    // The orthographic half width is distance / -3, so only a negative distance passes; for
    // example, a distance of -6 gives a half width of 2.
    return distance / -3.0 > 0.0;
}

QString viewPointFileFor(const QString &meshPath)
{
    const QString base = pathWithoutSuffix(meshPath);
    // The lower-case suffix is tried first and wins when both files exist.
    for (const char *suffix : {".vwp", ".VWP"}) {
        const QString path = base + QLatin1String(suffix);
        if (QFileInfo(path).isFile()) return path;
    }
    return QString();
}
