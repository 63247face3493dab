/*
 * Answers the cluster-size check for voxels on the three planes through the cross, remembering one
 * verdict per plane cell. reset() records the volume size and cross and marks every plane unready.
 * verdict() finds the voxel's plane and hands voxels off the planes, out of range, or of a
 * differently sized volume to the map's own check. On a plane it allocates the cells on first use,
 * returns a remembered verdict, or checks once and lets floodPlane() copy that answer to every
 * joining voxel it reaches. Call reset() before the verdicts of each picture.
 */
#include "sliceclusterverdicts.h"

#include "docvmp.h"
#include "docvmr.h"
#include "vmpmap.h"

#include <algorithm>

namespace {

// The two in-plane axes of each plane (0 x, 1 y, 2 z) and the fixed one.
constexpr int PlaneAxes[3][3] = {{0, 1, 2}, {1, 2, 0}, {0, 2, 1}};

} // namespace

void SliceClusterVerdicts::reset(int dimX, int dimY, int dimZ, int crossX, int crossY, int crossZ)
{
    m_dim[0] = qMax(dimX, 0);
    m_dim[1] = qMax(dimY, 0);
    m_dim[2] = qMax(dimZ, 0);
    m_cross[0] = crossX;
    m_cross[1] = crossY;
    m_cross[2] = crossZ;
    // Cleared when first asked for: a picture that is not drawn needs none.
    for (bool &ready : m_planeReady)
        ready = false;
}

bool SliceClusterVerdicts::verdict(VMPMap &map, int x, int y, int z)
{
    if (!map.clusterCheck) return true;
    const DocVMR *volume = map.mapSet ? map.mapSet->volume : nullptr;
    const int at[3] = {x, y, z};
    int plane = -1;
    // The first plane whose fixed axis matches the cross wins, so a voxel at the cross itself is
    // kept on the sagittal plane (p = 0, fixed axis z).
    for (int p : {0, 1, 2}) {
        if (at[PlaneAxes[p][2]] == m_cross[PlaneAxes[p][2]]) {
            plane = p;
            break;
        }
    }
    if (!volume || plane < 0 || x < 0 || y < 0 || z < 0 || x >= m_dim[0] || y >= m_dim[1] ||
        z >= m_dim[2] || volume->dimX != m_dim[0] || volume->dimY != m_dim[1] ||
        volume->dimZ != m_dim[2])
        return map.checkClusterSize(x, y, z, false, false);

    const int u = PlaneAxes[plane][0], v = PlaneAxes[plane][1];
    if (!m_planeReady[plane]) {
        m_planes[plane].assign(size_t(m_dim[u]) * size_t(m_dim[v]), Unknown);
        m_planeReady[plane] = true;
    }
    // Cell index is u + dim[u] * v; on the coronal plane (u = y, v = z) with dimY = 256, voxel y =
    // 3, z = 2 sits at 3 + 256 * 2 = 515.
    quint8 &known = m_planes[plane][size_t(at[u]) + size_t(m_dim[u]) * size_t(at[v])];
    if (known != Unknown) return known == LargeEnough;
    const bool answer = map.checkClusterSize(x, y, z, false, false);
    // Without its buffers the check could not run: nothing to pass on.
    if (!map.clusterStack || !map.visitedVoxels) return answer;
    const quint8 mark = answer ? LargeEnough : Small;
    const VMPMap::JoinRule rule(map);
    const qint64 index = x + qint64(m_dim[0]) * (y + qint64(m_dim[1]) * z);
    // A seed that fails these join conditions has only its own cell marked.
    if (x >= 1 && y >= 1 && z >= 1 && volume->voxels[index] != 255 && rule.joins(x, y, z))
        floodPlane(map, *volume, plane, x, y, z, mark);
    else
        known = mark;
    return answer;
}

void SliceClusterVerdicts::floodPlane(VMPMap &map, const DocVMR &volume, int plane, int x, int y,
                                      int z, quint8 mark)
{
    const VMPMap::JoinRule rule(map);
    const int u = PlaneAxes[plane][0], v = PlaneAxes[plane][1];
    const int du = m_dim[u], dv = m_dim[v];
    std::vector<quint8> &cells = m_planes[plane];
    const qint64 stride[3] = {1, m_dim[0], qint64(m_dim[0]) * m_dim[1]};
    int at[3] = {x, y, z};
    // The fixed coordinate never changes during the flood, so its offset is computed once.
    const qint64 fixedOffset = at[PlaneAxes[plane][2]] * stride[PlaneAxes[plane][2]];

    m_stack.clear();
    const qint32 start = at[u] + du * at[v];
    cells[size_t(start)] = mark;
    m_stack.push_back(start);
    while (!m_stack.empty()) {
        const qint32 cell = m_stack.back();
        m_stack.pop_back();
        // Splits the cell index back into its two in-plane coordinates.
        const int cu = cell % du, cv = cell / du;
        // In-plane face neighbours; coordinate 0 never joins.
        const int next[4][2] = {{cu - 1, cv}, {cu + 1, cv}, {cu, cv - 1}, {cu, cv + 1}};
        for (const auto &n : next) {
            if (n[0] < 1 || n[0] >= du || n[1] < 1 || n[1] >= dv) continue;
            const qint32 neighbour = n[0] + du * n[1];
            // A cell is marked before it is pushed, so each cell enters the stack at most once.
            if (cells[size_t(neighbour)] != Unknown) continue;
            at[u] = n[0];
            at[v] = n[1];
            const qint64 index = fixedOffset + n[0] * stride[u] + n[1] * stride[v];
            if (volume.voxels[index] == 255 || !rule.joins(at[0], at[1], at[2])) continue;
            cells[size_t(neighbour)] = mark;
            m_stack.push_back(neighbour);
        }
    }
}
