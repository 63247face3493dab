#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>

// One map of a newer-format .vmp file. Fields a version does not carry are
// not written.
struct VmpV6MapContent
{
    qint32 mapType = 1; // version 3 and up, with the two thresholds
    float lowerThreshold = 4.0f, upperThreshold = 8.0f;
    QByteArray name = "Component";
    // Positive minimum and maximum, negative minimum and maximum (version 3
    // and up), red, green, blue.
    quint8 colors[4][3] = {{0, 0, 100}, {0, 0, 255}, {100, 100, 50}, {200, 200, 100}};
    quint8 useOwnColors = 0; // version 3 and up
    QByteArray furtherName;  // version 6
    float opacity = 1.0f;    // version 3 and up
    // Version 5 and up; the lag fields only for maps of type 3.
    qint32 lagCount = 0, minLag = 0, maxLag = 0, showLagValues = 0;
    qint32 clusterSize = 50;
    quint8 clusterCheck = 0;
    qint32 showAboveUpper = 1;
    qint32 df1 = 0, df2 = 0;
    quint8 signMode = 3;
    qint32 auxiliaryCount = 0;
    QVector<float> fdrTable; // three values per row
    qint32 fdrTrailingValue = -1;
    // Written as timePointCount and parameterCount values (zeros where
    // these are short).
    QVector<float> timeCourse;
    QVector<float> parameterValues;
    QVector<float> values; // written as given; when empty, zeros of the box (at most 1 GiB)
};

// What a newer-format .vmp file holds.
struct VmpV6Content
{
    bool withMagic = true;
    int version = 6;
    qint32 timePointCount = 0;
    qint32 parameterCount = 0;
    qint32 parameterRanges[4] = {0, 0, 0, 0}; // version 4 and up
    // xStart, xEnd, yStart, yEnd, zStart, zEnd (the ends just outside the
    // maps), resolution; in the coordinates of the volume's framing cube.
    qint32 box[7] = {0, 0, 0, 0, 0, 0, 3};
    qint32 volumeDim[3] = {256, 256, 256};
    QByteArray linkedFiles[3];
    QList<QByteArray> parameterNames; // parameterCount of them (empty where short)
    QList<VmpV6MapContent> maps;

    // Map voxels per axis and per map (-1 when more than 64 bits can count).
    qint64 extent(int axis) const;
    qint64 valueCount() const;
};

QByteArray writeVmpV6(const VmpV6Content &vmp);

// Three components of the sample head of dim^3 voxels (offsets 0) at
// resolution 3 in a version 6 file, over a box around the brain.
VmpV6Content sampleHeadVmpV6(int dim);

// sampleHeadVmpV6 with its components on headVolumeOnViewAxes(dim).
VmpV6Content headVmpV6OnViewAxes(int dim);
