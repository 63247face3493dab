/*
 * Reads an anatomical volume and frees it again. read() takes the header version from the first
 * 16-bit value, then the dimensions, the voxel block, the offsets and framing cube and, from
 * version 2 on, the optional position block, transformations, conventions, voxel size and trailing
 * integers, each read only while the file still has bytes. It ends by setting the centre and
 * splitting the path. The destructor releases the voxels through LargeBlock and deletes both map
 * sets.
 */
#include "docvmr.h"

#include "bytecursor.h"
#include "docvmp.h"
#include "docvmpv6.h"
#include "largeblock.h"
#include "lxstcore.h"

#include <QFile>

#include <climits>

namespace {

// A name inside the file holds at most this many characters.
constexpr int MaxNameLength = 255;
// The smallest transformation: two empty names, a type and a value count.
constexpr qint64 MinTransformationBytes = 1 + 4 + 1 + 4;

} // namespace

DocVMR::DocVMR(LXSTCore *owner) : core(owner) {}

DocVMR::~DocVMR()
{
    // voxels came from LargeBlock, so it goes back through release rather than delete.
    LargeBlock::release(voxels);
    delete v6Maps;
    delete displayMaps;
}

bool DocVMR::load(const QString &path)
{
    QFile file;
    if (!openFileForReading(file, path)) return false;
    return read(&file, path);
}

bool DocVMR::read(QIODevice *device, const QString &path)
{
    ByteCursor in(device);

    int version = 1;
    const qint16 first = in.i16();
    // A first value of 2 to 10 is a version and 0 opens the old padded header; any other value is
    // already dimX. For example, 256 reads as version 1 with dimX 256, and 3 reads as version 3.
    if (first >= 2 && first <= 10) {
        version = first;
        if (version > 4) return false;
        dimX = in.i16();
        dimY = in.i16();
        dimZ = in.i16();
    } else if (first != 0) {
        // The old header: the first value is dimX.
        dimX = first;
        dimY = in.i16();
        dimZ = in.i16();
    } else {
        // The old header with a leading 0 and a value that is not used.
        in.i16();
        dimX = in.i16();
        dimY = in.i16();
        dimZ = in.i16();
    }

    // The viewers index voxels with 32-bit arithmetic and need a volume. A
    // block cut short loads with its missing voxels 0, but a header that
    // claims more than twice the bytes the file still has is not a volume.
    if (dimX <= 0 || dimY <= 0 || dimZ <= 0) return false;
    const qint64 voxelCount = qint64(dimX) * dimY * dimZ;
    // For example, 256 × 256 × 256 voxels need at least 8,388,608 bytes left in the file.
    if (voxelCount > INT_MAX || voxelCount > 2 * in.remaining()) return false;
    voxels = LargeBlock::allocateArray<unsigned char>(size_t(voxelCount));
    if (!voxels) return false;
    in.read(voxels, voxelCount);

    if (version <= 2) {
        offsetX = offsetY = offsetZ = 0;
        // Older files carry no framing cube: one dimension above 256, such as 300 × 256 × 256,
        // gives 512.
        framingCubeDim = (dimX > 256 || dimY > 256 || dimZ > 256) ? 512 : 256;
    } else {
        offsetX = in.i16();
        offsetY = in.i16();
        offsetZ = in.i16();
        framingCubeDim = in.i16();
    }

    if (version >= 2) {
        // Reset first, so that a file ending right after the offsets leaves a zeroed block rather
        // than values from before.
        positionBlock = PositionBlock();
        if (!in.atEnd()) {
            PositionBlock &b = positionBlock;
            b.leadingInts[0] = in.i32();
            b.leadingInts[1] = in.i32();
            for (float &f : b.floats)
                f = in.f32();
            b.middleInts[0] = in.i32();
            b.middleInts[1] = in.i32();
            for (float &f : b.trailingFloats)
                f = in.f32();
        }

        transformationCount = 0;
        transformationNames.clear();
        transformationSourceFiles.clear();
        transformationTypes.clear();
        transformationValueCounts.clear();
        transformationValueStarts.clear();
        transformationValues.clear();

        // With fewer than 7 bytes left, the transformation lists stay empty and the fields after
        // them keep the values they had.
        if (in.remaining() >= 7) {
            if (!in.atEnd()) {
                const qint32 count = in.i32();
                // The count is checked against 10 bytes per transformation, the smallest one,
                // before anything is reserved for it.
                if (!in.fits(count, MinTransformationBytes)) return false;
                transformationCount = count;
                transformationTypes.reserve(count);
                transformationValueCounts.reserve(count);
                transformationValueStarts.reserve(count);
                for (qint32 t = 0; t < count; ++t) {
                    transformationNames.append(QString::fromLatin1(in.cString(MaxNameLength)));
                    transformationTypes.append(in.i32());
                    QString source = QString::fromLatin1(in.cString(MaxNameLength));
                    core->convertPathSeparators(source);
                    transformationSourceFiles.append(source);
                    const qint32 values = in.i32();
                    if (!in.fits(values, 4)) return false;
                    transformationValueCounts.append(values);
                    // Every transformation's values share one flat list; for example, counts of 16
                    // and 4 give starts 0 and 16.
                    transformationValueStarts.append(qint32(transformationValues.size()));
                    transformationValues.reserve(transformationValues.size() + values);
                    for (qint32 v = 0; v < values; ++v)
                        transformationValues.append(in.f32());
                }
            }

            leftRightConvention = in.u8();
            // Files before version 4 have no reference-space byte; it is then set to 3 from the
            // Talairach flag below.
            referenceSpace = version >= 4 ? in.u8() : 0;

            if (!in.atEnd()) {
                voxelSizeX = in.f32();
                voxelSizeY = in.f32();
                voxelSizeZ = in.f32();
                voxelSizeFlag = in.u8() != 0;
                talairachSpace = in.u8() != 0;
                if (version < 4 && talairachSpace) referenceSpace = 3;
            } else {
                // A file that ends here gives no voxel size, and -1 marks that.
                voxelSizeX = voxelSizeY = voxelSizeZ = -1.0f;
                voxelSizeFlag = talairachSpace = false;
            }
            if (!in.atEnd()) {
                for (qint32 &v : trailingIntegers)
                    v = in.i32();
            } else {
                trailingIntegers[0] = trailingIntegers[1] = trailingIntegers[2] = -1;
            }
        }
    }

    // Integer division: a dimension of 255 gives a centre of 127.
    centerX = float(dimX / 2);
    centerY = float(dimY / 2);
    centerZ = float(dimZ / 2);

    // Only "/" separates: a backslash is part of the name.
    filePath = path;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        fileName = path.mid(slash + 1);
        folder = path.left(slash + 1);
    } else {
        fileName = path;
        folder = LXSTCore::currentDirWithSlash();
        filePath = LXSTCore::joinPath(folder, fileName);
    }
    return true;
}
