#include "docvmp.h"

#include "bytecursor.h"
#include "docvmr.h"
#include "mapreading.h"
#include "vmpmap.h"

#include <QFile>

#include <climits>
#include <cstdlib>

namespace {

// A map name holds at most this many characters.
constexpr int MaxNameLength = 255;
// The first four bytes of a newer-format file.
constexpr quint32 NewerFormatMagic = 0xa1b2c3d4;

// The fewest bytes a map's fields take in a file of this version: a name
// that is only its NUL and no lag fields.
qint64 minimumMapBytes(int version)
{
    switch (version) {
    case 0:
    case 1:
        return 15;
    case 2:
        return 37;
    case 3:
        return 51;
    default:
        return 55;
    }
}

// An "int" field: 16 bits wide in versions 0 and 1, 32 bits from version 2 on.
qint32 readFileInt(ByteCursor &in, int bytes)
{
    return bytes == 2 ? in.i16() : in.i32();
}

// One map's fields from its type to its name, as a file of this version
// holds them, into m; the name into *name, or passed over when name is null.
void readMapFields(ByteCursor &in, int version, StatMapSettings &m, QString *name)
{
    const int intBytes = version <= 1 ? 2 : 4;
    if (version >= 3) {
        m.mapType = in.i32();
        if (m.mapType == 3) {
            m.lagCount = in.i32();
            m.minLag = in.i32();
            m.maxLag = in.i32();
            m.showLagValues = in.i32() != 0;
        }
    }
    m.clusterSize = readFileInt(in, intBytes);
    if (version >= 2) m.clusterCheck = in.u8() != 0;
    m.lowerThreshold = in.f32();
    m.upperThreshold = in.f32();
    if (version >= 3) m.showAboveUpper = in.i32() != 0;
    m.df1 = readFileInt(in, intBytes);
    m.df2 = readFileInt(in, intBytes);
    m.signMode = version == 4 ? in.i32() : 3;
    if (version >= 2) {
        m.auxiliaryCount = in.i32();
        m.positiveMinColor = lx::readMapColor(in);
        m.positiveMaxColor = lx::readMapColor(in);
    }
    if (version >= 3) {
        m.negativeMinColor = lx::readMapColor(in);
        m.negativeMaxColor = lx::readMapColor(in);
    }
    if (version >= 2) {
        m.useOwnColors = in.u8() != 0;
        m.opacity = in.f32();
    }
    if (name)
        *name = lx::readMapName(in, MaxNameLength);
    else
        in.cString(0); // read to its NUL, nothing kept
}

} // namespace

DocVMP::DocVMP(DocVMR *owner) : volume(owner) {}

DocVMP::~DocVMP()
{
    clearMaps();
}

void DocVMP::clearMaps()
{
    qDeleteAll(maps);
    maps.clear();
    selectedMaps.clear();
}

qint64 DocVMP::valueCount() const
{
    const qint64 ex = qint64(xEnd) - xStart + 1;
    const qint64 ey = qint64(yEnd) - yStart + 1;
    const qint64 ez = qint64(zEnd) - zStart + 1;
    if (ex <= 0 || ey <= 0 || ez <= 0) return 0;
    return qMax<qint64>(0, lx::checkedProduct(lx::checkedProduct(ex, ey), ez));
}

qint64 DocVMP::valueIndex(qint32 x, qint32 y, qint32 z) const
{
    if (x < xStart || x > xEnd || y < yStart || y > yEnd || z < zStart || z > zEnd) return -1;
    const qint64 ex = qint64(xEnd) - xStart + 1;
    const qint64 ey = qint64(yEnd) - yStart + 1;
    return (qint64(z) - zStart) * ex * ey + (qint64(y) - yStart) * ex + (qint64(x) - xStart);
}

int DocVMP::load(const QString &path)
{
    QFile file;
    if (!openFileForReading(file, path)) return 0;
    return read(&file, path);
}

int DocVMP::read(QIODevice *device, const QString &path)
{
    ByteCursor in(device);
    const qint64 start = in.pos();

    const quint16 version = in.u16();
    if (version > 4) {
        if (!in.seek(start)) return 0;
        return in.u32() == NewerFormatMagic ? 2 : 0;
    }
    const int intBytes = version <= 1 ? 2 : 4;
    auto readInt = [&in, intBytes]() { return readFileInt(in, intBytes); };

    const qint32 count = readInt();
    // A count the rest of the file cannot hold is refused like no maps at all.
    if (count <= 0 || !in.fits(count, minimumMapBytes(version))) return 0;
    clearMaps();

    // A first pass over every field before the values decides whether the
    // file fits this volume and holds its values, so that a refused file
    // makes no map: nothing the count implies is allocated before that.
    qint32 headerMapType = 1;
    qint32 headerLagCount = 0;
    if (version <= 2) {
        headerMapType = readInt();
        headerLagCount = readInt();
    }
    const qint64 mapFieldsStart = in.pos();
    StatMapSettings skipped;
    for (qint32 i = 0; i < count; ++i)
        readMapFields(in, version, skipped, nullptr);

    volumeDimX = readInt();
    volumeDimY = readInt();
    volumeDimZ = readInt();
    if (volumeDimX != volume->dimX || volumeDimY != volume->dimY) return 0;

    xStart = readInt();
    xEnd = readInt();
    yStart = readInt();
    yEnd = readInt();
    zStart = readInt();
    zEnd = readInt();
    resolution = readInt();
    if (resolution != 1) return 0;
    const qint64 valuesStart = in.pos();

    // Every extent at least 1, and at least half of the declared values in
    // the file; those missing at its end read as 0.
    const qint64 ex = qint64(xEnd) - xStart + 1;
    const qint64 ey = qint64(yEnd) - yStart + 1;
    const qint64 ez = qint64(zEnd) - zStart + 1;
    const qint64 perMap = lx::checkedProduct(lx::checkedProduct(ex, ey), ez);
    const qint64 declared = lx::checkedProduct(lx::checkedProduct(perMap, count), 4);
    if (ex <= 0 || ey <= 0 || ez <= 0 || !lx::halfInFile(declared, in.remaining())) return 0;

    // A file recorded for a volume of another depth is centred on this one.
    if (volumeDimZ != volume->dimZ) {
        const qint64 shift = (qint64(volume->dimZ) - volumeDimZ) / 2; // toward zero
        const qint64 newStart = zStart + shift;
        const qint64 newEnd = zEnd + shift;
        if (newStart < 0 || newEnd > INT_MAX) return 0;
        zStart = qint32(newStart);
        zEnd = qint32(newEnd);
    }

    // The file is accepted: the maps, their fields and their values.
    if (!in.seek(mapFieldsStart)) return 0;
    selectedMaps = QVector<qint32>(count, 0);
    maps.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        auto *m = new VMPMap(this);
        maps.append(m);
        if (version <= 2) {
            m->mapType = headerMapType;
            m->lagCount = headerLagCount;
            m->minLag = m->maxLag = 0;
            m->showLagValues = false;
        }
        readMapFields(in, version, *m, &m->name);
    }
    if (!in.seek(valuesStart)) {
        clearMaps();
        return 0;
    }
    for (VMPMap *m : std::as_const(maps)) {
        m->values = static_cast<float *>(std::calloc(size_t(perMap), sizeof(float)));
        if (!m->values) std::exit(1);
    }
    for (VMPMap *m : std::as_const(maps))
        lx::readFloats(in, m->values, perMap);
    fileName = path;
    return 1;
}
