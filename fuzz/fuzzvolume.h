#pragma once

// The volume the map targets load against: 16^3 voxels at offsets (2, 3, 4)
// in a framing cube of 32, with a few voxels of byte 255. The seeds in
// corpus/vmp and corpus/vmpv6 are written for it.
#include "docvmr.h"
#include "largeblock.h"
#include "lxstcore.h"

#include <QByteArray>

#include <cstdlib>

constexpr int FuzzVolumeEdge = 16;

inline DocVMR *fuzzVolume()
{
    static LXSTCore *core = new LXSTCore;
    auto *volume = new DocVMR(core);
    const int n = FuzzVolumeEdge * FuzzVolumeEdge * FuzzVolumeEdge;
    volume->dimX = volume->dimY = volume->dimZ = FuzzVolumeEdge;
    volume->offsetX = 2, volume->offsetY = 3, volume->offsetZ = 4;
    volume->framingCubeDim = 32;
    volume->voxels = LargeBlock::allocateArray<unsigned char>(n);
    for (int i = 0; i < n; ++i)
        volume->voxels[i] = i % 97 == 0 ? 255 : static_cast<unsigned char>(i * 7);
    return volume;
}

inline QByteArray voxelsOf(const DocVMR &volume)
{
    return QByteArray(reinterpret_cast<const char *>(volume.voxels),
                      FuzzVolumeEdge * FuzzVolumeEdge * FuzzVolumeEdge);
}

// Cluster checks from a few seeds with every flag combination; each must
// give every voxel byte back. The set's buffer capacities start small, so
// that the buffers grow.
template <typename Map> void checkClusters(const DocVMR &volume, Map &map)
{
    static const QByteArray before = voxelsOf(volume);
    map.mapSet->stackCapacity = qMin(map.mapSet->stackCapacity, 16);
    map.mapSet->visitedCapacity = qMin(map.mapSet->visitedCapacity, 32);
    const int seeds[4][3] = {{8, 8, 8}, {0, 0, 0}, {15, 15, 15}, {1, 14, 3}};
    map.clusterCheck = true;
    for (const auto &s : seeds) {
        for (int flags = 0; flags < 4; ++flags)
            map.checkClusterSize(s[0], s[1], s[2], flags & 1, flags & 2);
    }
    if (voxelsOf(volume) != before) std::abort();
}
