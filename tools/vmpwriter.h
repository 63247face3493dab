#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>

// One map of a .vmp file of formats 1 to 4. Fields a version does not carry
// are not written.
struct VmpMapContent
{
    qint32 mapType = 1; // version 3 and up
    // Version 3 and up, maps of type 3 only.
    qint32 lagCount = 0, minLag = 0, maxLag = 0, showLagValues = 0;
    qint32 clusterSize = 50;
    quint8 clusterCheck = 0; // version 2 and up
    float lowerThreshold = 4.0f, upperThreshold = 8.0f;
    qint32 showAboveUpper = 1; // version 3 and up
    qint32 df1 = 0, df2 = 0;
    qint32 signMode = 3;       // version 4
    qint32 auxiliaryCount = 0; // version 2 and up
    // Positive minimum and maximum (version 2 and up), negative minimum and
    // maximum (version 3 and up), red, green, blue.
    quint8 colors[4][3] = {{0, 0, 100}, {0, 0, 255}, {100, 100, 50}, {200, 200, 100}};
    quint8 useOwnColors = 0; // version 2 and up
    float opacity = 1.0f;    // version 2 and up
    QByteArray name = "Map";
    QVector<float> values; // written as given; when empty, zeros of the box (at most 1 GiB)
};

// What a .vmp file of formats 1 to 4 holds. "int" fields are written with
// 16 bits in versions 0 and 1, with 32 bits from version 2 on.
struct VmpContent
{
    int version = 4;
    qint32 headerMapType = 1; // versions 0 to 2
    qint32 headerLagCount = 0;
    QList<VmpMapContent> maps;
    qint32 volumeDim[3] = {256, 256, 256};
    // xStart, xEnd, yStart, yEnd, zStart, zEnd (ends included), resolution.
    qint32 box[7] = {0, 0, 0, 0, 0, 0, 1};

    // Values per map; -1 when the box holds more than 64 bits can count.
    qint64 valueCount() const;
};

QByteArray writeVmp(const VmpContent &vmp);

// A smooth bump of a map: peak * exp(-d^2 / (2 radius^2)) at distance d from
// its centre, in volume voxels.
struct MapBlob
{
    double x, y, z, radius, peak;
};

// The blobs summed at the map voxels of an ex * ey * ez grid (x fastest) whose
// voxel (i, j, k) lies at origin + step * (i, j, k) in the volume.
QVector<float> blobMapValues(int ex, int ey, int ez, const double origin[3], double step,
                             const QList<MapBlob> &blobs);

// Blobs inside the brain of syntheticHeadVolume(dim): a few positive and
// negative ones, different for each variant (0, 1, 2, ...).
QList<MapBlob> sampleHeadBlobs(int dim, int variant);

// The blobs of sampleHeadBlobs at the same places of the head of
// headVolumeOnViewAxes(dim) (where the front-to-back axis is x, the
// top-down axis y and the side-to-side axis z).
QList<MapBlob> headBlobsOnViewAxes(int dim, int variant);

// Two statistical maps of the sample head of dim^3 voxels in a version 4
// file, over a box around the brain.
VmpContent sampleHeadVmp(int dim);

// sampleHeadVmp with its maps on headVolumeOnViewAxes(dim).
VmpContent headVmpOnViewAxes(int dim);
