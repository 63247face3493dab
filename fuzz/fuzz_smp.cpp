// Feeds arbitrary bytes to the surface-map reader, against a small mesh, and
// colours the mesh from the maps it read: each alone, with every sign mode,
// and all together with selection entries outside the list.
#include "docsmp.h"
#include "docsrf.h"
#include "lxstcore.h"
#include "smpmap.h"
#include "srfwriter.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

// The mesh of the seed corpus: 26 vertices.
DocSRF *smallMesh(LXSTCore *core)
{
    auto *mesh = new DocSRF(core);
    QByteArray bytes = writeSrf(syntheticBrainMesh(5, 6));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (!mesh->read(&buffer, QStringLiteral("small.srf"))) std::abort();
    return mesh;
}

void colourAndCheck(DocSRF &mesh)
{
    mesh.restoreOrSaveVertexColors();
    mesh.applySMPColors();
    // Visible vertices keep a code that is not negative; hidden ones stay hidden.
    for (qint32 v = 0; v < mesh.vertexCount; ++v) {
        if ((mesh.colorCodes[v] < 0) != (mesh.savedColorCodes[v] < 0)) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static LXSTCore *core = new LXSTCore;
    static DocSRF *mesh = smallMesh(core);
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    delete mesh->surfaceMaps;
    mesh->surfaceMaps = new DocSMP(mesh);
    DocSMP &set = *mesh->surfaceMaps;
    if (!set.read(&buffer, QStringLiteral("fuzz.smp"))) {
        if (!set.maps.isEmpty()) std::abort();
        return 0;
    }
    if (set.selectedMaps.size() != size_t(set.maps.size()) || set.selectedCount != 0) std::abort();
    const int alone = qMin(int(set.maps.size()), 16);
    for (int i = 0; i < alone; ++i) {
        set.selectedCount = 1;
        set.selectedMaps[0] = i;
        for (int mode = 0; mode < 4; ++mode) {
            set.maps[i]->signMode = mode;
            colourAndCheck(*mesh);
        }
    }
    set.selectedCount = set.maps.size() + 2;
    for (size_t k = 0; k < set.selectedMaps.size(); ++k)
        set.selectedMaps[k] = qint32(k * 7) - 3;
    colourAndCheck(*mesh);
    return 0;
}
