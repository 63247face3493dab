/*
 * Writes older-format .vmp files and the blob-based sample maps that the newer writer also uses.
 * writeVmp emits the header, every map's header, then the volume size and box, then each map's
 * values. putInt switches between 16- and 32-bit integers by version, while some fields stay
 * 32-bit. blobMapValues sums Gaussian blobs over a grid, sampleHeadBlobs places them for a head
 * volume, headBlobsOnViewAxes reorders their axes, and the two builders wrap the results in a
 * file.
 */
#include "vmpwriter.h"

#include "bytewriter.h"

#include <algorithm>
#include <cmath>

qint64 VmpContent::valueCount() const
{
    qint64 n = 1;
    for (int axis = 0; axis < 3; ++axis) {
        // Ends are inclusive here and resolution is not applied: a box of 64 to 191 gives 128
        // voxels, and an end below its start gives 0.
        const qint64 extent = qMax<qint64>(0, qint64(box[2 * axis + 1]) - box[2 * axis] + 1);
        if (__builtin_mul_overflow(n, extent, &n)) return -1;
    }
    return n;
}

QByteArray writeVmp(const VmpContent &vmp)
{
    ByteWriter out;
    const int v = vmp.version;
    auto putInt = [&out, v](qint32 value) {
        // Version 1 and below write these fields as 16 bits, keeping only the low half of larger
        // values.
        if (v <= 1)
            out.i16(qint16(value));
        else
            out.i32(value);
    };
    auto putColor = [&out](const quint8 *c) {
        out.u8(c[0]);
        out.u8(c[1]);
        out.u8(c[2]);
    };

    out.i16(qint16(v));
    putInt(qint32(vmp.maps.size()));
    if (v <= 2) {
        putInt(vmp.headerMapType);
        putInt(vmp.headerLagCount);
    }
    for (const VmpMapContent &m : vmp.maps) {
        if (v >= 3) {
            out.i32(m.mapType);
            if (m.mapType == 3) {
                out.i32(m.lagCount);
                out.i32(m.minLag);
                out.i32(m.maxLag);
                out.i32(m.showLagValues);
            }
        }
        putInt(m.clusterSize);
        if (v >= 2) out.u8(m.clusterCheck);
        out.f32(m.lowerThreshold);
        out.f32(m.upperThreshold);
        if (v >= 3) out.i32(m.showAboveUpper);
        putInt(m.df1);
        putInt(m.df2);
        // Only version 4 itself carries the sign mode.
        if (v == 4) out.i32(m.signMode);
        if (v >= 2) {
            out.i32(m.auxiliaryCount);
            putColor(m.colors[0]);
            putColor(m.colors[1]);
        }
        if (v >= 3) {
            putColor(m.colors[2]);
            putColor(m.colors[3]);
        }
        if (v >= 2) {
            out.u8(m.useOwnColors);
            out.f32(m.opacity);
        }
        out.cString(m.name);
    }
    // The volume size and box come after all map headers and before any values.
    for (qint32 d : vmp.volumeDim)
        putInt(d);
    for (qint32 b : vmp.box)
        putInt(b);
    const qint64 n = vmp.valueCount();
    for (const VmpMapContent &m : vmp.maps) {
        if (m.values.isEmpty()) {
            out.zeros(int(4 * qBound(qint64(0), n, qint64(1) << 28)));
            continue;
        }
        // Values are written as given, with no padding or cutting to the box's count.
        for (float value : m.values)
            out.f32(value);
    }
    return out.bytes();
}

QVector<float> blobMapValues(int ex, int ey, int ez, const double origin[3], double step,
                             const QList<MapBlob> &blobs)
{
    // x runs fastest, then y, then z.
    QVector<float> values(qsizetype(ex) * ey * ez);
    float *v = values.data();
    for (int k = 0; k < ez; ++k) {
        const double z = origin[2] + step * k;
        for (int j = 0; j < ey; ++j) {
            const double y = origin[1] + step * j;
            for (int i = 0; i < ex; ++i) {
                const double x = origin[0] + step * i;
                double sum = 0;
                for (const MapBlob &b : blobs) {
                    const double d2 =
                        (x - b.x) * (x - b.x) + (y - b.y) * (y - b.y) + (z - b.z) * (z - b.z);
                    const double r2 = 2 * b.radius * b.radius;
                    // r2 is 2 * radius^2, so radius acts as the Gaussian's standard deviation.
                    // Blobs farther than 3 * sqrt(2) radii, where the factor is below exp(-9), add
                    // nothing.
                    if (d2 < 9 * r2) sum += b.peak * std::exp(-d2 / r2);
                }
                *v++ = float(sum);
            }
        }
    }
    return values;
}

QList<MapBlob> sampleHeadBlobs(int dim, int variant)
{
    const double c = (dim - 1) / 2.0;
    // Offsets are set for a 256-voxel edge and scaled by s: dim 128 gives s = 0.5, so 30 * s is 15
    // voxels.
    const double s = dim / 256.0;
    // A negative variant leaves a negative remainder and lands in the default case.
    switch (variant % 3) {
    case 0: // both sides of the back, and a negative one in front
        return {{c - 30 * s, c + 55 * s, c + 5 * s, 7 * s, 9.0},
                {c + 30 * s, c + 55 * s, c + 5 * s, 6 * s, 7.5},
                {c, c - 50 * s, c + 20 * s, 8 * s, -6.5}};
    case 1: // one side of the top, negative on the other
        return {{c - 40 * s, c, c + 45 * s, 8 * s, 10.0},
                {c + 40 * s, c, c + 45 * s, 7 * s, -8.0},
                {c, c + 20 * s, c - 20 * s, 5 * s, 5.5}};
    default:
        return {{c - 20 * s, c - 20 * s, c, 9 * s, 6.0},
                {c + 25 * s, c + 30 * s, c - 10 * s, 6 * s, -7.0}};
    }
}

QList<MapBlob> headBlobsOnViewAxes(int dim, int variant)
{
    // sampleHeadBlobs places them with x across, y front to back and z
    // bottom up.
    QList<MapBlob> blobs = sampleHeadBlobs(dim, variant);
    for (MapBlob &b : blobs)
        b = {b.y, (dim - 1) - b.z, b.x, b.radius, b.peak};
    return blobs;
}

VmpContent sampleHeadVmp(int dim)
{
    VmpContent vmp;
    vmp.version = 4;
    vmp.volumeDim[0] = vmp.volumeDim[1] = vmp.volumeDim[2] = dim;
    // A box of half the volume's edge around its centre.
    const int lo = dim / 4, hi = dim - dim / 4 - 1, edge = hi - lo + 1;
    const qint32 box[7] = {lo, hi, lo, hi, lo, hi, 1};
    std::copy(box, box + 7, vmp.box);
    const double origin[3] = {double(lo), double(lo), double(lo)};
    const char *names[2] = {"Faces > Houses", "Left hand > Right hand"};
    for (int m = 0; m < 2; ++m) {
        VmpMapContent map;
        map.name = names[m];
        map.df1 = 212;
        map.clusterSize = 25;
        // A step of 1 puts voxel i at volume coordinate lo + i.
        map.values = blobMapValues(edge, edge, edge, origin, 1.0, sampleHeadBlobs(dim, m));
        vmp.maps.append(map);
    }
    return vmp;
}

VmpContent headVmpOnViewAxes(int dim)
{
    VmpContent vmp = sampleHeadVmp(dim);
    // The box is a cube about the volume's centre: the same on either axes.
    const int edge = vmp.box[1] - vmp.box[0] + 1;
    const double origin[3] = {double(vmp.box[0]), double(vmp.box[2]), double(vmp.box[4])};
    for (int m = 0; m < vmp.maps.size(); ++m)
        vmp.maps[m].values =
            blobMapValues(edge, edge, edge, origin, 1.0, headBlobsOnViewAxes(dim, m));
    return vmp;
}
