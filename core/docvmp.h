#pragma once

#include <QList>
#include <QString>
#include <QVector>

class DocVMR;
class QIODevice;
class VMPMap;

// A set of volume maps over one box of a volume: the maps of an older-format
// .vmp file (formats 1 to 4), or the maps of a newer-format file resampled
// onto the volume's voxels for display. The volume view always draws from
// this set. Owned by its DocVMR (displayMaps), which deletes it.
//
// The box runs from xStart to xEnd, yStart to yEnd and zStart to zEnd, both
// ends included; the value of volume voxel (x, y, z) inside it lies at
// (z - zStart) * ex * ey + (y - yStart) * ex + (x - xStart) of every map's
// values, with ex and ey the box's first two extents. Every map holds exactly
// valueCount() values.
class DocVMP
{
public:
    explicit DocVMP(DocVMR *owner);
    ~DocVMP();
    DocVMP(const DocVMP &) = delete;
    DocVMP &operator=(const DocVMP &) = delete;

    // Deletes every map and empties maps and selectedMaps; selectedCount stays.
    void clearMaps();
    // Reads a .vmp file of formats 1 to 4: 1 on success, 2 when the file is
    // of the newer format, 0 when it cannot be read for this volume. Every
    // field before the values is read once before any map is made, so that
    // a refused file makes none.
    int load(const QString &path);
    // The same over an open device positioned at the start of the file.
    int read(QIODevice *device, const QString &path);

    // Values per map: the box's three extents multiplied; 0 for an empty box.
    qint64 valueCount() const;
    // Index of volume voxel (x, y, z) in a map's values, or -1 outside the box.
    qint64 valueIndex(qint32 x, qint32 y, qint32 z) const;

    DocVMR *volume;
    QString fileName = QStringLiteral("untitled.vmp");
    QList<VMPMap *> maps;
    qint32 xStart = 4096;
    qint32 xEnd = 0;
    qint32 yStart = 4096;
    qint32 yEnd = 0;
    qint32 zStart = 4096;
    qint32 zEnd = 0;
    qint32 resolution = 1;
    // The volume dimensions recorded in the file.
    qint32 volumeDimX = 256;
    qint32 volumeDimY = 256;
    qint32 volumeDimZ = 256;
    qint32 selectedCount = 0;
    QVector<qint32> selectedMaps; // indices into maps
    // Entries of a map's cluster buffers when they are first allocated; they
    // only grow (see VMPMap).
    qint32 stackCapacity = 100000;
    qint32 visitedCapacity = 200000;
};
