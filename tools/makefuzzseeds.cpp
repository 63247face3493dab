// Writes the seed corpora of the fuzz targets: small valid files of every
// version and form, made by the project's own writers.
//
//   makefuzzseeds <fuzz/corpus folder>

#include "dicomwriter.h"
#include "srfwriter.h"
#include "vmrwriter.h"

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
    return ok ? 0 : 1;
}
