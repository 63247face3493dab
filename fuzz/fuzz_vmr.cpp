// Feeds arbitrary bytes to the volume reader; a load must fail or succeed
// cleanly, and a loaded volume must hold what its fields say.
#include "docvmr.h"
#include "lxstcore.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static LXSTCore *core = new LXSTCore;
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    DocVMR doc(core);
    if (doc.read(&buffer, QStringLiteral("fuzz.vmr"))) {
        const qint64 n = qint64(doc.dimX) * doc.dimY * doc.dimZ;
        unsigned sum = doc.voxels[0] + doc.voxels[n - 1];
        if (doc.transformationValueStarts.size() != doc.transformationCount) std::abort();
        for (float v : doc.transformationValues)
            sum += v > 0;
        (void)sum;
    }
    return 0;
}
