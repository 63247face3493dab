#pragma once

// Sample files of several sizes for the benchmarks with a size axis: written
// on first use into one temporary folder that lives as long as the program,
// so nothing large is kept and a size that no chosen benchmark needs is
// never made.
#include "srfwriter.h"
#include "vmrwriter.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cmath>

namespace benchfiles {

inline QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The synthetic head of dim^3 voxels; empty when it cannot be written.
inline QString volume(int dim)
{
    static QHash<int, QString> made;
    if (!made.contains(dim)) {
        const QString path = folder().filePath(QStringLiteral("head%1.vmr").arg(dim));
        made[dim] = writeFileBytes(path, writeVmr(syntheticHeadVolume(dim))) ? path : QString();
    }
    return made[dim];
}

// A synthetic brain surface of about `vertices` vertices (bands of 5 vertices
// around for every 4 along), with normals, rings, strips and codes; empty
// when it cannot be written.
inline QString mesh(int vertices)
{
    static QHash<int, QString> made;
    if (!made.contains(vertices)) {
        const int around = qMax(3, int(std::lround(std::sqrt(vertices * 1.25))));
        const int bands = qMax(3, around * 4 / 5);
        const QString path = folder().filePath(QStringLiteral("brain%1.srf").arg(vertices));
        made[vertices] =
            writeFileBytes(path, writeSrf(syntheticBrainMesh(bands, around))) ? path : QString();
    }
    return made[vertices];
}

} // namespace benchfiles
