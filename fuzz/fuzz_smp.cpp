// Feeds arbitrary bytes to the surface-map reader and colours the mesh from
// the maps it read: each alone, with every sign mode, and all together with
// a selection the input chooses (entries outside the list too).
//
// The input is a mesh head and a map file (tools/fuzzmesh.h): the mesh is
// made from the head and the map file's vertex count, so that its size, its
// hidden vertices, its triangles around a vertex, its second surface and its
// curvature colours all come from the input.
#include "docsmp.h"
#include "docsrf.h"
#include "fuzzmesh.h"
#include "largeblock.h"
#include "lxstcore.h"
#include "smpmap.h"
#include "srfwriter.h"

#include <QBuffer>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

DocSRF *makeMesh(LXSTCore *core, const FuzzMeshHead &head, int vertices)
{
    auto *mesh = new DocSRF(core);
    QByteArray bytes = writeSrf(head.mesh(vertices));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (!mesh->read(&buffer, QStringLiteral("fuzz.srf"))) std::abort();
    if (head.has(FuzzMeshHead::SecondVertexSet) && mesh->vertexCount > 0) {
        const size_t n = size_t(mesh->vertexCount);
        mesh->secondVertexX = LargeBlock::allocateArray<float>(n);
        mesh->secondVertexY = LargeBlock::allocateArray<float>(n);
        mesh->secondVertexZ = LargeBlock::allocateArray<float>(n);
        if (!mesh->secondVertexX || !mesh->secondVertexY || !mesh->secondVertexZ) std::abort();
        const float scale = head.secondSetScale();
        for (size_t v = 0; v < n; ++v) {
            mesh->secondVertexX[v] = mesh->vertexX[v] * scale;
            mesh->secondVertexY[v] = mesh->vertexY[v] * scale;
            mesh->secondVertexZ[v] = mesh->vertexZ[v] * scale;
        }
        mesh->hasSecondVertexSet = true;
    }
    return mesh;
}

// The mesh of the last input, made again only when the head or the vertex
// count changes (most inputs change only the map file).
DocSRF *meshFor(const FuzzMeshHead &head, int vertices)
{
    static LXSTCore *core = new LXSTCore;
    static DocSRF *mesh = nullptr;
    static QByteArray made;
    const QByteArray key = head.toBytes() + QByteArray::number(vertices);
    if (!mesh || key != made) {
        delete mesh;
        mesh = makeMesh(core, head, vertices);
        made = key;
    }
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
    if (size < size_t(FuzzMeshHead::Size)) return 0;
    const FuzzMeshHead head(reinterpret_cast<const char *>(data));
    data += FuzzMeshHead::Size;
    size -= FuzzMeshHead::Size;
    // The map file's vertex count, after its 16-bit version.
    qint32 claimed = 0;
    if (size >= 6) claimed = qFromLittleEndian<qint32>(data + 2);
    DocSRF *mesh = meshFor(head, head.meshVertexCount(claimed));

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
    set.selectedCount = head.selectionCount();
    for (size_t k = 0; k < set.selectedMaps.size(); ++k)
        set.selectedMaps[k] = head.selectionEntry(int(k));
    colourAndCheck(*mesh);
    return 0;
}
