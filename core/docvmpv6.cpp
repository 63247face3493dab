#include "docvmpv6.h"

#include "bytecursor.h"
#include "docvmr.h"
#include "lxstcore.h"
#include "mapreading.h"
#include "vmpv6map.h"

#include <QFile>

#include <climits>
#include <cstdlib>

namespace {

// A name in the file holds at most this many characters.
constexpr int MaxNameLength = 259;
// The first four bytes of the file; required of files named .vmp.
constexpr quint32 Magic = 0xa1b2c3d4;

// The fewest bytes one map's fields take in a file of this version: names
// that are only their NUL, no lag fields and no table rows.
qint64 minimumMapBytes(int version)
{
    qint64 n = 1 + 3 + 3; // name, positive colours
    if (version >= 3) n += 4 + 4 + 4 + 3 + 3 + 1 + 4;
    if (version >= 5) n += 4 + 1 + 4 + 4 + 4 + 1 + 4 + 4 + 4;
    if (version >= 6) n += 1;
    return n;
}

qint64 extentOf(qint32 start, qint32 end, qint32 resolution)
{
    if (resolution < 1 || end < start) return 0;
    return (qint64(end) - start) / resolution;
}

// start - offset, false when that leaves 32 bits.
bool lessOffset(qint32 stored, qint32 offset, qint32 &result)
{
    const qint64 v = qint64(stored) - offset;
    if (v < INT_MIN || v > INT_MAX) return false;
    result = qint32(v);
    return true;
}

} // namespace

DocVMPv6::DocVMPv6(DocVMR *owner) : volume(owner) {}

DocVMPv6::~DocVMPv6()
{
    clearMaps();
}

qint64 DocVMPv6::extentX() const
{
    return extentOf(xStart, xEnd, resolution);
}

qint64 DocVMPv6::extentY() const
{
    return extentOf(yStart, yEnd, resolution);
}

qint64 DocVMPv6::extentZ() const
{
    return extentOf(zStart, zEnd, resolution);
}

qint64 DocVMPv6::valueCount() const
{
    return qMax<qint64>(0, lx::checkedProduct(lx::checkedProduct(extentX(), extentY()), extentZ()));
}

bool DocVMPv6::boxFits() const
{
    if (resolution < 1) return false;
    const qint64 spans[3] = {qint64(xEnd) - xStart, qint64(yEnd) - yStart, qint64(zEnd) - zStart};
    const qint32 dims[3] = {volume->dimX, volume->dimY, volume->dimZ};
    for (int axis = 0; axis < 3; ++axis) {
        // The end lies just outside the maps: a box over the whole framing
        // cube has a span of the cube's edge.
        if (spans[axis] < 0 || spans[axis] > qMax(volume->framingCubeDim, dims[axis])) return false;
    }
    return true;
}

void DocVMPv6::clearMaps()
{
    qDeleteAll(maps);
    maps.clear();
    parameterNames.clear();
    selectedMaps.clear();
}

void DocVMPv6::createMaps(qint32 count, qint32 timePoints, qint32 parameters)
{
    createMaps(count, timePoints, parameters, true);
}

void DocVMPv6::createMaps(qint32 count, qint32 timePoints, qint32 parameters, bool nameParameters)
{
    count = qMax(count, 0);
    timePoints = qMax(timePoints, 0);
    parameters = qMax(parameters, 0);
    const qint64 n = valueCount();
    maps.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        auto *m = new VMPv6Map(this);
        if (n > 0) {
            m->values = static_cast<float *>(std::calloc(size_t(n), sizeof(float)));
            if (!m->values) std::exit(1);
        }
        maps.append(m);
    }
    selectedMaps = QVector<qint32>(count, 0);
    for (qint32 i = 0; i < count; ++i) {
        VMPv6Map *m = maps.at(i);
        m->timeCourse = QVector<float>(timePoints, 0.0f);
        m->parameterValues = QVector<float>(parameters, 0.0f);
        m->name = QStringLiteral("Component %1").arg(i + 1);
        m->setColorsByIndex(i);
    }
    parameterNames.clear();
    if (nameParameters) {
        parameterNames.reserve(parameters);
        for (qint32 p = 1; p <= parameters; ++p)
            parameterNames.append(QStringLiteral("Param %1").arg(p));
    }
    parameterRanges[0] = 0;
    parameterRanges[1] = parameters;
    parameterRanges[2] = parameterRanges[3] = 0;
    fileName = QStringLiteral("untitled.vmp");
    selectedCount = 0;
    mapCount = count;
    timePointCount = timePoints;
    parameterCount = parameters;
}

int DocVMPv6::load(const QString &path)
{
    QFile file;
    if (!openFileForReading(file, path)) return 0;
    return read(&file, path);
}

int DocVMPv6::read(QIODevice *device, const QString &path)
{
    ByteCursor in(device);
    const qint64 start = in.pos();
    clearMaps();

    // Files named .vmp must open with the magic number; other names may
    // leave it out and start with the version.
    const bool vmpSuffix = LXSTCore::fileSuffix(path) == QLatin1String("vmp");
    if (in.u32() != Magic) {
        if (vmpSuffix) return 2;
        in.seek(start);
    }
    const qint16 fileVersion = in.i16();
    if (fileVersion < 5 && vmpSuffix) return 2;
    if (fileVersion == 1 || fileVersion > 6) return 0;
    version = fileVersion;

    if (version >= 3) in.i16(); // not used
    const qint32 count = in.i32();
    const qint32 timePoints = in.i32();
    const qint32 parameters = in.i32();
    qint32 ranges[4] = {0, 0, 0, 0};
    if (version >= 4) {
        for (qint32 &r : ranges)
            r = in.i32();
    }
    qint32 box[7];
    for (qint32 &b : box)
        b = in.i32();
    for (int i = 0; i < 3; ++i)
        in.i32(); // the volume dimensions, not used

    if (!lessOffset(box[0], volume->offsetX, xStart) ||
        !lessOffset(box[1], volume->offsetX, xEnd) ||
        !lessOffset(box[2], volume->offsetY, yStart) ||
        !lessOffset(box[3], volume->offsetY, yEnd) ||
        !lessOffset(box[4], volume->offsetZ, zStart) || !lessOffset(box[5], volume->offsetZ, zEnd))
        return 0;
    resolution = box[6];

    // Counts, box and resolution must make sense for this volume, every map's
    // fields and every parameter's name (at least its NUL) must be in the
    // file and at least half of the declared values; those missing at its
    // end read as 0.
    if (count < 0 || timePoints < 0 || parameters < 0 || !boxFits()) return 0;
    const qint64 headerBytes = lx::checkedSum(
        lx::checkedSum(3, lx::checkedProduct(count, minimumMapBytes(version))), parameters);
    const qint64 valuesPerMap =
        lx::checkedSum(lx::checkedSum(timePoints, parameters), valueCount());
    const qint64 valueBytes = lx::checkedProduct(lx::checkedProduct(valuesPerMap, count), 4);
    if (headerBytes > in.remaining() ||
        !lx::halfInFile(lx::checkedSum(headerBytes, valueBytes), in.remaining()))
        return 0;

    // The parameters' names come from the file: names made for them here
    // would cost far more than the byte each takes there.
    createMaps(count, timePoints, parameters, false);
    if (version >= 4) {
        for (int i = 0; i < 4; ++i)
            parameterRanges[i] = ranges[i];
    }
    for (QString &name : linkedFileNames)
        name = lx::readMapName(in, MaxNameLength);

    for (VMPv6Map *m : std::as_const(maps)) {
        if (version >= 3) {
            m->mapType = in.i32();
            m->lowerThreshold = in.f32();
            m->upperThreshold = in.f32();
        }
        m->name = lx::readMapName(in, MaxNameLength);
        m->positiveMinColor = lx::readMapColor(in);
        m->positiveMaxColor = lx::readMapColor(in);
        if (version >= 3) {
            m->negativeMinColor = lx::readMapColor(in);
            m->negativeMaxColor = lx::readMapColor(in);
            m->useOwnColors = in.u8() != 0;
        }
        if (version >= 6) in.cString(0); // a further name, not used
        if (version >= 3) m->opacity = in.f32();
        if (version < 5) continue;
        if (m->mapType == 3) {
            m->lagCount = in.i32();
            m->minLag = in.i32();
            m->maxLag = in.i32();
            m->showLagValues = in.i32() != 0;
        }
        m->clusterSize = in.i32();
        m->clusterCheck = in.u8() != 0;
        m->showAboveUpper = in.i32() != 0;
        m->df1 = in.i32();
        m->df2 = in.i32();
        m->signMode = in.u8();
        m->auxiliaryCount = in.i32();
        const qint32 rows = in.i32();
        if (rows < 0 || !lx::halfInFile(lx::checkedProduct(rows, 12), in.remaining())) {
            clearMaps();
            return 0;
        }
        m->fdrCount = rows;
        m->fdrTable = QVector<float>(3 * qsizetype(rows), 0.0f);
        lx::readFloats(in, m->fdrTable.data(), 3 * qint64(rows));
        m->fdrTrailingValue = in.i32();
    }

    if (timePointCount > 0) {
        for (VMPv6Map *m : std::as_const(maps))
            lx::readFloats(in, m->timeCourse.data(), timePointCount);
    }
    if (parameterCount > 0) {
        parameterNames.reserve(parameterCount);
        for (qint32 p = 0; p < parameterCount; ++p)
            parameterNames.append(lx::readMapName(in, MaxNameLength));
        for (VMPv6Map *m : std::as_const(maps))
            lx::readFloats(in, m->parameterValues.data(), parameterCount);
    }
    const qint64 n = valueCount();
    if (!lx::halfInFile(lx::checkedProduct(4 * n, mapCount), in.remaining())) {
        clearMaps();
        return 0;
    }
    for (VMPv6Map *m : std::as_const(maps))
        lx::readFloats(in, m->values, n);

    fileName = path;
    return 1;
}
