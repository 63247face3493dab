// Writes the seed corpora of the fuzz targets: small valid files of every
// version and form, made by the project's own writers.
//
//   makefuzzseeds <fuzz/corpus folder>

#include "dicomwriter.h"
#include "srfwriter.h"
#include "vmrwriter.h"

#include "viewerfuzzseeds.h"

#include <QDir>

#include <cstdio>

namespace {

// Old-header volumes need a first dimension of 11 or more, which is not a version.
VmrContent smallVolume(int version)
{
    VmrContent v = syntheticHeadVolume(version == 1 ? 12 : 8);
    v.version = version;
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: makefuzzseeds <corpus folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const char *sub : {"vmr", "srf", "dicom"})
        QDir().mkpath(root + '/' + sub);
    bool ok = true;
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
    SrfContent none;
    none.meshType = -1;
    put("srf/no-geometry.srf", writeSrf(none));

    const QVector<qint16> pixels = syntheticHeadSlice(8, 0);
    put("dicom/preamble-implicit-le.dcm", writeDicom(dicomSlice(8, 8, pixels, false, false, true)));
    put("dicom/preamble-explicit-le.dcm", writeDicom(dicomSlice(8, 8, pixels, false, true, true)));
    put("dicom/preamble-explicit-be.dcm", writeDicom(dicomSlice(8, 8, pixels, true, true, true)));
    put("dicom/bare-explicit-be.dcm", writeDicom(dicomSlice(8, 8, pixels, true, true, false)));
    put("dicom/bare-implicit-le.dcm", writeDicom(dicomSlice(8, 8, pixels, false, false, false)));
    {
        DicomContent d = dicomSlice(8, 8, pixels, false, true, true);
        d.elements.insert(1, {0x0008, 0x1140, "SQ",
                              QByteArray("\xfe\xff\x00\xe0\x04\x00\x00\x00MR  ", 12), true});
        put("dicom/undefined-length-sequence.dcm", writeDicom(d));
    }

    // Regression seeds: damaged and hostile files that must fail or load
    // cleanly, named after what is wrong with them.
    auto patched = [](QByteArray b, int at, const QByteArray &bytes) {
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    auto le32 = [](qint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    const QByteArray v4 = writeVmr(smallVolume(4));
    const int transformationCount = 8 + 512 + 8 + 80;
    put("vmr/dims-beyond-file.vmr", patched(v4, 2, QByteArray("\xe8\x03\xe8\x03\xe8\x03", 6)));
    put("vmr/transformation-count-huge.vmr", patched(v4, transformationCount, le32(0x7fffffff)));
    put("vmr/value-count-negative.vmr",
        patched(v4, transformationCount + 4 + 7 + 4 + 21, le32(-1)));
    put("vmr/transformation-cut-in-name.vmr", v4.left(transformationCount + 4 + 3));

    const QByteArray brain = writeSrf(syntheticBrainMesh(5, 6));
    SrfContent rings = syntheticBrainMesh(5, 6);
    rings.ringCounts = QVector<qint32>(rings.vertexCount(), -6);
    rings.rings.clear();
    put("srf/ring-count-negative.srf", writeSrf(rings));
    put("srf/vertex-count-huge.srf", patched(brain, 8, le32(0x40000000)));
    SrfContent badTriangle = syntheticBrainMesh(5, 6);
    badTriangle.triangles[4] = badTriangle.vertexCount();
    put("srf/triangle-index-out-of-range.srf", writeSrf(badTriangle));
    SrfContent longName = syntheticBrainMesh(5, 6);
    longName.secondSurfaceName = QByteArray(300, 'n');
    put("srf/second-surface-name-too-long.srf", writeSrf(longName));
    SrfContent noStrips = syntheticBrainMesh(5, 6);
    noStrips.version = 3.0f;
    noStrips.strips.clear();
    const QByteArray v3 = writeSrf(noStrips);
    put("srf/strip-length-huge.srf", patched(v3, int(v3.size()) - 4, le32(0x10000000)));

    {
        DicomContent d = dicomSlice(8, 8, pixels, false, false, true);
        d.elements.insert(1, {0x0008, 0x1140, "SQ", QByteArray(40, '\xfe'), true});
        QByteArray b = writeDicom(d);
        b.replace(QByteArray("\xfe\xff\xdd\xe0", 4), QByteArray("\xfe\xff\xdc\xe0", 4));
        put("dicom/undefined-length-without-delimiter.dcm", b);
        d = dicomSlice(8, 8, pixels, false, false, true);
        d.elements[19] = dicomUS(0x0028, 0x0010, 4000, false);
        put("dicom/pixel-data-shorter-than-rows-columns.dcm", writeDicom(d));
        d = dicomSlice(8, 8, pixels, false, true, false);
        d.elements[8] = dicomText(0x0018, 0x0050, "DS", "1.5" + QByteArray(400, ' '));
        put("dicom/long-numeric-text.dcm", writeDicom(d));
        QByteArray name = writeDicom(dicomSlice(8, 8, pixels, false, false, true));
        const int at = int(name.indexOf(QByteArray("\x10\x00\x10\x00", 4)));
        put("dicom/header-length-above-limit.dcm", patched(name, at + 4, le32(0x00200000)));
    }
    return ok ? 0 : 1;
}
