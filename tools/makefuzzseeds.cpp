// Writes the seed corpora of the fuzz targets: small valid files of every
// version and form, made by the project's own writers.
//
//   makefuzzseeds <fuzz/corpus folder>

#include "dicomwriter.h"
#include "fuzzmesh.h"
#include "smpwriter.h"
#include "srfwriter.h"
#include "vmpv6writer.h"
#include "vmpwriter.h"
#include "vmrwriter.h"

#include "viewerfuzzseeds.h"

#include <QDir>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <limits>

namespace {

// Old-header volumes need a first dimension of 11 or more, which is not a version.
VmrContent smallVolume(int version)
{
    // Version 1 gets 12 voxels a side so its first dimension clears the 11 that the old header
    // needs; every other version gets 8.
    VmrContent v = syntheticHeadVolume(version == 1 ? 12 : 8);
    v.version = version;
    return v;
}

// The volume the map targets load against, as their inputs begin with it
// (fuzz/fuzzvolume.h): a byte per dimension, then the offsets and the
// framing cube as 16-bit values.
QByteArray fuzzVolume(int dimX, int dimY, int dimZ, qint16 offsetX, qint16 offsetY, qint16 offsetZ,
                      qint16 framingCube)
{
    // The result is always 11 bytes: one byte for each of the three dimensions, then two bytes for
    // each of the four 16-bit values.
    QByteArray b;
    for (int dim : {dimX, dimY, dimZ})
        b.append(char(dim - 1));
    for (qint16 v : {offsetX, offsetY, offsetZ, framingCube}) {
        // The low byte comes first. Masking keeps just the two bytes of the value, so an offset of
        // -1 is written as 255, 255.
        b.append(char(v & 0xff));
        b.append(char((v >> 8) & 0xff));
    }
    return b;
}

// Most map seeds are for 16^3 voxels at offsets (2, 3, 4) in a framing cube
// of 32.
QByteArray onSmallVolume(const QByteArray &maps)
{
    // The map file follows the 11 volume bytes, so the target reads the volume first and then the
    // map.
    return fuzzVolume(16, 16, 16, 2, 3, 4, 32) + maps;
}

// Map files for that volume.
VmpContent smallVmp(int version)
{
    VmpContent v;
    v.version = version;
    // Only version 2 declares the lag map type 3 in its header; the other versions declare 1.
    v.headerMapType = version == 2 ? 3 : 1;
    v.headerLagCount = 4;
    v.volumeDim[0] = v.volumeDim[1] = v.volumeDim[2] = 16;
    // The box is counted inclusively, so 4..11, 5..12 and 3..10 each span eight voxels at
    // resolution 1. This matches the 8×8×8 values made below.
    const qint32 box[7] = {4, 11, 5, 12, 3, 10, 1};
    std::copy(box, box + 7, v.box);
    // The origin equals the three box starts (x 4, y 5, z 3), so the blob positions line up with
    // the box.
    const double origin[3] = {4, 5, 3};
    for (int m = 0; m < 2; ++m) {
        VmpMapContent map;
        // Map 0 is type 1 with threshold 2.0, and map 1 is type 3 with threshold 0.3, so both
        // kinds are seeded.
        map.mapType = m == 1 ? 3 : 1;
        map.lagCount = 5, map.maxLag = 4;
        map.clusterSize = 6;
        map.clusterCheck = 1;
        map.lowerThreshold = m == 1 ? 0.3f : 2.0f;
        map.signMode = 3;
        map.name = "map " + QByteArray::number(m);
        map.values =
            blobMapValues(8, 8, 8, origin, 1.0, {{7, 8, 6, 1.5, 6.0}, {9, 10, 8, 1.0, -5.0}});
        v.maps.append(map);
    }
    return v;
}

VmpV6Content smallVmpV6(int version)
{
    VmpV6Content v;
    v.version = version;
    // Only versions 5 and up carry the magic. The seeds for versions 3 and 2 are therefore named
    // .map further down.
    v.withMagic = version >= 5;
    v.timePointCount = 3;
    v.parameterCount = 2;
    // Two names for parameterCount 2. Each map below also has two parameterValues and three
    // timeCourse entries, one for each of the three time points.
    v.parameterNames = {"Onset", "Width"};
    v.linkedFiles[0] = "run.vtc";
    // In framing-cube coordinates; less the offsets 2..14, 2..14 and 2..11.
    const qint32 box[7] = {4, 16, 5, 17, 6, 15, 3};
    // Each span divided by the resolution 3 gives the voxel counts passed to blobMapValues:
    // (16-4)/3 = 4, (17-5)/3 = 4 and (15-6)/3 = 3.
    std::copy(box, box + 7, v.box);
    const double origin[3] = {2, 2, 2};
    for (int m = 0; m < 2; ++m) {
        VmpV6MapContent map;
        map.mapType = m == 1 ? 3 : 1;
        map.lowerThreshold = m == 1 ? 0.3f : 2.0f;
        map.name = "component " + QByteArray::number(m);
        map.furtherName = "further";
        map.lagCount = 5, map.maxLag = 4;
        map.clusterSize = 2;
        map.clusterCheck = 1;
        map.fdrTable = {0.01f, 3.0f, 4.0f};
        map.timeCourse = {1, 2, 3};
        map.parameterValues = {0.5f, 0.25f};
        map.values =
            blobMapValues(4, 4, 3, origin, 3.0, {{6, 7, 5, 3.0, 6.0}, {10, 9, 8, 2.0, -5.0}});
        v.maps.append(map);
    }
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    // A missing folder exits with 2. A failed write exits with 1.
    if (argc < 2) {
        std::fprintf(stderr, "usage: makefuzzseeds <corpus folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    // The subfolders are made before any seed is written. A failed mkpath is not checked here and
    // only shows up as failed writes in put.
    for (const char *sub : {"vmr", "srf", "smp", "dicom", "vmp", "vmpv6"})
        QDir().mkpath(root + '/' + sub);
    bool ok = true;
    // The result is folded in with &=, so one failed file does not stop the others; the exit code
    // reports it at the end.
    auto put = [&](const QString &name, const QByteArray &bytes) {
        ok &= writeFileBytes(root + '/' + name, bytes);
    };
    ok &= writeViewerFuzzSeeds(root);

    put("vmr/v4-head.vmr", writeVmr(smallVolume(4)));
    put("vmr/v3-offsets-only.vmr", [] {
        VmrContent v = smallVolume(3);
        v.withPositionBlock = false;
        return writeVmr(v);
    }());
    put("vmr/v2-talairach.vmr", [] {
        VmrContent v = smallVolume(2);
        v.talairachSpace = 1;
        return writeVmr(v);
    }());
    put("vmr/v1-old-header.vmr", writeVmr(smallVolume(1)));
    put("vmr/v1-leading-zero.vmr", [] {
        VmrContent v = smallVolume(1);
        v.leadingZero = true;
        return writeVmr(v);
    }());

    // The same mesh is changed step by step, so each later seed keeps the earlier changes. The v3
    // seed still has the second surface name, and the v0.5 seed still has vertex 3 hidden.
    SrfContent mesh = syntheticBrainMesh(5, 6);
    put("srf/v4-brain-strips.srf", writeSrf(mesh));
    mesh.secondSurfaceName = "second\\surface.srf";
    put("srf/v4-second-surface-name.srf", writeSrf(mesh));
    mesh.version = 3.0f;
    put("srf/v3-strips.srf", writeSrf(mesh));
    mesh.version = 2.0f;
    mesh.colorCodes[3] = -1;
    put("srf/v2-hidden-vertex.srf", writeSrf(mesh));
    mesh.version = 0.5f;
    put("srf/v0.5-no-colours.srf", writeSrf(mesh));
    // A default SrfContent with mesh type -1 gives a file with no geometry.
    SrfContent none;
    none.meshType = -1;
    put("srf/no-geometry.srf", writeSrf(none));

    // Surface maps, each after the head that makes the fuzz target's mesh
    // (tools/fuzzmesh.h): a grid of 26 vertices in rows of 6 unless said.
    auto headWith = [](quint8 flags, std::initializer_list<std::pair<int, quint8>> bytes = {}) {
        // Byte 1 takes the flags, then each pair sets the byte at its index. A pair with index 1
        // would overwrite the flags.
        FuzzMeshHead h;
        h.bytes[1] = flags;
        for (const auto &b : bytes)
            h.bytes[b.first] = b.second;
        return h;
    };
    const FuzzMeshHead plainHead;
    const int small = 26;
    // The maps are made from the same mesh that the head describes, so their vertex counts agree
    // with what the target builds.
    auto mapsFor = [](const FuzzMeshHead &h, int n) { return sampleSurfaceMaps(h.mesh(n)); };
    auto putMaps = [&](const QString &name, const FuzzMeshHead &h, const QByteArray &file) {
        // The head bytes come before the map file, which is the order in which the target reads
        // them.
        put("smp/" + name, h.toBytes() + file);
    };
    // Every plain variant below starts from these maps and edits only its own copy. Several
    // variants index maps[2], so sampleSurfaceMaps must give at least three maps.
    const SmpContent maps = mapsFor(plainHead, small);
    putMaps("v4-blobs-and-lags.smp", plainHead, writeSmp(maps));
    {
        // Hidden vertices, a second surface twice the size, and a fan of 60
        // triangles around vertex 0, on 300 vertices in rows of 20.
        const FuzzMeshHead h =
            headWith(FuzzMeshHead::HideVertices | FuzzMeshHead::SecondVertexSet | FuzzMeshHead::Fan,
                     {{0, 18}, {2, 16}, {4, 31}});
        // 300 vertices match the rows of 20 that this head describes.
        putMaps("v4-hidden-second-set-fan.smp", h, writeSmp(mapsFor(h, 300)));
    }
    {
        // Curvature colours beyond 0..1 and not a number, blended.
        const FuzzMeshHead h = headWith(FuzzMeshHead::OwnCurvatureColours,
                                        {{5, 4}, {6, 6}, {7, 7}, {8, 5}, {9, 3}, {10, 6}});
        SmpContent s = mapsFor(h, small);
        for (SmpMapContent &m : s.maps) {
            m.useOwnColors = 1;
            m.opacity = 0.5f;
            // A cluster size of 1000 is larger than the 26-vertex mesh.
            m.clusterSize = 1000;
        }
        putMaps("curvature-colours-hostile.smp", h, writeSmp(s));
    }
    putMaps("v3-lag-map-by-value.smp", plainHead, [&] {
        SmpContent s = maps;
        s.version = 3;
        s.maps[2].showLagValues = 1;
        s.maps[2].clusterSize = 0;
        return writeSmp(s);
    }());
    putMaps("v2-header-lag-type.smp", plainHead, [&] {
        SmpContent s = maps;
        s.version = 2;
        s.headerMapType = 3;
        s.headerLagCount = 5;
        return writeSmp(s);
    }());
    putMaps("v1-plain.smp", plainHead, [&] {
        SmpContent s = maps;
        s.version = 1;
        return writeSmp(s);
    }());
    putMaps("v0-plain.smp", plainHead, [&] {
        SmpContent s = maps;
        s.version = 0;
        return writeSmp(s);
    }());
    putMaps("own-colours-blended.smp", headWith(FuzzMeshHead::HideVertices), [&] {
        SmpContent s = maps;
        for (int i = 0; i < s.maps.size(); ++i) {
            s.maps[i].useOwnColors = 1;
            // The first map is fully transparent (opacity 0), and the others are half blended.
            s.maps[i].opacity = i == 0 ? 0.0f : 0.5f;
        }
        return writeSmp(s);
    }());
    {
        SmpContent s;
        // An empty SmpContent under a head that asks for no geometry.
        putMaps("no-geometry.smp", headWith(FuzzMeshHead::NoGeometry), writeSmp(s));
    }

    // One 8×8 slice with level 0 is shared by every DICOM seed.
    const QVector<qint16> pixels = syntheticHeadSlice(8, 0);
    // The three flags are big-endian, explicit VR and preamble, in the same order that
    // makesampledata passes from its Slice table. Big-endian is only written with explicit VR.
    put("dicom/preamble-implicit-le.dcm", writeDicom(dicomSlice(8, 8, pixels, false, false, true)));
    put("dicom/preamble-explicit-le.dcm", writeDicom(dicomSlice(8, 8, pixels, false, true, true)));
    put("dicom/preamble-explicit-be.dcm", writeDicom(dicomSlice(8, 8, pixels, true, true, true)));
    put("dicom/bare-explicit-be.dcm", writeDicom(dicomSlice(8, 8, pixels, true, true, false)));
    put("dicom/bare-implicit-le.dcm", writeDicom(dicomSlice(8, 8, pixels, false, false, false)));
    {
        DicomContent d = dicomSlice(8, 8, pixels, false, true, true);
        // Index 1 puts the sequence right after the first element that dicomSlice makes, ahead of
        // the rest.
        d.elements.insert(1, {0x0008, 0x1140, "SQ",
                              QByteArray("\xfe\xff\x00\xe0\x04\x00\x00\x00MR  ", 12), true});
        put("dicom/undefined-length-sequence.dcm", writeDicom(d));
    }

    // Regression seeds: damaged and hostile files that must fail or load
    // cleanly, named after what is wrong with them.
    auto patched = [](QByteArray b, int at, const QByteArray &bytes) {
        // Writing as many bytes as are replaced keeps the file length. Because b is taken by
        // value, the base file can be patched again for the next seed.
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    // The int's bytes are taken in host order, so the values come out little-endian when run on a
    // little-endian machine.
    auto le32 = [](qint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    const QByteArray v4 = writeVmr(smallVolume(4));
    // 8 + 512 + 8 + 80 = 608, the byte offset that is patched below as the transformation count.
    const int transformationCount = 8 + 512 + 8 + 80;
    // Overwrites six bytes from offset 2, where the seed's name places the dimensions, and leaves
    // the length unchanged.
    put("vmr/dims-beyond-file.vmr", patched(v4, 2, QByteArray("\xe8\x03\xe8\x03\xe8\x03", 6)));
    put("vmr/transformation-count-huge.vmr", patched(v4, transformationCount, le32(0x7fffffff)));
    put("vmr/value-count-negative.vmr",
        patched(v4, transformationCount + 4 + 7 + 4 + 21, le32(-1)));
    // Keeps 615 bytes, which ends the file three bytes past the count.
    put("vmr/transformation-cut-in-name.vmr", v4.left(transformationCount + 4 + 3));

    const QByteArray brain = writeSrf(syntheticBrainMesh(5, 6));
    SrfContent rings = syntheticBrainMesh(5, 6);
    // Every vertex claims -6 neighbours, and no ring data is written.
    rings.ringCounts = QVector<qint32>(rings.vertexCount(), -6);
    rings.rings.clear();
    put("srf/ring-count-negative.srf", writeSrf(rings));
    put("srf/vertex-count-huge.srf", patched(brain, 8, le32(0x40000000)));
    SrfContent badTriangle = syntheticBrainMesh(5, 6);
    // Indices run from 0 to vertexCount - 1, so vertexCount is one past the last valid vertex.
    badTriangle.triangles[4] = badTriangle.vertexCount();
    put("srf/triangle-index-out-of-range.srf", writeSrf(badTriangle));
    SrfContent longName = syntheticBrainMesh(5, 6);
    // A name 300 bytes long.
    longName.secondSurfaceName = QByteArray(300, 'n');
    put("srf/second-surface-name-too-long.srf", writeSrf(longName));
    SrfContent noStrips = syntheticBrainMesh(5, 6);
    noStrips.version = 3.0f;
    noStrips.strips.clear();
    const QByteArray v3 = writeSrf(noStrips);
    // With the strips cleared, the file ends in the strip length, so the last four bytes are
    // patched.
    put("srf/strip-length-huge.srf", patched(v3, int(v3.size()) - 4, le32(0x10000000)));
    // Without its strip length the file ends right after the triangles and
    // loads; cut inside them it fails.
    put("srf/cut-after-the-triangles.srf", v3.chopped(4));
    // Removes 22 bytes: the four of the strip length and 18 more, which reaches back into the
    // triangles.
    put("srf/cut-in-the-triangles.srf", v3.chopped(4 + 18));

    {
        SmpContent s = maps;
        // The stored count claims 32767 maps, while only the real maps are written.
        s.mapCount = 32767;
        putMaps("map-count-huge.smp", plainHead, writeSmp(s));
        s.mapCount = -1;
        // With 26 four-byte values, a map's values take 104 bytes. If the last map's values end
        // the file, cutting 44 bytes leaves 60 of them, and cutting 56 leaves 48, which is under
        // half.
        putMaps("values-cut-short.smp", plainHead, writeSmp(s).chopped(small * 2 - 8));
        putMaps("values-less-than-half.smp", plainHead, writeSmp(s).chopped(small * 2 + 4));
        // These edits build on the mapCount of -1 set above. The same s carries them into this
        // seed.
        s.maps[2].values[0] = std::numeric_limits<float>::quiet_NaN();
        s.maps[2].values[1] = std::numeric_limits<float>::infinity();
        s.maps[2].values[2] = 1e30f;
        s.maps[2].values[3] = -2147483648.0f;
        s.maps[2].lagCount = 1;
        putMaps("lag-not-an-int.smp", plainHead, writeSmp(s));
        // Resetting from maps drops every earlier edit, including mapCount.
        s = maps;
        for (SmpMapContent &m : s.maps) {
            m.upperThreshold = m.lowerThreshold;
            m.clusterCheck = 1;
            m.clusterSize = -5;
        }
        // Besides the equal thresholds and the negative cluster size, a single NaN is placed at
        // value 5 of map 0.
        s.maps[0].values[5] = std::numeric_limits<float>::quiet_NaN();
        putMaps("equal-thresholds.smp", plainHead, writeSmp(s));
        s = maps;
        s.mapCount = 0;
        putMaps("no-maps.smp", plainHead, writeSmp(s));
        s.mapCount = -1;
        // The maps are made for the 26-vertex mesh, but this head adds a vertex, so the two counts
        // differ by one.
        putMaps("another-vertex-count.smp", headWith(FuzzMeshHead::OneVertexMore), writeSmp(s));
        // One more than the most vertices the head's meshes can have, with no maps.
        s.vertexCount = FuzzMeshHead::MaxVertices + 1;
        s.maps.clear();
        putMaps("vertex-count-beyond-the-meshes.smp", plainHead, writeSmp(s));
    }

    {
        DicomContent d = dicomSlice(8, 8, pixels, false, false, true);
        // A sequence whose 40 bytes are all the same value.
        d.elements.insert(1, {0x0008, 0x1140, "SQ", QByteArray(40, '\xfe'), true});
        QByteArray b = writeDicom(d);
        // QByteArray::replace rewrites every occurrence of the first pattern, not only the first
        // one.
        b.replace(QByteArray("\xfe\xff\xdd\xe0", 4), QByteArray("\xfe\xff\xdc\xe0", 4));
        put("dicom/undefined-length-without-delimiter.dcm", b);
        d = dicomSlice(8, 8, pixels, false, false, true);
        // Index 19 must still be the element that dicomSlice puts there. (0028,0010) is the DICOM
        // Rows tag, so the file claims 4000 rows for 8×8 pixels.
        d.elements[19] = dicomUS(0x0028, 0x0010, 4000, false);
        put("dicom/pixel-data-shorter-than-rows-columns.dcm", writeDicom(d));
        d = dicomSlice(8, 8, pixels, false, true, false);
        // Index 8 is replaced by (0018,0050) with "1.5" followed by 400 spaces, 403 characters in
        // all.
        d.elements[8] = dicomText(0x0018, 0x0050, "DS", "1.5" + QByteArray(400, ' '));
        put("dicom/long-numeric-text.dcm", writeDicom(d));
        QByteArray name = writeDicom(dicomSlice(8, 8, pixels, false, false, true));
        const int at = int(name.indexOf(QByteArray("\x10\x00\x10\x00", 4)));
        // The value 0x00200000 (2097152) is written four bytes past the first match of the
        // pattern.
        put("dicom/header-length-above-limit.dcm", patched(name, at + 4, le32(0x00200000)));
    }
    for (int version = 0; version <= 4; ++version)
        put(QStringLiteral("vmp/v%1-two-maps.vmp").arg(version),
            onSmallVolume(writeVmp(smallVmp(version))));
    put("vmpv6/v6-components.vmp", onSmallVolume(writeVmpV6(smallVmpV6(6))));
    put("vmpv6/v5-components.vmp", onSmallVolume(writeVmpV6(smallVmpV6(5))));
    put("vmpv6/v4-components.vmp", onSmallVolume(writeVmpV6(smallVmpV6(4))));
    put("vmpv6/v3-without-magic.map", onSmallVolume(writeVmpV6(smallVmpV6(3))));
    put("vmpv6/v2-without-magic.map", onSmallVolume(writeVmpV6(smallVmpV6(2))));

    // The version-4 base for the patches that follow. Offset 2 is the map count.
    const QByteArray vmp = writeVmp(smallVmp(4));
    put("vmp/map-count-negative.vmp", onSmallVolume(patched(vmp, 2, le32(-1))));
    put("vmp/map-count-huge.vmp", onSmallVolume(patched(vmp, 2, le32(0x7fffffff))));
    {
        VmpContent v = smallVmp(4);
        // Each x and y span is 2^32 - 1, so the product of the two spans is close to 2^64.
        v.box[0] = INT_MIN, v.box[1] = INT_MAX, v.box[2] = INT_MIN, v.box[3] = INT_MAX;
        put("vmp/extents-beyond-64-bits.vmp", onSmallVolume(writeVmp(v)));
        v = smallVmp(4);
        // The x end, 3, now comes before the start, 4.
        v.box[1] = 3;
        put("vmp/box-end-before-start.vmp", onSmallVolume(writeVmp(v)));
        v = smallVmp(4);
        // Only the stored z dimension changes, to 40. The volume bytes still say 16.
        v.volumeDim[2] = 40;
        put("vmp/box-moved-below-0.vmp", onSmallVolume(writeVmp(v)));
        v = smallVmp(1);
        v.volumeDim[2] = 9;
        put("vmp/v1-box-moved-deeper.vmp", onSmallVolume(writeVmp(v)));
    }
    // Each map holds 8×8×8 = 512 four-byte values, or 2048 bytes. If the values end the file,
    // taking 2000 bytes off cuts into the last map's values.
    put("vmp/values-cut-short.vmp", onSmallVolume(vmp.left(vmp.size() - 2000)));

    const QByteArray v6 = writeVmpV6(smallVmpV6(6));
    // These fixed offsets fit only the version-6 layout with magic that v6 holds.
    put("vmpv6/map-count-negative.vmp", onSmallVolume(patched(v6, 8, le32(-1))));
    put("vmpv6/time-points-huge.vmp", onSmallVolume(patched(v6, 12, le32(0x7fffffff))));
    put("vmpv6/resolution-0.vmp", onSmallVolume(patched(v6, 60, le32(0))));
    put("vmpv6/resolution-huge.vmp", onSmallVolume(patched(v6, 60, le32(0x7fffffff))));
    put("vmpv6/box-start-overflow.vmp", onSmallVolume(patched(v6, 36, le32(INT_MIN))));
    put("vmpv6/box-beyond-framing-cube.vmp", onSmallVolume(patched(v6, 40, le32(4000))));
    {
        VmpV6Content v = smallVmpV6(6);
        v.maps[1].fdrTable.clear();
        // With the table empty, the trailing value marks where the count sits. The count is the
        // four bytes before the first match of that value.
        v.maps[1].fdrTrailingValue = 0x7e7e7e7e;
        const QByteArray b = writeVmpV6(v);
        put("vmpv6/fdr-count-huge.vmp",
            onSmallVolume(patched(b, int(b.indexOf(le32(0x7e7e7e7e))) - 4, le32(0x10000000))));
        v = smallVmpV6(6);
        // A name 400 bytes long.
        v.maps[0].name = QByteArray(400, 'c');
        put("vmpv6/name-too-long.vmp", onSmallVolume(writeVmpV6(v)));
        v = smallVmpV6(5);
        // 3.0e9 is above the largest int, 2147483647. Map 1 is the type-3 map.
        for (float &value : v.maps[1].values)
            value = 3.0e9f;
        put("vmpv6/lags-beyond-an-int.vmp", onSmallVolume(writeVmpV6(v)));
    }
    put("vmpv6/values-cut-short.vmp", onSmallVolume(v6.left(v6.size() - 100)));

    // Boxes against the framing cube the volume claims: over the whole
    // cube, within a cube far larger than the volume, and wholly outside
    // the volume on either side; a display map covers only the volume.
    auto overBox = [](qint32 from, qint32 to, qint32 r, int mapType = 1) {
        VmpV6Content v;
        const qint32 box[7] = {from, to, from, to, from, to, r};
        std::copy(box, box + 7, v.box);
        VmpV6MapContent m;
        m.mapType = mapType;
        m.lagCount = 5, m.maxLag = 4;
        m.clusterSize = 1;
        for (qint64 i = 0; i < v.valueCount(); ++i)
            m.values.append(i % 3 == 0 ? 0.0f : float(i % 7) + 0.25f * float(i % 4));
        v.maps = {m, m};
        // The second map gets the other of types 1 and 3, so each seed has one map of each type.
        v.maps[1].mapType = mapType == 3 ? 1 : 3;
        return writeVmpV6(v);
    };
    put("vmpv6/box-over-the-whole-cube.vmp", onSmallVolume(overBox(0, 32, 4)));
    put("vmpv6/cube-512-beyond-the-volume.vmp",
        fuzzVolume(8, 12, 16, 0, 0, 0, 512) + overBox(0, 512, 64, 3));
    // 32767 is the largest framing cube that a qint16 holds. With box 0..600 at resolution 600,
    // each axis has a single step.
    put("vmpv6/cube-32767-on-one-voxel.vmp",
        fuzzVolume(1, 1, 1, 0, 0, 0, 32767) + overBox(0, 600, 600));
    // The volume has 8 voxels a side, but the box starts at 20.
    put("vmpv6/box-wholly-beyond-the-volume.vmp",
        fuzzVolume(8, 8, 8, 0, 0, 0, 64) + overBox(20, 44, 4));
    // The volume starts at x offset 40, after the box ends at 32.
    put("vmpv6/box-wholly-before-the-volume.vmp",
        fuzzVolume(8, 8, 8, 40, 0, 0, 64) + overBox(0, 32, 4));
    {
        // No maps, and a parameter for each byte that follows.
        VmpV6Content v;
        v.box[1] = v.box[3] = v.box[5] = v.box[6] = 1;
        // There are no maps, so the 600 parameters claim more than the file can hold.
        v.parameterCount = 600;
        put("vmpv6/parameters-as-many-as-bytes.vmp", onSmallVolume(writeVmpV6(v)));
    }
    {
        // An older-format file for a volume of other dimensions.
        VmpContent v = smallVmp(4);
        v.volumeDim[0] = 8, v.volumeDim[1] = 12, v.volumeDim[2] = 16;
        // Counted inclusively, 1..6, 2..9 and 3..12 give 6, 8 and 10 voxels, the 480 values that
        // the loop writes for each map.
        const qint32 box[7] = {1, 6, 2, 9, 3, 12, 1};
        std::copy(box, box + 7, v.box);
        for (VmpMapContent &m : v.maps) {
            m.values.clear();
            for (int i = 0; i < 6 * 8 * 10; ++i)
                m.values.append(i % 3 == 0 ? 0.0f : float(i % 9) - 2.0f);
        }
        put("vmp/v4-on-8x12x16-voxels.vmp", fuzzVolume(8, 12, 16, 0, 0, 0, 256) + writeVmp(v));
    }
    // Exits with 1 if any write failed, including the viewer seeds.
    return ok ? 0 : 1;
}
