#pragma once

// The volume the map targets load against, taken from the start of the
// input: a byte each for the three dimensions (1 to 16 voxels), then the
// offsets along x, y and z and the framing cube as 16-bit little-endian
// values, as a .vmr file stores them (FuzzVolumeBytes in all). The rest of
// the input is the map file. The voxels hold a pattern with a few of byte
// 255. The seeds in corpus/vmp and corpus/vmpv6 begin with such a volume
// (tools/makefuzzseeds.cpp writes them).
#include "docvmr.h"
#include "largeblock.h"
#include "lxstcore.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <memory>

constexpr size_t FuzzVolumeBytes = 3 + 4 * 2;
constexpr int FuzzVolumeMaxEdge = 16;

// The volume of the input's first FuzzVolumeBytes bytes, which are taken
// off the input; null when the input is shorter.
inline std::unique_ptr<DocVMR> takeFuzzVolume(const uint8_t *&data, size_t &size)
{
    static LXSTCore *core = new LXSTCore;
    if (size < FuzzVolumeBytes) return nullptr;
    const auto i16 = [data](int at) { return qint16(quint16(data[at] | data[at + 1] << 8)); };
    auto volume = std::make_unique<DocVMR>(core);
    volume->dimX = 1 + data[0] % FuzzVolumeMaxEdge;
    volume->dimY = 1 + data[1] % FuzzVolumeMaxEdge;
    volume->dimZ = 1 + data[2] % FuzzVolumeMaxEdge;
    volume->offsetX = i16(3), volume->offsetY = i16(5), volume->offsetZ = i16(7);
    volume->framingCubeDim = i16(9);
    data += FuzzVolumeBytes;
    size -= FuzzVolumeBytes;
    const int n = volume->dimX * volume->dimY * volume->dimZ;
    volume->voxels = LargeBlock::allocateArray<unsigned char>(size_t(n));
    for (int i = 0; i < n; ++i)
        volume->voxels[i] = i % 97 == 0 ? 255 : static_cast<unsigned char>(i * 7);
    return volume;
}

inline qint64 voxelCount(const DocVMR &volume)
{
    return qint64(volume.dimX) * volume.dimY * volume.dimZ;
}

inline QByteArray voxelsOf(const DocVMR &volume)
{
    return QByteArray(reinterpret_cast<const char *>(volume.voxels), voxelCount(volume));
}

// Cluster checks from a few seeds with every flag combination; each must
// give every voxel byte back. The set's buffer capacities start small, so
// that the buffers grow.
template <typename Map> void checkClusters(const DocVMR &volume, Map &map)
{
    const QByteArray before = voxelsOf(volume);
    map.mapSet->stackCapacity = qMin(map.mapSet->stackCapacity, 16);
    map.mapSet->visitedCapacity = qMin(map.mapSet->visitedCapacity, 32);
    const qint32 dx = volume.dimX, dy = volume.dimY, dz = volume.dimZ;
    const qint32 seeds[4][3] = {{dx / 2, dy / 2, dz / 2},
                                {0, 0, 0},
                                {dx - 1, dy - 1, dz - 1},
                                {qMin(1, dx - 1), qMax(dy - 2, 0), qMin(3, dz - 1)}};
    map.clusterCheck = true;
    for (const auto &s : seeds) {
        for (int flags = 0; flags < 4; ++flags)
            map.checkClusterSize(s[0], s[1], s[2], flags & 1, flags & 2);
    }
    if (voxelsOf(volume) != before) std::abort();
}
