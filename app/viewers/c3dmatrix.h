#pragma once

#include "c3dvector.h"

// A 4 x 4 matrix in single precision, row-major: m[4 * r + c] is row r,
// column c. Points are column vectors, so row r of the matrix gives
// coordinate r of a transformed point. Every product element is summed in
// double precision and stored as a float.
class C3dMatrix
{
public:
    // The identity.
    C3dMatrix();
    // Sixteen values in row order: the first four are row 0, and so on.
    C3dMatrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
              float m13, float m20, float m21, float m22, float m23, float m30, float m31,
              float m32, float m33);
    C3dMatrix(const C3dMatrix &) = default;
    C3dMatrix &operator=(const C3dMatrix &) = default;
    virtual ~C3dMatrix();

    // Replaces this matrix by this * Rx(ax) * Ry(ay) * Rz(az), the angles in
    // degrees: applied to a point, the new factor turns it about z first,
    // then y, then x, all about the fixed axes. The angles 0, 90, -90, 270 and
    // 180 give exact sines and cosines; every other angle (-180 and 360
    // included) goes through sin and cos. Successive calls compose.
    C3dMatrix &rotate(float ax, float ay, float az);

    float m[16];
};

// The full product A * B.
C3dMatrix operator*(const C3dMatrix &a, const C3dMatrix &b);
// The affine transform of a point: rows 0 to 2 with the translation column;
// row 3 is ignored and there is no division by w.
C3dVector operator*(const C3dMatrix &matrix, const C3dVector &v);
