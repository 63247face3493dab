#include "vmpmap.h"

#include "docvmp.h"
#include "docvmr.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// One step of the fill adds at most six entries to either buffer.
constexpr qint32 Headroom = 7;

// Allocates a buffer of `capacity` entries of `width` int32 values, at least
// enough for the first step.
bool allocateBuffer(qint32 *&block, qint32 &capacity, qint32 setCapacity, int width)
{
    const qint32 entries = qMax(setCapacity, Headroom);
    block = static_cast<qint32 *>(std::malloc(size_t(entries) * size_t(width) * sizeof(qint32)));
    if (!block) return false;
    capacity = entries;
    return true;
}

// Grows a buffer holding `used` entries when fewer than seven entries are
// free: it doubles, so that a check over a large cluster reallocates a few
// times rather than once per thousand voxels, but never beyond `mostEntries`,
// what one check can ever hold. The set's capacity follows the largest
// buffer.
bool makeRoom(qint32 *&block, qint32 &capacity, qint64 used, int width, qint64 mostEntries,
              qint32 &setCapacity)
{
    if (used <= qint64(capacity) - Headroom) return true;
    const qint64 grown = qMin<qint64>(qMin(2 * qint64(capacity), mostEntries), INT_MAX);
    if (grown < used + Headroom) return false;
    void *p = std::realloc(block, size_t(grown) * size_t(width) * sizeof(qint32));
    if (!p) return false;
    block = static_cast<qint32 *>(p);
    capacity = qint32(grown);
    setCapacity = qMax(setCapacity, capacity);
    return true;
}

} // namespace

VMPMap::JoinRule::JoinRule(const VMPMap &map)
    : m_values(map.values), m_xStart(map.mapSet->xStart), m_xEnd(map.mapSet->xEnd),
      m_yStart(map.mapSet->yStart), m_yEnd(map.mapSet->yEnd), m_zStart(map.mapSet->zStart),
      m_zEnd(map.mapSet->zEnd), m_ex(qint64(m_xEnd) - m_xStart + 1),
      m_exy(m_ex * (qint64(m_yEnd) - m_yStart + 1)), m_lagMap(map.mapType == 3),
      m_positive(map.signMode == 1 || map.signMode == 3),
      m_negative((map.signMode == 2 || map.signMode == 3) && map.lowerThreshold > 0.0f),
      m_lower(map.lowerThreshold)
{
}

VMPMap::VMPMap(DocVMP *owner) : mapSet(owner)
{
    clusterCheck = false;
}

VMPMap::~VMPMap()
{
    std::free(values);
    std::free(clusterStack);
    std::free(visitedVoxels);
}

bool VMPMap::checkClusterSize(qint32 x, qint32 y, qint32 z, bool collectAll, bool restrictToBox)
{
    if (!clusterCheck) return true;
    const DocVMR *volume = mapSet->volume;
    unsigned char *voxels = volume ? volume->voxels : nullptr;
    if (!voxels) return false;
    const qint32 dimX = volume->dimX;
    const qint32 dimY = volume->dimY;
    const qint32 dimZ = volume->dimZ;
    if (x < 0 || x >= dimX || y < 0 || y >= dimY || z < 0 || z >= dimZ) return false;

    if (!clusterStack &&
        !allocateBuffer(clusterStack, clusterStackCapacity, mapSet->stackCapacity, 3))
        return false;
    if (!visitedVoxels &&
        !allocateBuffer(visitedVoxels, visitedVoxelsCapacity, mapSet->visitedCapacity, 4))
        return false;

    // Neighbours lie at 1..dim - 1 (never at 0), with restrictToBox also
    // within 5 voxels of the seed.
    qint32 loX = 1, hiX = dimX - 1, loY = 1, hiY = dimY - 1, loZ = 1, hiZ = dimZ - 1;
    if (restrictToBox) {
        loX = qMax(x - 5, 1), hiX = qMin(x + 5, dimX - 1);
        loY = qMax(y - 5, 1), hiY = qMin(y + 5, dimY - 1);
        loZ = qMax(z - 5, 1), hiZ = qMin(z + 5, dimZ - 1);
    }
    const qint64 strideY = dimX;
    const qint64 strideZ = qint64(dimX) * dimY;
    // Each voxel within the bounds joins at most once, after the seed.
    const qint64 mostEntries =
        qint64(qMax(hiX - loX + 1, 0)) * qMax(hiY - loY + 1, 0) * qMax(hiZ - loZ + 1, 0) + 1 +
        Headroom;

    const JoinRule rule(*this);

    qint64 stackSize = 0;
    qint64 visited = 0;
    auto mark = [&](qint32 vx, qint32 vy, qint32 vz, qint64 index) {
        qint32 *s = clusterStack + 3 * stackSize++;
        s[0] = vx, s[1] = vy, s[2] = vz;
        qint32 *w = visitedVoxels + 4 * visited++;
        w[0] = vx, w[1] = vy, w[2] = vz, w[3] = voxels[index];
        voxels[index] = 255;
    };
    auto consider = [&](qint32 vx, qint32 vy, qint32 vz, qint64 index) {
        if (voxels[index] != 255 && rule.joins(vx, vy, vz)) mark(vx, vy, vz, index);
    };

    mark(x, y, z, x + strideY * y + strideZ * z);
    bool ok = true;
    while (stackSize > 0) {
        if (!makeRoom(clusterStack, clusterStackCapacity, stackSize, 3, mostEntries,
                      mapSet->stackCapacity) ||
            !makeRoom(visitedVoxels, visitedVoxelsCapacity, visited, 4, mostEntries,
                      mapSet->visitedCapacity)) {
            ok = false;
            break;
        }
        if (!collectAll && !restrictToBox && visited >= clusterSize) break;
        const qint32 *top = clusterStack + 3 * --stackSize;
        const qint32 cx = top[0], cy = top[1], cz = top[2];
        const qint64 index = cx + strideY * cy + strideZ * cz;
        if (cx - 1 >= loX) consider(cx - 1, cy, cz, index - 1);
        if (cx + 1 <= hiX) consider(cx + 1, cy, cz, index + 1);
        if (cy - 1 >= loY) consider(cx, cy - 1, cz, index - strideY);
        if (cy + 1 <= hiY) consider(cx, cy + 1, cz, index + strideY);
        if (cz - 1 >= loZ) consider(cx, cy, cz - 1, index - strideZ);
        if (cz + 1 <= hiZ) consider(cx, cy, cz + 1, index + strideZ);
    }

    for (qint64 i = visited - 1; i >= 0; --i) {
        const qint32 *w = visitedVoxels + 4 * i;
        voxels[w[0] + strideY * w[1] + strideZ * w[2]] = static_cast<unsigned char>(w[3]);
    }
    if (!ok) return false;
    return collectAll || visited >= clusterSize;
}
