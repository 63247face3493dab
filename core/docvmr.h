#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class DocVMP;
class DocVMPv6;
class LXSTCore;
class QIODevice;
class VMPMap;

// One anatomical volume (.vmr): one byte per voxel with its dimensions,
// offsets, voxel size, Talairach flag, spatial transformations and its two
// volume-map sets. Created by the core, filled once by load() and owned by
// the core from then on; the viewers read its fields directly.
//
// The voxel (x, y, z) is voxels[x + dimX * (y + dimY * z)]: x fastest, then y,
// then z. After a successful load voxels holds exactly dimX * dimY * dimZ
// bytes (each dimension at least 1, the product at most INT_MAX), and the
// transformation lists hold transformationCount entries each.
class DocVMR
{
public:
    // The position block of version 2 and later files, carried as read.
    struct PositionBlock
    {
        qint32 leadingInts[2] = {0, 0};
        float floats[12] = {};
        qint32 middleInts[2] = {0, 0};
        float trailingFloats[4] = {};
    };

    explicit DocVMR(LXSTCore *owner);
    ~DocVMR();
    DocVMR(const DocVMR &) = delete;
    DocVMR &operator=(const DocVMR &) = delete;

    // Reads a .vmr file. False when it cannot be opened, its version is 5 to
    // 10, a dimension is 0 or less, or a size or count in it is more than the
    // file could hold; the document is then not used again.
    bool load(const QString &path);
    // The same over an open device positioned at the start of the volume;
    // path names the file for filePath, fileName and folder.
    bool read(QIODevice *device, const QString &path);

    // Volume maps (docvmr_maps.cpp). The loaders return 0 when the file is
    // missing or cannot be read for this volume, 1 on success and 2 for a
    // file of the other generation. Only a successful load changes the
    // sets: on 0 or 2 both stay as they were, selection included.
    //
    // Reads an older-format .vmp file into a new displayMaps and drops
    // v6Maps.
    int loadVMP(const QString &path);
    // Reads a newer-format file into a new v6Maps and drops displayMaps,
    // which prepareDisplayMaps builds from it.
    int loadVMPv6(const QString &path);
    // Rebuilds displayMaps from the selected maps of v6Maps, resampled onto
    // the volume's voxels (interpolate 0: nearest, otherwise trilinear), each
    // with its map's settings; selected entries that name no map are left
    // out. Nothing without v6Maps, and no displayMaps when nothing is
    // selected or the maps' box lies wholly outside the volume.
    void prepareDisplayMaps(int interpolate);
    // Appends to displayMaps one map of the values of a v6Maps map,
    // resampled onto the volume voxels of the box: the display box is
    // v6Maps' box (ends included) clipped to the volume, so that a display
    // map never holds more than one value per volume voxel, whatever
    // framing cube the volume claims; the voxels on the box's end planes
    // stay 0. A displayMaps is made with that box when there is none.
    // Returns the new map, or null without v6Maps, for a box wholly outside
    // the volume, or when displayMaps has another box.
    VMPMap *resampleMapToDisplay(const float *values, int interpolate, const QString &name,
                                 qint32 mapType);

    LXSTCore *core;
    qint32 dimX = 0;
    qint32 dimY = 0;
    qint32 dimZ = 0;
    unsigned char *voxels = nullptr; // from LargeBlock::allocate, freed with release
    QString filePath;
    QString fileName;
    QString folder; // ends in "/"
    qint32 offsetX = 0;
    qint32 offsetY = 0;
    qint32 offsetZ = 0;
    qint32 framingCubeDim = 256;
    float centerX = 0.0f;
    float centerY = 0.0f;
    float centerZ = 0.0f;
    PositionBlock positionBlock;
    qint32 transformationCount = 0;
    QStringList transformationNames;
    QStringList transformationSourceFiles;
    QVector<qint32> transformationTypes;
    QVector<qint32> transformationValueCounts;
    QVector<qint32> transformationValueStarts;
    QVector<float> transformationValues;
    qint32 leftRightConvention = 0;
    qint32 referenceSpace = 0; // 3: Talairach space
    float voxelSizeX = -1.0f;  // -1: the file gives none
    float voxelSizeY = -1.0f;
    float voxelSizeZ = -1.0f;
    bool voxelSizeFlag = false;
    bool talairachSpace = false;
    qint32 trailingIntegers[3] = {-1, -1, -1};
    DocVMPv6 *v6Maps = nullptr;
    DocVMP *displayMaps = nullptr;
};
