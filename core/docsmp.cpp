#include "docsmp.h"

#include "bytecursor.h"
#include "docsrf.h"
#include "lxstcore.h"
#include "smpmap.h"

#include <QFile>
#include <QFileInfo>

#include <limits>
#include <new>

namespace {

// The mesh file name recorded in a map file keeps at most this many
// characters; map names are kept whole.
constexpr int MaxMeshNameLength = 1023;

// The fewest bytes a map's header takes in a file of the given version (its
// name reduced to the NUL, no lag fields).
qint64 minimumMapHeaderBytes(int version)
{
    qint64 bytes = 4 + 8 + 12 + 1;            // cluster size, thresholds, counts, name
    if (version >= 2) bytes += 1 + 6 + 1 + 4; // cluster check, colours, own-colour flag, opacity
    if (version >= 3) bytes += 4;             // map type
    if (version >= 4) bytes += 4 + 6;         // above-upper flag, negative colours
    return bytes;
}

MapColor readColor(ByteCursor &in)
{
    MapColor c;
    c.red = in.u8();
    c.green = in.u8();
    c.blue = in.u8();
    return c;
}

} // namespace

DocSMP::~DocSMP()
{
    clearMaps();
}

bool DocSMP::createMaps(int n)
{
    return createMaps(n, true);
}

bool DocSMP::createMaps(int n, bool zeroValues)
{
    for (int i = 0; i < n; ++i) {
        auto *map = new (std::nothrow) SMPMap(this);
        if (map && vertexCount > 0) {
            map->values = zeroValues ? new (std::nothrow) float[size_t(vertexCount)]()
                                     : new (std::nothrow) float[size_t(vertexCount)];
            if (!map->values) {
                delete map;
                map = nullptr;
            }
        }
        if (!map) {
            clearMaps();
            return false;
        }
        maps.append(map);
    }
    selectedMaps.assign(size_t(qMax(n, 0)), 0);
    for (int i = 0; i < maps.size(); ++i)
        maps[i]->setColorsByIndex(i);
    fileName = QStringLiteral("untitled.smp");
    selectedCount = 0;
    return true;
}

void DocSMP::clearMaps()
{
    qDeleteAll(maps);
    maps.clear();
    selectedMaps.clear();
    selectedCount = 0;
}

int DocSMP::selectedSlots() const
{
    return int(qBound<qint64>(0, qint64(selectedCount), qint64(selectedMaps.size())));
}

SMPMap *DocSMP::selectedMap(int slot) const
{
    if (maps.isEmpty() || slot < 0 || slot >= selectedSlots()) return nullptr;
    const qint32 index = selectedMaps[size_t(slot)];
    return maps.at(index >= 0 && index < maps.size() ? index : 0);
}

bool DocSMP::load(const QString &path)
{
    QFile file;
    if (!openFileForReading(file, path)) return false;
    return read(&file, path);
}

bool DocSMP::read(QIODevice *device, const QString &path)
{
    clearMaps();
    ByteCursor in(device);
    const bool byValue = mesh->core->byteOrderFlag;

    const int version = in.i16();
    if (version > 4) return false;
    const qint32 vCount = in.i32();
    if (vCount != mesh->vertexCount) return false;
    vertexCount = vCount;
    const int mapCount = in.i16();
    qint32 headerType = 0, headerLags = 0;
    if (version <= 2) {
        headerType = in.i16();
        headerLags = in.i16();
    }
    meshFileName = QString::fromLatin1(in.cString(MaxMeshNameLength));

    // Every map header must fit in what is left, and so must every map's
    // values but for the second half of the last one (see below).
    const qint64 valueBytes = qint64(qMax(vCount, 0)) * 4;
    if (mapCount > 0 &&
        qint64(mapCount) * (minimumMapHeaderBytes(version) + valueBytes) - valueBytes / 2 >
            in.remaining())
        return false;
    // Every value is written below (those past the end of the file as 0).
    if (!createMaps(mapCount, false)) return false;

    for (SMPMap *map : std::as_const(maps)) {
        if (version <= 2) {
            map->mapType = headerType;
            map->maxLag = qMax(headerLags - 1, 0);
        } else {
            map->mapType = in.i32();
            if (map->mapType == 3) {
                map->lagCount = in.i32();
                map->minLag = in.i32();
                map->maxLag = in.i32();
                map->showLagValues = in.i32() != 0;
            }
        }
        map->clusterSize = in.i32();
        if (version >= 2) map->clusterCheck = in.u8() != 0;
        map->lowerThreshold = in.f32();
        map->upperThreshold = in.f32();
        if (version >= 4) map->showAboveUpper = in.i32() != 0;
        map->df1 = in.i32();
        map->df2 = in.i32();
        map->auxiliaryCount = in.i32();
        if (version >= 2) {
            map->positiveMinColor = readColor(in);
            map->positiveMaxColor = readColor(in);
        }
        if (version >= 4) {
            map->negativeMinColor = readColor(in);
            map->negativeMaxColor = readColor(in);
        }
        if (version >= 2) {
            map->useOwnColors = in.u8() != 0;
            map->opacity = in.f32();
        }
        map->name = QString::fromLatin1(in.cString(std::numeric_limits<int>::max()));
        // Values cut short read as 0, but a block less than half there is
        // not a map: a tiny file cannot claim a mesh's worth of maps.
        if (valueBytes > 2 * in.remaining()) {
            clearMaps();
            return false;
        }
        readArray32(in, map->values, vCount, byValue);
    }
    fileName = path;
    return true;
}

bool DocSRF::loadSMP(const QString &path)
{
    if (!QFileInfo::exists(path)) return false;
    // Read into a set of its own: a file that cannot be read leaves the
    // mesh's maps as they were.
    auto *set = new (std::nothrow) DocSMP(this);
    if (!set) return false;
    if (!set->load(path)) {
        delete set;
        return false;
    }
    delete surfaceMaps;
    surfaceMaps = set;
    return true;
}
