#pragma once

// A point or direction in 3-D, in single precision. Copied by value.
class C3dVector
{
public:
    // (1, 1, 1), not the origin.
    C3dVector() = default;
    C3dVector(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}
    C3dVector(const C3dVector &) = default;
    C3dVector &operator=(const C3dVector &) = default;
    virtual ~C3dVector();

    float x = 1.0f;
    float y = 1.0f;
    float z = 1.0f;
};
