#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class DocVMR;
class QIODevice;
class VMPv6Map;

// The maps of a newer-format .vmp file, on a grid of `resolution` volume
// voxels per map voxel, with their time courses and component parameters.
// The volume view never draws from it: the selected maps are resampled into
// the volume's display set (DocVMR::prepareDisplayMaps). Owned by its DocVMR
// (v6Maps), which deletes it.
//
// The box is in volume voxels (the volume's offsets already subtracted);
// xEnd, yEnd and zEnd lie just outside the maps. Map voxel (i, j, k) covers
// the volume voxels from (xStart + i * resolution, yStart + j * resolution,
// zStart + k * resolution) on, and its value lies at k * ex * ey + j * ex + i
// with ex = (xEnd - xStart) / resolution and ey, ez likewise. Every map holds
// exactly valueCount() values.
class DocVMPv6
{
public:
    explicit DocVMPv6(DocVMR *owner);
    ~DocVMPv6();
    DocVMPv6(const DocVMPv6 &) = delete;
    DocVMPv6 &operator=(const DocVMPv6 &) = delete;

    // Creates the maps of the current box on an empty set: named "Component
    // n", coloured by their index, with zero values, time courses and
    // parameter values, and parameters named "Param n". A negative count
    // counts as 0.
    void createMaps(qint32 mapCount, qint32 timePointCount, qint32 parameterCount);
    // Deletes every map and empties maps, parameterNames and selectedMaps;
    // selectedCount stays.
    void clearMaps();
    // Reads a newer-format file: 1 on success, 2 when it is an older-format
    // .vmp file (for DocVMP), 0 when it cannot be read for this volume. Every
    // count is checked against the bytes the file must hold for it before
    // anything it implies is allocated: all of every map's fields and a
    // name of at least its NUL per parameter, and at least half of the
    // values (time courses, parameter values and map values), those missing
    // at the end reading as 0.
    int load(const QString &path);
    // The same over an open device positioned at the start of the file;
    // path gives the suffix that decides whether the magic number is needed.
    int read(QIODevice *device, const QString &path);

    // Map voxels per axis and per map; 0 for an empty box or a resolution
    // below 1.
    qint64 extentX() const;
    qint64 extentY() const;
    qint64 extentZ() const;
    qint64 valueCount() const;
    // Whether the box is one of this volume's: a resolution of 1 or more and
    // on every axis an end at or after its start, with a span (end - start,
    // the map voxels' extent in volume voxels) at most the volume's framing
    // cube (or its dimension, when that is larger). A box may lie partly or
    // wholly outside the volume; its display maps cover only the part inside
    // (DocVMR::prepareDisplayMaps).
    bool boxFits() const;

    DocVMR *volume;
    QString fileName = QStringLiteral("untitled.vmp");
    QList<VMPv6Map *> maps;
    qint32 xStart = 4096;
    qint32 xEnd = 0;
    qint32 yStart = 4096;
    qint32 yEnd = 0;
    qint32 zStart = 4096;
    qint32 zEnd = 0;
    qint32 resolution = 3;
    qint32 selectedCount = 0;
    QVector<qint32> selectedMaps; // indices into maps
    qint32 version = 1;
    qint32 mapCount = 0;
    qint32 timePointCount = 0;
    qint32 parameterCount = 0;
    QStringList parameterNames;
    QString linkedFileNames[3];               // carried
    qint32 parameterRanges[4] = {0, 0, 0, 0}; // carried

private:
    // createMaps, with the parameters named "Param n" only when asked: the
    // reader names them from the file.
    void createMaps(qint32 mapCount, qint32 timePointCount, qint32 parameterCount,
                    bool nameParameters);
};
