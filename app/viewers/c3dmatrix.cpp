/*
 * Builds and multiplies 4 x 4 transforms. rotate() turns three angles in degrees into sines and
 * cosines, exact for a few angles, and builds the x, y and z rotation matrices. It then multiplies
 * their product onto the right of the matrix. Both products sum in double precision and store
 * floats.
 */
#include "c3dmatrix.h"

#include <cmath>

namespace {

// Sine and cosine of an angle in degrees. The degree factor is the 14-digit
// constant, not pi / 180, and five angles are exact.
void sineCosine(float degrees, float &s, float &c)
{
    // Every angle first goes through sin and cos. The exact cases then overwrite the result. At 90
    // degrees, for example, cos would give about 6e-17 instead of 0. The float comparisons match
    // only those exact values, so -180 and 360 keep the rounded results.
    const double radians = double(degrees) * 0.01745329251994;
    s = float(std::sin(radians));
    c = float(std::cos(radians));
    if (degrees == 0.0f) {
        s = 0.0f;
        c = 1.0f;
    } else if (degrees == 90.0f) {
        s = 1.0f;
        c = 0.0f;
    } else if (degrees == -90.0f || degrees == 270.0f) {
        s = -1.0f;
        c = 0.0f;
    } else if (degrees == 180.0f) {
        s = 0.0f;
        c = -1.0f;
    }
}

} // namespace

// Row-major identity: the ones are elements 0, 5, 10 and 15.
C3dMatrix::C3dMatrix()
    : m{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
        0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}
{
}

C3dMatrix::C3dMatrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
                     float m13, float m20, float m21, float m22, float m23, float m30, float m31,
                     float m32, float m33)
    : m{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33}
{
}

C3dMatrix::~C3dMatrix() = default;

C3dMatrix &C3dMatrix::rotate(float ax, float ay, float az)
{
    float sx, cx, sy, cy, sz, cz;
    sineCosine(ax, sx, cx);
    sineCosine(ay, sy, cy);
    sineCosine(az, sz, cz);
    // Each rotation leaves its own axis's row and column as in the identity. Its cosines sit on
    // the other two diagonal places.
    const C3dMatrix rx(1, 0, 0, 0, 0, cx, -sx, 0, 0, sx, cx, 0, 0, 0, 0, 1);
    const C3dMatrix ry(cy, 0, sy, 0, 0, 1, 0, 0, -sy, 0, cy, 0, 0, 0, 0, 1);
    const C3dMatrix rz(cz, -sz, 0, 0, sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    *this = *this * ((rx * ry) * rz);
    return *this;
}

C3dMatrix operator*(const C3dMatrix &a, const C3dMatrix &b)
{
    C3dMatrix product;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += double(a.m[4 * r + k]) * double(b.m[4 * k + c]);
            product.m[4 * r + c] = float(sum);
        }
    }
    return product;
}

C3dVector operator*(const C3dMatrix &matrix, const C3dVector &v)
{
    const float *m = matrix.m;
    auto row = [&](int r) {
        // The fourth column is added as if the point had w = 1. This is how a translation in m[3],
        // m[7] and m[11] moves a point.
        return float(double(m[4 * r]) * v.x + double(m[4 * r + 1]) * v.y +
                     double(m[4 * r + 2]) * v.z + double(m[4 * r + 3]));
    };
    return C3dVector(row(0), row(1), row(2));
}
