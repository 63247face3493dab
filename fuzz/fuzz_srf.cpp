// Feeds arbitrary bytes to the mesh reader and runs what the viewers call on
// a loaded mesh; every index must stay inside the mesh.
#include "docsrf.h"
#include "lxstcore.h"
#include "srfneighbors.h"

#include <QBuffer>
#include <QDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static LXSTCore *core = new LXSTCore;
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    DocSRF doc(core);
    if (!doc.read(&buffer, QStringLiteral("fuzz.srf"))) return 0;
    int edges = 0;
    float lo = 0, hi = 0;
    doc.edgeStatistics(edges, lo, hi);
    doc.meanNumberOfNeighbors();
    doc.restoreOrSaveVertexColors();
    doc.restoreOrSaveVertexColors();
    for (qint32 t = 0; t < 3 * doc.triangleCount; ++t) {
        if (doc.triangles[t] < 0 || doc.triangles[t] >= doc.vertexCount) std::abort();
    }
    for (qint32 s = 0; doc.hasStrips && s < doc.stripLength; ++s) {
        if (doc.strips[s] >= doc.vertexCount) std::abort();
    }
    return 0;
}
