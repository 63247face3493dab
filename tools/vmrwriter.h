#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

// What a .vmr file holds, for the writer below. Every optional block can be
// left out, so that tests can write each header form and each way a file may
// end.
struct VmrContent
{
    struct Transformation
    {
        QByteArray name;
        qint32 type = 1;
        QByteArray sourceFile;
        QVector<float> values;
    };

    int version = 4;          // 1 to 4 (5 to 10 are written too, for tests)
    bool leadingZero = false; // version 1: the header form with 0 and an unused value
    qint16 dimX = 0, dimY = 0, dimZ = 0;
    QByteArray voxels; // written as given, even when shorter
    qint16 offsetX = 0, offsetY = 0, offsetZ = 0, framingCubeDim = 256; // version 3, 4
    bool withPositionBlock = true;                                      // version 2 and up
    qint32 positionInts[4] = {1, 2, 3, 4};
    float positionFloats[16] = {};
    bool withTransformations = true;
    QList<Transformation> transformations;
    quint8 leftRightConvention = 1;
    quint8 referenceSpace = 2; // version 4
    bool withVoxelSize = true;
    float voxelSize[3] = {1.0f, 1.0f, 1.0f};
    quint8 voxelSizeFlag = 0;
    quint8 talairachSpace = 0;
    bool withTrailingIntegers = true;
    qint32 trailingIntegers[3] = {0, 0, 0};
};

QByteArray writeVmr(const VmrContent &vmr);

// A synthetic head of dim^3 voxels: a skull shell around a brain with folds,
// darker ventricles and a little noise; version 4, voxel size 1 mm.
VmrContent syntheticHeadVolume(int dim);

// The sample folder's head of dim^3 voxels on the axes the volume view
// shows: x runs from the front of the head to the back, y from the top down
// and z across, from one side to the other. The sagittal tile then shows
// the head from the side, longer front to back, and the coronal and
// transversal tiles show its two ventricles side by side, each longer front
// to back. Version 4, voxel size 1 mm.
VmrContent headVolumeOnViewAxes(int dim);

bool writeFileBytes(const QString &path, const QByteArray &bytes);
