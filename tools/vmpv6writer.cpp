/*
 * Writes newer-format .vmp files and builds sample ones. extent and valueCount turn the
 * seven-value box into a voxel count per map, and writeVmpV6 uses that count for maps with no
 * values. The file runs in a fixed order: header, every map's header, then all time courses,
 * parameter names and parameter values, and last each map's voxel data; the version decides which
 * fields appear. The sample builders lay a cube box around the volume's centre and fill it with
 * blobMapValues.
 */
#include "vmpv6writer.h"

#include "bytewriter.h"
#include "vmpwriter.h"

#include <algorithm>

qint64 VmpV6Content::extent(int axis) const
{
    // Ends are exclusive and the span is divided by the resolution, truncating: a box of 38 to 218
    // at resolution 3 gives 180 / 3 = 60. A non-positive resolution or span gives 0.
    const qint64 span = qint64(box[2 * axis + 1]) - box[2 * axis];
    return box[6] > 0 && span > 0 ? span / box[6] : 0;
}

qint64 VmpV6Content::valueCount() const
{
    qint64 n = 1;
    for (int axis = 0; axis < 3; ++axis) {
        // Returns -1 as soon as the product no longer fits in 64 bits.
        if (__builtin_mul_overflow(n, extent(axis), &n)) return -1;
    }
    return n;
}

QByteArray writeVmpV6(const VmpV6Content &vmp)
{
    ByteWriter out;
    const int v = vmp.version;
    auto putColor = [&out](const quint8 *c) {
        out.u8(c[0]);
        out.u8(c[1]);
        out.u8(c[2]);
    };
    auto putFloats = [&out](const QVector<float> &values, qint64 n) {
        for (qint64 i = 0; i < n; ++i)
            out.f32(i < values.size() ? values[i] : 0.0f);
    };

    if (vmp.withMagic) out.u32(0xa1b2c3d4);
    out.i16(qint16(v));
    if (v >= 3) out.i16(0);
    out.i32(qint32(vmp.maps.size()));
    out.i32(vmp.timePointCount);
    out.i32(vmp.parameterCount);
    if (v >= 4) {
        for (qint32 r : vmp.parameterRanges)
            out.i32(r);
    }
    for (qint32 b : vmp.box)
        out.i32(b);
    for (qint32 d : vmp.volumeDim)
        out.i32(d);
    for (const QByteArray &name : vmp.linkedFiles)
        out.cString(name);

    for (const VmpV6MapContent &m : vmp.maps) {
        if (v >= 3) {
            out.i32(m.mapType);
            out.f32(m.lowerThreshold);
            out.f32(m.upperThreshold);
        }
        out.cString(m.name);
        putColor(m.colors[0]);
        putColor(m.colors[1]);
        if (v >= 3) {
            putColor(m.colors[2]);
            putColor(m.colors[3]);
            out.u8(m.useOwnColors);
        }
        if (v >= 6) out.cString(m.furtherName);
        if (v >= 3) out.f32(m.opacity);
        // Versions below 5 end the map header after opacity.
        if (v < 5) continue;
        if (m.mapType == 3) {
            out.i32(m.lagCount);
            out.i32(m.minLag);
            out.i32(m.maxLag);
            out.i32(m.showLagValues);
        }
        out.i32(m.clusterSize);
        out.u8(m.clusterCheck);
        out.i32(m.showAboveUpper);
        out.i32(m.df1);
        out.i32(m.df2);
        out.u8(m.signMode);
        out.i32(m.auxiliaryCount);
        // Rows are whole triples: a table of 7 floats writes 2 rows and 6 floats, and the last
        // float is dropped.
        out.i32(qint32(m.fdrTable.size() / 3));
        putFloats(m.fdrTable, m.fdrTable.size() / 3 * 3);
        out.i32(m.fdrTrailingValue);
    }
    if (vmp.timePointCount > 0) {
        for (const VmpV6MapContent &m : vmp.maps)
            putFloats(m.timeCourse, vmp.timePointCount);
    }
    if (vmp.parameterCount > 0) {
        for (qint32 p = 0; p < vmp.parameterCount; ++p)
            out.cString(p < vmp.parameterNames.size() ? vmp.parameterNames[p] : QByteArray());
        for (const VmpV6MapContent &m : vmp.maps)
            putFloats(m.parameterValues, vmp.parameterCount);
    }
    const qint64 n = vmp.valueCount();
    for (const VmpV6MapContent &m : vmp.maps) {
        if (m.values.isEmpty())
            out.zeros(int(4 * qBound(qint64(0), n, qint64(1) << 28)));
        else
            putFloats(m.values, m.values.size());
    }
    return out.bytes();
}

VmpV6Content sampleHeadVmpV6(int dim)
{
    VmpV6Content vmp;
    vmp.version = 6;
    vmp.volumeDim[0] = vmp.volumeDim[1] = vmp.volumeDim[2] = dim;
    // A box of about 70 % of the volume's edge around its centre.
    const int r = 3;
    // With dim 256, lo is 38 and edge is (256 - 76) / 3 = 60, so the box runs from 38 to 218 and
    // holds 60 voxels per axis.
    const int lo = dim * 3 / 20, edge = (dim - 2 * lo) / r;
    const qint32 box[7] = {lo, lo + edge * r, lo, lo + edge * r, lo, lo + edge * r, r};
    std::copy(box, box + 7, vmp.box);
    vmp.linkedFiles[0] = "head_synthetic.vmr";
    const double origin[3] = {double(lo), double(lo), double(lo)};
    const char *names[3] = {"Visual network", "Motor network", "Default mode"};
    for (int m = 0; m < 3; ++m) {
        VmpV6MapContent map;
        map.name = names[m];
        map.lowerThreshold = 3.0f;
        map.upperThreshold = 8.0f;
        map.clusterSize = 4;
        // Voxel i on an axis samples volume coordinate lo + 3 * i.
        map.values = blobMapValues(edge, edge, edge, origin, r, sampleHeadBlobs(dim, m));
        vmp.maps.append(map);
    }
    return vmp;
}

VmpV6Content headVmpV6OnViewAxes(int dim)
{
    VmpV6Content vmp = sampleHeadVmpV6(dim);
    // The box is a cube about the volume's centre: the same on either axes.
    const int edge = int(vmp.extent(0));
    const double origin[3] = {double(vmp.box[0]), double(vmp.box[2]), double(vmp.box[4])};
    for (int m = 0; m < vmp.maps.size(); ++m)
        vmp.maps[m].values =
            blobMapValues(edge, edge, edge, origin, vmp.box[6], headBlobsOnViewAxes(dim, m));
    return vmp;
}
