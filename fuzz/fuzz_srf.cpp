// Feeds arbitrary bytes to the mesh reader and runs what the viewers call on
// a loaded mesh; every index must stay inside the mesh.
//
// The input is one mesh file, or two joined by secondSetSeparator: the part
// after it becomes the file "second.srf" in a folder of the target's own,
// the name the seeds give as their second surface, so that the reader of
// the second vertex set is reached too.
#include "docsrf.h"
#include "lxstcore.h"
#include "srfneighbors.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char secondSetSeparator[] = "\n--second vertex set--\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static LXSTCore *core = new LXSTCore;
    // Removed again when the process ends normally.
    static QTemporaryDir folder;
    static const bool inFolder = QDir::setCurrent(folder.path());
    if (!inFolder) std::abort();

    const size_t separatorSize = sizeof(secondSetSeparator) - 1;
    const void *separator = memmem(data, size, secondSetSeparator, separatorSize);
    const size_t meshSize =
        separator ? size_t(static_cast<const uint8_t *>(separator) - data) : size;
    QFile::remove(QStringLiteral("second.srf"));
    if (separator) {
        QFile second(QStringLiteral("second.srf"));
        if (!second.open(QIODevice::WriteOnly)) std::abort();
        const size_t start = meshSize + separatorSize;
        second.write(reinterpret_cast<const char *>(data) + start, qint64(size - start));
    }

    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(meshSize));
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
    if (doc.hasSecondVertexSet && doc.vertexCount > 0) {
        // Each array holds one value per vertex.
        const qint32 last = doc.vertexCount - 1;
        volatile float sum =
            doc.secondVertexX[last] + doc.secondVertexY[last] + doc.secondVertexZ[last];
        (void)sum;
    }
    return 0;
}
