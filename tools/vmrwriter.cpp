#include "vmrwriter.h"

#include "bytewriter.h"

#include <QFile>

#include <cmath>

QByteArray writeVmr(const VmrContent &vmr)
{
    ByteWriter out;
    if (vmr.version >= 2) {
        out.i16(qint16(vmr.version));
    } else if (vmr.leadingZero) {
        out.i16(0);
        out.i16(0);
    }
    out.i16(vmr.dimX);
    out.i16(vmr.dimY);
    out.i16(vmr.dimZ);
    out.raw(vmr.voxels);
    if (vmr.version >= 3) {
        out.i16(vmr.offsetX);
        out.i16(vmr.offsetY);
        out.i16(vmr.offsetZ);
        out.i16(vmr.framingCubeDim);
    }
    if (vmr.version < 2 || !vmr.withPositionBlock) return out.bytes();
    out.i32(vmr.positionInts[0]);
    out.i32(vmr.positionInts[1]);
    for (int i = 0; i < 12; ++i)
        out.f32(vmr.positionFloats[i]);
    out.i32(vmr.positionInts[2]);
    out.i32(vmr.positionInts[3]);
    for (int i = 12; i < 16; ++i)
        out.f32(vmr.positionFloats[i]);
    if (!vmr.withTransformations) return out.bytes();
    out.i32(qint32(vmr.transformations.size()));
    for (const VmrContent::Transformation &t : vmr.transformations) {
        out.cString(t.name);
        out.i32(t.type);
        out.cString(t.sourceFile);
        out.i32(qint32(t.values.size()));
        for (float v : t.values)
            out.f32(v);
    }
    out.u8(vmr.leftRightConvention);
    if (vmr.version >= 4) out.u8(vmr.referenceSpace);
    if (!vmr.withVoxelSize) return out.bytes();
    for (float s : vmr.voxelSize)
        out.f32(s);
    out.u8(vmr.voxelSizeFlag);
    out.u8(vmr.talairachSpace);
    if (vmr.withTrailingIntegers) {
        for (qint32 v : vmr.trailingIntegers)
            out.i32(v);
    }
    return out.bytes();
}

namespace {

// One voxel of a synthetic head at ellipsoid coordinates across, front to
// back and vertical (the head's half extent is 0.78 of them): brain of white
// and grey matter with folds, two ventricles either side of the midline
// (ventricleGap from it, centred at ventricleHeight along the vertical
// coordinate), fluid, then skull and skin, each with a little noise.
char headVoxel(double across, double frontBack, double vertical, double ventricleGap,
               double ventricleHeight, quint32 &noise)
{
    const double r = std::sqrt(across * across + frontBack * frontBack + vertical * vertical);
    const double fold =
        0.03 * std::sin(across * 23.0) * std::sin(frontBack * 19.0 + vertical * 7.0);
    noise = noise * 1664525u + 1013904223u;
    const int jitter = int(noise >> 28) - 8;
    int value = 0;
    if (r < 0.78 + fold) {
        const bool white = r < 0.55 + 2 * fold;
        value = white ? 160 : 105;
        const double va = std::fabs(across) - ventricleGap, vf = frontBack / 2.5,
                     vv = vertical - ventricleHeight;
        if (va * va + vf * vf + vv * vv < 0.012) value = 30; // ventricles
    } else if (r < 0.86) {
        value = 20; // fluid
    } else if (r < 0.95) {
        value = 225; // skull and skin
    }
    if (value > 0) value += jitter;
    return char(qBound(0, value, 225));
}

// A head of dim^3 voxels with the header every synthetic head has; voxel
// (x, y, z) is voxel(x - c, y - c, z - c, noise), c the volume's centre,
// taken in file order (x fastest).
template <typename Voxel> VmrContent headVolume(int dim, Voxel voxel)
{
    VmrContent vmr;
    vmr.version = 4;
    vmr.dimX = vmr.dimY = vmr.dimZ = qint16(dim);
    vmr.voxels.resize(qsizetype(dim) * dim * dim);
    char *v = vmr.voxels.data();
    const double c = (dim - 1) / 2.0;
    quint32 noise = 12345;
    for (int z = 0; z < dim; ++z) {
        for (int y = 0; y < dim; ++y) {
            for (int x = 0; x < dim; ++x)
                *v++ = voxel(x - c, y - c, z - c, noise);
        }
    }
    vmr.framingCubeDim = qint16(dim > 256 ? 512 : 256);
    VmrContent::Transformation t;
    t.name = "NoName";
    t.type = 2;
    t.sourceFile = "C:\\Data\\head_ISO.vmr";
    t.values = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vmr.transformations = {t};
    vmr.referenceSpace = 2;
    return vmr;
}

} // namespace

VmrContent syntheticHeadVolume(int dim)
{
    return headVolume(dim, [dim](double x, double y, double z, quint32 &noise) {
        // Across along x, front to back along y (the longest), bottom up
        // along z.
        return headVoxel(x / (0.36 * dim), y / (0.44 * dim), z / (0.40 * dim), 0.1, 0.05, noise);
    });
}

VmrContent headVolumeOnViewAxes(int dim)
{
    return headVolume(dim, [dim](double x, double y, double z, quint32 &noise) {
        // Front to back along x (the longest), top down along y, across
        // along z; the ventricles, with a wall between them, lie a little
        // above the centre.
        return headVoxel(z / (0.36 * dim), x / (0.44 * dim), y / (0.40 * dim), 0.14, -0.05, noise);
    });
}

bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
