#include "docsrf.h"

#include "bytecursor.h"
#include "docsmp.h"
#include "largeblock.h"
#include "lxmath.h"
#include "lxstcore.h"
#include "srfneighbors.h"
#include "vectorloops.h"

#include <QFile>

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// The second surface's name holds at most this many characters.
constexpr int MaxNameLength = 255;
// A ring count is kept in 16 bits.
constexpr qint32 MaxRingLength = 32767;

// The blocks of the mesh dropped last, kept mapped for the next mesh: the
// core reads each mesh into a new document and then drops the one before,
// so without them every load would take all its memory fresh from the
// system. Never destroyed, so that a mesh may go at any time.
LargeBlock::Spare &meshSpare()
{
    static LargeBlock::Spare *spare = new LargeBlock::Spare;
    return *spare;
}

// Allocates n elements of a size the file was checked to hold (a large block,
// freed with LargeBlock::release or kept by the spare). When even that memory
// cannot be had the process ends with exit code 1, as for every mesh array;
// an empty array is no allocation at all.
template <typename T> T *allocateOrExit(qint64 n)
{
    if (n <= 0) return nullptr;
    T *p = meshSpare().allocateArray<T>(size_t(n));
    if (!p) std::exit(1);
    return p;
}

// The two edges of every ring pair of vertex i, from the coordinates side by
// side (x, y, z of vertex v at 3v): e1 = p - pa, e2 = pa - pb.
inline void gatherEdges(const float *__restrict xyz, qint32 i, const qint32 *__restrict ring, int n,
                        float *__restrict e1x, float *__restrict e1y, float *__restrict e1z,
                        float *__restrict e2x, float *__restrict e2y, float *__restrict e2z)
{
    const float *p = xyz + 3 * qint64(i);
    const float px = p[0], py = p[1], pz = p[2];
    const float *f = xyz + 3 * qint64(ring[0]);
    const float firstX = f[0], firstY = f[1], firstZ = f[2];
    float ax = firstX, ay = firstY, az = firstZ;
    auto pair = [&](int k, float bx, float by, float bz) {
        e1x[k] = px - ax;
        e1y[k] = py - ay;
        e1z[k] = pz - az;
        e2x[k] = ax - bx;
        e2y[k] = ay - by;
        e2z[k] = az - bz;
        ax = bx, ay = by, az = bz;
    };
    for (int k = 0; k + 1 < n; ++k) {
        const float *b = xyz + 3 * qint64(ring[k + 1]);
        pair(k, b[0], b[1], b[2]);
    }
    pair(n - 1, firstX, firstY, firstZ); // the last neighbour with the first
}

bool indicesInRange(const qint32 *idx, size_t n, qint32 vertexCount)
{
    const VectorLoops::ValueRange range = VectorLoops::active().valueRange(idx, n);
    return range.lowest >= 0 && range.highest < vertexCount;
}

bool noneHidden(const VertexColorCode *codes, qint32 n)
{
    return VectorLoops::active().valueRange(codes, size_t(qMax(n, 0))).lowest >= 0;
}

} // namespace

DocSRF::DocSRF(LXSTCore *owner) : core(owner)
{
    for (int i = 0; i < 3; ++i) {
        convexColor[i] = core->defaultConvexColor[i];
        concaveColor[i] = core->defaultConcaveColor[i];
    }
    convexColor[3] = concaveColor[3] = 1.0f;
}

DocSRF::~DocSRF()
{
    // This mesh's blocks take the place of those kept from the mesh before,
    // so that the spare never holds more than one mesh.
    LargeBlock::Spare &spare = meshSpare();
    spare.releaseKept();
    for (void *block :
         {static_cast<void *>(vertexX), static_cast<void *>(vertexY), static_cast<void *>(vertexZ),
          static_cast<void *>(normalX), static_cast<void *>(normalY), static_cast<void *>(normalZ),
          static_cast<void *>(colorCodes), static_cast<void *>(triangles),
          static_cast<void *>(strips), static_cast<void *>(savedColorCodes)})
        spare.keep(block);
    delete neighbors;
    dropSecondVertexSet();
    delete surfaceMaps;
}

bool DocSRF::load(const QString &path)
{
    QFile file;
    if (!openFileForReading(file, path)) return false;
    return read(&file, path);
}

bool DocSRF::read(QIODevice *device, const QString &path)
{
    ByteCursor in(device);
    const bool byValue = core->byteOrderFlag;

    const float version = in.f32();
    meshType = in.i32();
    if (meshType >= 0) {
        // The counts and the centre, then the geometry: per vertex three
        // coordinates, three normal components, a colour code and a ring
        // count; per triangle three corners; the two colours from version 1
        // on. All of it must be in the file, and each count is checked
        // against it before anything is allocated for it; only what follows
        // the triangles may be missing.
        if (!in.fits(5, 4)) return false;
        const qint32 vCount = in.i32();
        const qint32 tCount = in.i32();
        centerX = in.f32();
        centerY = in.f32();
        centerZ = in.f32();
        if (vCount < 0 || tCount < 0) return false;
        const qint64 fixedBytes =
            qint64(vCount) * 32 + qint64(tCount) * 12 + (version >= 1.0f ? 32 : 0);
        if (fixedBytes > in.remaining()) return false;
        // The most the ring entries can take.
        const qint64 ringBytes = in.remaining() - fixedBytes;
        vertexCount = vCount;
        triangleCount = tCount;

        vertexX = allocateOrExit<float>(vCount);
        vertexY = allocateOrExit<float>(vCount);
        vertexZ = allocateOrExit<float>(vCount);
        normalX = allocateOrExit<float>(vCount);
        normalY = allocateOrExit<float>(vCount);
        normalZ = allocateOrExit<float>(vCount);
        colorCodes = allocateOrExit<VertexColorCode>(vCount);
        triangles = allocateOrExit<qint32>(qint64(tCount) * 3);
        neighbors = new (std::nothrow) SRFNeighbors(&meshSpare());
        if (!neighbors) std::exit(1);
        try {
            neighbors->counts.resize(size_t(vCount));
            // A closed mesh has about six neighbours a vertex; never more
            // than the bytes left can hold.
            neighbors->lists.start(size_t(vCount),
                                   size_t(qMin<qint64>(ringBytes / 4, qint64(vCount) * 7)),
                                   size_t(ringBytes / 4));
        } catch (const std::bad_alloc &) {
            std::exit(1);
        }
        // What this mesh could reuse of the one dropped last it has taken;
        // the rest goes now, so that no third mesh's memory is held while
        // this one loads.
        meshSpare().releaseKept();

        for (float *a : {vertexX, vertexY, vertexZ, normalX, normalY, normalZ})
            readArray32(in, a, vCount, byValue);
        if (version >= 1.0f) {
            // Channels of 0..1; what the file holds beyond (or not a
            // number) is limited to that, for the decoder and the view alike.
            for (float &c : convexColor)
                c = lx::clampUnit(in.f32());
            for (float &c : concaveColor)
                c = lx::clampUnit(in.f32());
        }
        readArray32(in, colorCodes, vCount, byValue);

        try {
            // The ring counts still to come and the triangles must stay in
            // the file after each ring.
            qint64 due = qint64(vCount) * 4 + qint64(tCount) * 12;
            for (qint32 i = 0; i < vCount; ++i) {
                const qint32 n = in.i32();
                due -= 4;
                if (n <= 0) { // count 0, empty ring
                    neighbors->lists.appendRing(0);
                    continue;
                }
                if (n > MaxRingLength || qint64(n) * 4 > in.remaining() - due) return false;
                qint32 *ring = neighbors->lists.appendRing(size_t(n));
                // Most rings lie whole in the cursor's window.
                const char *bytes = byValue ? nullptr : in.take(qint64(n) * 4);
                if (bytes)
                    std::memcpy(ring, bytes, size_t(n) * 4);
                else
                    readArray32(in, ring, n, byValue);
                neighbors->counts[size_t(i)] = qint16(n);
            }
            neighbors->lists.finish(size_t(vCount));
        } catch (const std::bad_alloc &) {
            std::exit(1);
        }
        if (!indicesInRange(neighbors->lists.values(), neighbors->lists.valueCount(), vCount))
            return false;

        // The normals need only the vertices, the codes and the rings; they
        // are computed before the triangles are read, so that the triangle
        // block (a closed mesh has about two triangles a vertex) is the room
        // they work in.
        allVerticesVisible = noneHidden(colorCodes, vCount);
        computeVertexNormals(tCount >= vCount ? reinterpret_cast<float *>(triangles) : nullptr);

        readArray32(in, triangles, qint64(tCount) * 3, byValue);
        if (!indicesInRange(triangles, size_t(tCount) * 3, vCount)) return false;

        if (version >= 3.0f) {
            const qint32 length = in.i32();
            if (length >= 1) {
                if (!in.fits(length, 4)) return false;
                strips = allocateOrExit<qint32>(length);
                readArray32(in, strips, length, byValue);
                // Negative elements end strips.
                if (VectorLoops::active().valueRange(strips, size_t(length)).highest >= vCount)
                    return false;
                stripLength = length;
                hasStrips = true;
            }
        }

        if (version >= 4.0f) {
            QString name = QString::fromLatin1(in.cString(MaxNameLength));
            core->convertPathSeparators(name);
            if (!name.isEmpty()) hasSecondVertexSet = !loadSecondVertexSet(name).isEmpty();
        }
    }
    fileName = path;
    return true;
}

void DocSRF::dropSecondVertexSet()
{
    LargeBlock::release(secondVertexX);
    LargeBlock::release(secondVertexY);
    LargeBlock::release(secondVertexZ);
    secondVertexX = secondVertexY = secondVertexZ = nullptr;
    hasSecondVertexSet = false;
}

QString DocSRF::loadSecondVertexSet(const QString &name)
{
    QFile file;
    if (!openFileForReading(file, name)) return QString();
    ByteCursor in(&file);
    in.f32(); // version
    if (in.i32() != meshType) return QString();
    const qint32 vCount = in.i32();
    in.i32(); // triangle count
    if (vCount != vertexCount) return QString();
    for (int i = 0; i < 3; ++i)
        in.f32(); // centre, not kept
    // Its X, Y and Z arrays must all be in the file.
    if (!in.fits(vCount, 12)) return QString();
    dropSecondVertexSet();
    const bool byValue = core->byteOrderFlag;
    secondVertexX = allocateOrExit<float>(vCount);
    secondVertexY = allocateOrExit<float>(vCount);
    secondVertexZ = allocateOrExit<float>(vCount);
    readArray32(in, secondVertexX, vCount, byValue);
    readArray32(in, secondVertexY, vCount, byValue);
    readArray32(in, secondVertexZ, vCount, byValue);
    hasSecondVertexSet = true;
    return name;
}

void DocSRF::getVertexColorRGB(VertexColorCode code, int &red, int &green, int &blue) const
{
    if (code >= VertexColor::PackedBase) {
        red = (code >> 16) & 0xff;
        green = (code >> 8) & 0xff;
        blue = code & 0xff;
        return;
    }
    const float *c = code == VertexColor::Convex ? convexColor : concaveColor;
    // Channels of 0..1 times 255, truncated; a channel set outside 0..1 is
    // limited to 0..255.
    red = lx::tableIndex(c[0], 255);
    green = lx::tableIndex(c[1], 255);
    blue = lx::tableIndex(c[2], 255);
}

void DocSRF::saveVertexColors()
{
    if (!savedColorCodes) savedColorCodes = allocateOrExit<VertexColorCode>(qMax(vertexCount, 1));
    if (vertexCount > 0)
        std::memcpy(savedColorCodes, colorCodes, size_t(vertexCount) * sizeof(VertexColorCode));
}

void DocSRF::restoreVertexColors()
{
    if (savedColorCodes && vertexCount > 0)
        std::memcpy(colorCodes, savedColorCodes, size_t(vertexCount) * sizeof(VertexColorCode));
    allVerticesVisible = noneHidden(colorCodes, vertexCount);
}

void DocSRF::restoreOrSaveVertexColors()
{
    if (savedColorCodes)
        restoreVertexColors();
    else
        saveVertexColors();
}

float DocSRF::meanNumberOfNeighbors() const
{
    // Summed as integers: the same as a sum in double, which stays exact far
    // beyond any count a file can hold, but not one addition after another.
    qint64 sum = 0;
    if (neighbors) {
        const qint16 *counts = neighbors->counts.data();
        for (qint32 i = 0; i < vertexCount; ++i)
            sum += counts[i];
    }
    return float(double(sum) / double(vertexCount));
}

float DocSRF::edgeStatistics(int &edgeCount, float &minLength, float &maxLength) const
{
    if (meshType < 0) return 0.0f;
    qint64 count = 0;
    double sum = 0.0, minimum = 1000.0, maximum = 0.0;
    // Edge vectors are gathered in chunks so that the square roots run side by
    // side; the lengths are then taken in edge order.
    constexpr int Chunk = 1024;
    double dx[Chunk] = {}, dy[Chunk] = {}, dz[Chunk] = {}, length[Chunk] = {};
    int m = 0;
    const VectorLoops &loops = VectorLoops::active();
    auto flush = [&]() {
        loops.edgeLengths(dx, dy, dz, length, m);
        for (int e = 0; e < m; ++e) {
            sum += length[e];
            minimum = length[e] < minimum ? length[e] : minimum;
            maximum = length[e] > maximum ? length[e] : maximum;
        }
        count += m;
        m = 0;
    };
    // Without hidden vertices only the ring's order decides which entries are
    // edges counted here; rings that fit the chunk need no test per entry.
    const bool anyHidden = !noneHidden(colorCodes, vertexCount);
    auto gather = [&](qint32 i, const qint32 *ring, int n, bool check, auto keep) {
        const double x = vertexX[i], y = vertexY[i], z = vertexZ[i];
        for (int k = 0; k < n; ++k) {
            // Written in every case and kept only for an upper end, without
            // a branch on the ring's order.
            const qint32 j = ring[k];
            if (check && m == Chunk) flush();
            dx[m] = vertexX[j] - x;
            dy[m] = vertexY[j] - y;
            dz[m] = vertexZ[j] - z;
            m += keep(i, j);
        }
    };
    auto upper = [](qint32 i, qint32 j) { return int(j >= i); };
    auto visibleUpper = [this](qint32 i, qint32 j) {
        return int(j >= i) & int(colorCodes[j] >= 0);
    };
    for (qint32 i = 0; i < vertexCount; ++i) {
        if (colorCodes[i] < 0) continue;
        const int n = neighbors->counts[size_t(i)];
        const qint32 *ring = neighbors->lists[size_t(i)].data();
        if (n > Chunk - m) flush();
        const bool check = n > Chunk;
        if (anyHidden)
            gather(i, ring, n, check, visibleUpper);
        else
            gather(i, ring, n, check, upper);
    }
    flush();
    edgeCount = int(count);
    minLength = float(minimum);
    maxLength = float(maximum);
    return float(sum / double(count));
}

void DocSRF::normalizeVector(float *v)
{
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f) length = 1.0f;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

void DocSRF::triangleNormal(const float *p, const float *p1, const float *p2, float *normal)
{
    const float a[3] = {p[0] - p1[0], p[1] - p1[1], p[2] - p1[2]};
    const float b[3] = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
    normal[0] = a[1] * b[2] - a[2] * b[1];
    normal[1] = a[2] * b[0] - a[0] * b[2];
    normal[2] = a[0] * b[1] - a[1] * b[0];
    normalizeVector(normal);
}

void DocSRF::computeVertexNormals()
{
    computeVertexNormals(nullptr);
}

void DocSRF::computeVertexNormals(float *coordinates)
{
    if (meshType < 0 || !neighbors) return;
    // The rings' corners are gathered from the coordinates side by side: one
    // cache line a corner rather than three. Without room given, they go into
    // a block of their own, which is then left to the spare.
    float *own = nullptr;
    if (!coordinates) coordinates = own = allocateOrExit<float>(3 * qint64(vertexCount));
    for (qint32 v = 0; v < vertexCount; ++v) {
        coordinates[3 * qint64(v)] = vertexX[v];
        coordinates[3 * qint64(v) + 1] = vertexY[v];
        coordinates[3 * qint64(v) + 2] = vertexZ[v];
    }
    // A vertex's code changes only while the vertex itself is handled (to
    // -10000), so the triangle normals of a run of vertices can be computed
    // ahead, side by side, and summed afterwards in ring order with the codes
    // as they are by then; the result is the same as one vertex at a time.
    // While no vertex is hidden, every pair of every ring counts and the codes
    // need not be looked up.
    const VectorLoops &loops = VectorLoops::active();
    const qint16 *counts = neighbors->counts.data();
    const SRFRingTable &lists = neighbors->lists;
    // The ring entries of vertices first..last-1: at least as many as their
    // pairs.
    auto entries = [&](qint32 first, qint32 last) {
        const qint32 *end =
            last < vertexCount ? lists[size_t(last)].data() : lists.values() + lists.valueCount();
        return size_t(end - lists[size_t(first)].data());
    };
    bool noneHiddenYet = noneHidden(colorCodes, vertexCount);
    std::vector<float> buffer, runSum;
    std::vector<qint32> runIndex;
    qint32 first = 0;
    while (first < vertexCount) {
        // A run of up to 1024 vertices with at most 16384 ring entries (or
        // one vertex).
        qint32 last = qMin(vertexCount - first, 1024) + first;
        while (last - first > 1 && entries(first, last) > 16384)
            last = first + (last - first) / 2;
        const size_t m = entries(first, last);
        if (buffer.size() < 9 * m) buffer.resize(9 * m);
        float *e1x = buffer.data(), *e1y = e1x + m, *e1z = e1y + m;
        float *e2x = e1z + m, *e2y = e2x + m, *e2z = e2y + m;
        float *tx = e2z + m, *ty = tx + m, *tz = ty + m;
        size_t q = 0;
        for (qint32 i = first; i < last; ++i) {
            const int n = counts[i];
            if (colorCodes[i] < 0 || n <= 0) continue;
            gatherEdges(coordinates, i, lists[size_t(i)].data(), n, e1x + q, e1y + q, e1z + q,
                        e2x + q, e2y + q, e2z + q);
            q += size_t(n);
        }
        loops.triangleNormals(e1x, e1y, e1z, e2x, e2y, e2z, tx, ty, tz, q);
        // Sums in ring order with the codes as they are by then; the vertex
        // normals of the run are then divided and normalised side by side.
        // While no vertex is hidden every vertex of the run is kept, and its
        // sums go straight into its normal.
        const size_t stride = size_t(last - first);
        const bool wholeRun = noneHiddenYet;
        if (runIndex.size() < stride) runIndex.resize(stride), runSum.resize(4 * stride);
        float *sumX = wholeRun ? normalX + first : runSum.data();
        float *sumY = wholeRun ? normalY + first : runSum.data() + stride;
        float *sumZ = wholeRun ? normalZ + first : runSum.data() + 2 * stride;
        float *pairCount = runSum.data() + 3 * stride;
        size_t r = 0;
        q = 0;
        for (qint32 i = first; i < last; ++i) {
            const int n = counts[i];
            if (colorCodes[i] < 0) continue;
            float sum[3] = {0.0f, 0.0f, 0.0f};
            int pairs = 0;
            if (noneHiddenYet) {
                for (int k = 0; k < n; ++k, ++q) {
                    sum[0] += tx[q];
                    sum[1] += ty[q];
                    sum[2] += tz[q];
                }
                pairs = qMax(n, 0);
            } else {
                const qint32 *ring = lists[size_t(i)].data();
                for (int k = 0; k < n; ++k, ++q) {
                    const qint32 a = ring[k];
                    const qint32 b = ring[k + 1 < n ? k + 1 : 0];
                    if (colorCodes[a] < 0 || colorCodes[b] < 0) continue;
                    sum[0] += tx[q];
                    sum[1] += ty[q];
                    sum[2] += tz[q];
                    ++pairs;
                }
            }
            // No pair: the normal is (0, 0, 0), which the division leaves so.
            if (pairs == 0) {
                colorCodes[i] = VertexColor::NoUsableNeighbors;
                noneHiddenYet = false;
            }
            runIndex[r] = i;
            sumX[r] = sum[0];
            sumY[r] = sum[1];
            sumZ[r] = sum[2];
            pairCount[r] = float(pairs > 0 ? pairs : 1);
            ++r;
        }
        loops.meanNormals(sumX, sumY, sumZ, pairCount, r);
        if (!wholeRun) {
            for (size_t v = 0; v < r; ++v) {
                normalX[runIndex[v]] = sumX[v];
                normalY[runIndex[v]] = sumY[v];
                normalZ[runIndex[v]] = sumZ[v];
            }
        }
        first = last;
    }
    meshSpare().keep(own);
}
