// Feeds arbitrary bytes to the reader of volume maps of formats 1 to 4 for
// a small volume that the input's first bytes describe (fuzzvolume.h), then
// runs cluster checks on every map that loaded: every value the box names
// must be there and every voxel byte must come back.
#include "docvmp.h"
#include "fuzzvolume.h"
#include "vmpmap.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::unique_ptr<DocVMR> volume = takeFuzzVolume(data, size);
    if (!volume) return 0;
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    DocVMP set(volume.get());
    const int result = set.read(&buffer, QStringLiteral("fuzz.vmp"));
    if (result != 1) {
        if (!set.maps.isEmpty()) std::abort();
        return 0;
    }
    const qint64 n = set.valueCount();
    if (n <= 0 || set.selectedMaps.size() != set.maps.size()) std::abort();
    for (VMPMap *map : std::as_const(set.maps)) {
        volatile float sum = map->values[0] + map->values[n - 1];
        (void)sum;
        checkClusters(*volume, *map);
    }
    return 0;
}
