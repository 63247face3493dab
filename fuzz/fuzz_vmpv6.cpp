// Feeds arbitrary bytes to the reader of newer-format volume maps for a
// small volume that the input's first bytes describe (fuzzvolume.h), once
// under a .vmp name (magic number required) and once under another; a
// loaded set is resampled both ways into display maps, which get cluster
// checks. Every array must hold what its count says, and a display map
// covers only voxels of the volume, whatever framing cube it claims: none
// when the box lies wholly outside it.
#include "docvmp.h"
#include "docvmpv6.h"
#include "fuzzvolume.h"
#include "vmpmap.h"
#include "vmpv6map.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

void checkSet(const DocVMPv6 &set)
{
    const qint64 n = set.valueCount();
    if (set.maps.size() != set.mapCount || set.selectedMaps.size() != set.mapCount ||
        set.parameterNames.size() != set.parameterCount)
        std::abort();
    for (const VMPv6Map *map : set.maps) {
        if (map->timeCourse.size() != set.timePointCount ||
            map->parameterValues.size() != set.parameterCount ||
            map->fdrTable.size() != 3 * qsizetype(map->fdrCount) || (n > 0 && !map->values))
            std::abort();
        if (n > 0) {
            volatile float sum = map->values[0] + map->values[n - 1];
            (void)sum;
        }
    }
}

// Whether the set's box (ends included) meets the volume on every axis.
bool boxMeetsVolume(const DocVMPv6 &set, const DocVMR &volume)
{
    return set.xStart < volume.dimX && set.xEnd >= 0 && set.yStart < volume.dimY && set.yEnd >= 0 &&
           set.zStart < volume.dimZ && set.zEnd >= 0;
}

void checkDisplay(const DocVMR &volume)
{
    const DocVMP *display = volume.displayMaps;
    if (!boxMeetsVolume(*volume.v6Maps, volume)) {
        if (display) std::abort();
        return;
    }
    if (!display || display->maps.size() != display->selectedCount || display->maps.size() != 2 ||
        display->xStart < 0 || display->yStart < 0 || display->zStart < 0 ||
        display->xEnd >= volume.dimX || display->yEnd >= volume.dimY ||
        display->zEnd >= volume.dimZ || display->valueCount() > voxelCount(volume))
        std::abort();
    const qint64 n = display->valueCount();
    for (VMPMap *map : display->maps) {
        volatile float sum = map->values[0] + map->values[n - 1];
        (void)sum;
        checkClusters(volume, *map);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::unique_ptr<DocVMR> volume = takeFuzzVolume(data, size);
    if (!volume) return 0;
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const char *name : {"fuzz.vmp", "fuzz.map"}) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        volume->v6Maps = new DocVMPv6(volume.get());
        DocVMPv6 &set = *volume->v6Maps;
        if (set.read(&buffer, QString::fromLatin1(name)) == 1) {
            checkSet(set);
            if (!set.maps.isEmpty()) {
                // The first and the last map, and an entry that names none.
                set.selectedCount = 3;
                set.selectedMaps = {0, qint32(set.maps.size() - 1), qint32(set.maps.size())};
                for (int interpolate = 0; interpolate < 2; ++interpolate) {
                    volume->prepareDisplayMaps(interpolate);
                    checkDisplay(*volume);
                }
            }
        } else if (!set.maps.isEmpty()) {
            std::abort();
        }
        delete volume->v6Maps;
        volume->v6Maps = nullptr;
        delete volume->displayMaps;
        volume->displayMaps = nullptr;
    }
    return 0;
}
