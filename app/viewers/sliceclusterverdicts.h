#pragma once

#include <QtGlobal>

#include <vector>

class DocVMR;
class VMPMap;

// The cluster check's verdicts for the voxels of the three planes through
// the cross, remembered while one picture is built, so that the volume view
// need not grow a cluster for every coloured voxel of its three tiles.
//
// The answers are exactly those of VMPMap::checkClusterSize(x, y, z, false,
// false). The check grows a cluster from its seed over the voxels that join:
// the map value passes the join rule (VMPMap::JoinRule), every coordinate is
// 1 or more, and the anatomical byte is not 255. When the seed joins itself,
// what it counts is the connected set of joining voxels around it, the same
// set for every joining voxel connected to it; voxels connected within one
// plane are connected in the volume, so one check answers for every joining
// voxel that a flood through that plane reaches from the seed. A seed that
// does not join (on a plane at coordinate 0, on a byte of 255, a negative
// value with a threshold of 0 or less) is checked, and remembered, alone.
//
// Remembered verdicts hold only while the volume, the map and its settings
// stay as they were: reset() before every picture.
class SliceClusterVerdicts
{
public:
    // Forgets every verdict. The planes are those of a volume of the given
    // size through the cross.
    void reset(int dimX, int dimY, int dimZ, int crossX, int crossY, int crossZ);

    // What map.checkClusterSize(x, y, z, false, false) answers for the
    // voxel (x, y, z) of the map's volume.
    bool verdict(VMPMap &map, int x, int y, int z);

private:
    // Per plane cell: 0 not known yet, else one of these.
    enum : quint8
    {
        Unknown = 0,
        Small = 1,
        LargeEnough = 2
    };

    // Marks the joining voxels of the plane reached from (x, y, z).
    void floodPlane(VMPMap &map, const DocVMR &volume, int plane, int x, int y, int z, quint8 mark);

    int m_dim[3] = {0, 0, 0};
    int m_cross[3] = {-1, -1, -1};
    // Sagittal (z = crossZ, x + dimX * y), coronal (x = crossX, y + dimY *
    // z) and transversal (y = crossY, x + dimX * z).
    std::vector<quint8> m_planes[3];
    bool m_planeReady[3] = {false, false, false};
    std::vector<qint32> m_stack;
};
