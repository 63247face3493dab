/*
 * Builds an in-memory volume for tests and turns its voxels, integers and map settings into byte
 * arrays or number lists that test tables can compare. setUpVolume must run before voxelBytes,
 * which reads dimX*dimY*dimZ bytes from the block setUpVolume allocated.
 */
#pragma once

// A volume made in memory for the volume-map tests: the map readers need
// only its dimensions, offsets and voxel bytes.

#include "docvmr.h"
#include "largeblock.h"
#include "statmapsettings.h"

#include <QByteArray>
#include <QList>

#include <cstring>

inline void setUpVolume(DocVMR &volume, int dimX, int dimY, int dimZ, unsigned char fill = 100)
{
    // Releases the block of any earlier call first, so a volume set up twice keeps one block.
    LargeBlock::release(volume.voxels);
    // Widens to size_t before multiplying, so 512^3 gives 134,217,728 without int overflow.
    const size_t n = size_t(dimX) * dimY * dimZ;
    volume.voxels = LargeBlock::allocateArray<unsigned char>(n);
    std::memset(volume.voxels, fill, n);
    volume.dimX = dimX;
    volume.dimY = dimY;
    volume.dimZ = dimZ;
}

inline QByteArray voxelBytes(const DocVMR &volume)
{
    return QByteArray(reinterpret_cast<const char *>(volume.voxels),
                      qsizetype(volume.dimX) * volume.dimY * volume.dimZ);
}

inline QByteArray le32(qint32 v)
{
    // Copies the value's four bytes in host byte order.
    return QByteArray(reinterpret_cast<const char *>(&v), 4);
}

inline QByteArray le16(qint16 v)
{
    return QByteArray(reinterpret_cast<const char *>(&v), 2);
}

inline double packedColor(const MapColor &c)
{
    // Packs the colour as 0xRRGGBB, for example (255, 75, 0) gives 16,730,880.
    return double((c.red << 16) | (c.green << 8) | c.blue);
}

// The settings the reader tables compare, in this order; colours packed as
// 0xRRGGBB.
using Fields = QList<double>;

// Twenty entries, one number per colour; change the order only together with the tables that
// compare it.
inline Fields fieldsOf(const StatMapSettings &m)
{
    return {double(m.mapType),
            double(m.lagCount),
            double(m.minLag),
            double(m.maxLag),
            double(m.showLagValues),
            double(m.clusterSize),
            double(m.clusterCheck),
            m.lowerThreshold,
            m.upperThreshold,
            double(m.showAboveUpper),
            double(m.df1),
            double(m.df2),
            double(m.signMode),
            double(m.auxiliaryCount),
            packedColor(m.positiveMinColor),
            packedColor(m.positiveMaxColor),
            packedColor(m.negativeMinColor),
            packedColor(m.negativeMaxColor),
            double(m.useOwnColors),
            m.opacity};
}
