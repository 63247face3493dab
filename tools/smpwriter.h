#pragma once

#include <QByteArray>
#include <QVector>

struct SrfContent;

// One map of a .smp file, for the writer below. Fields that a version does
// not carry are left out of the file.
struct SmpMapContent
{
    qint32 mapType = 1;                          // version 3 and up
    qint32 lagCount = 0, minLag = 0, maxLag = 0; // version 3 and up, type 3
    qint32 showLagValues = 0;                    // version 3 and up, type 3
    qint32 clusterSize = 50;
    quint8 clusterCheck = 1; // version 2 and up
    float lowerThreshold = 4.0f, upperThreshold = 8.0f;
    qint32 showAboveUpper = 1; // version 4
    qint32 df1 = 0, df2 = 0, auxiliaryCount = 0;
    quint8 positiveMin[3] = {0, 0, 100}, positiveMax[3] = {0, 0, 255};        // version 2 and up
    quint8 negativeMin[3] = {100, 100, 50}, negativeMax[3] = {200, 200, 100}; // version 4
    quint8 useOwnColors = 0;                                                  // version 2 and up
    float opacity = 1.0f;                                                     // version 2 and up
    QByteArray name;
    // Written up to the file's vertex count, zeros after the values given.
    QVector<float> values;
};

// What a .smp file holds. mapCount, when not -1, is written in place of the
// number of maps (for damaged-file tests).
struct SmpContent
{
    qint16 version = 4;
    qint32 vertexCount = 0;
    qint16 mapCount = -1;
    qint16 headerMapType = 1, headerLagCount = 0; // version 2 and below
    QByteArray meshFileName;
    QVector<SmpMapContent> maps;
};

QByteArray writeSmp(const SmpContent &smp);

// Three maps for a brain surface written by syntheticBrainMesh: a smooth
// positive blob (t values up to 12), a negative one, and a lag map (type 3:
// lag * 1000 + correlation) over a band of the surface.
SmpContent sampleSurfaceMaps(const SrfContent &mesh);
