#pragma once

#include <QString>

class QIODevice;

// What a mesh view-point file (.vwp) sets: the mesh's rotation and position,
// the two lights, face culling and the projection. The file is text: 29
// numbers separated by white space, optionally preceded by a word beginning
// with "F" and one unused number.
//
// Values are read in order as a text stream reads numbers: a value missing at
// the end of the file, or a token that is not a number, reads as 0, and the
// stream stays at that token so every later value reads as 0 too. Anything
// after the 29th value is ignored. A value that is not finite (nan, inf)
// reads as 0, and the view point is marked as not all finite.
//
// A view whose projection would be degenerate is not applied at all (see
// isUsable()): one file of zeros or words would otherwise leave the view
// blank for every later mesh.
struct ViewPoint
{
    // The projection it sets can show something, and every value read was
    // finite: in perspective a field of view in (0, 180) degrees; in both
    // projections a near plane above 0 and a far plane beyond it; in
    // orthographic projection a half width above 0, which follows from the
    // distance (distance / -3).
    bool isUsable() const;

    double rotationX = 0.0;
    double rotationY = 0.0;
    double rotationZ = 0.0;
    double translationX = 0.0;
    double translationY = 0.0;
    double distance = 0.0;
    bool light0On = false;
    float light0Position[3] = {0.0f, 0.0f, 0.0f};
    float light0Diffuse[3] = {0.0f, 0.0f, 0.0f};
    bool light1On = false;
    float light1Position[3] = {0.0f, 0.0f, 0.0f};
    float light1Diffuse[3] = {0.0f, 0.0f, 0.0f};
    bool cullBackFaces = false;
    bool perspective = false;
    float fieldOfView = 0.0f;
    double orthoHalfWidth = 0.0;
    double nearPlane = 0.0;
    double farPlane = 0.0;
    bool allFinite = true;
};

// Reads a view point from an open device. At most maxViewPointFileSize bytes
// are looked at (a view point is a few hundred bytes; a larger file is read
// as if it ended there).
ViewPoint readViewPoint(QIODevice *device);
constexpr qint64 maxViewPointFileSize = 1 << 20;

// The view-point file beside a mesh: the mesh path without its suffix plus
// ".vwp", else plus ".VWP"; an empty string when neither exists.
QString viewPointFileFor(const QString &meshPath);
