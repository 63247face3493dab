#pragma once

// A volume made in memory for the volume-map tests: the map readers need
// only its dimensions, offsets and voxel bytes.

#include "docvmr.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>

inline void setUpVolume(DocVMR &volume, int dimX, int dimY, int dimZ, unsigned char fill = 100)
{
    std::free(volume.voxels);
    const size_t n = size_t(dimX) * dimY * dimZ;
    volume.voxels = static_cast<unsigned char *>(std::malloc(n));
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
    return QByteArray(reinterpret_cast<const char *>(&v), 4);
}

inline QByteArray le16(qint16 v)
{
    return QByteArray(reinterpret_cast<const char *>(&v), 2);
}
