// Surface maps on a 200 000-vertex brain surface, each against a baseline in
// the same run (counter "ratio"):
// - one recolouring after a threshold change (codes restored, one map that
//   colours about a tenth of the vertices in patches, cluster check on with
//   cluster size 50, averaging) against one computation of the vertex
//   normals, the same walk over the neighbour rings;
// - loading a .smp file of 10 maps against a plain read of its bytes into a
//   buffer that is reused.
// Everything runs on one core.

#include "baselineratio.h"
#include "benchreporter.h"
#include "docsmp.h"
#include "docsrf.h"
#include "lxstcore.h"
#include "smpmap.h"
#include "smpwriter.h"
#include "srfwriter.h"
#include "vmrwriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A map of t values in patches: blobs of a few units that together cover
// about a tenth of the surface above the threshold 4, and single-vertex
// specks that the cluster filter removes.
QVector<float> patchyMap(const SrfContent &mesh, quint32 seed)
{
    const int n = mesh.vertexCount();
    QVector<float> values(n, 0.0f);
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const double sigma = 4.5;
    for (int b = 0; b < 24; ++b) {
        const int centre = int(next() % quint32(n));
        const float cx = mesh.x[centre], cy = mesh.y[centre], cz = mesh.z[centre];
        for (int i = 0; i < n; ++i) {
            const float dx = mesh.x[i] - cx, dy = mesh.y[i] - cy, dz = mesh.z[i] - cz;
            const double d2 = double(dx * dx + dy * dy + dz * dz);
            if (d2 > 16.0 * sigma * sigma) continue;
            values[i] = qMax(values[i], float(10.0 * std::exp(-d2 / (2.0 * sigma * sigma))));
        }
    }
    for (int s = 0; s < 300; ++s)
        values[int(next() % quint32(n))] = 5.0f;
    return values;
}

struct Fixture
{
    QTemporaryDir dir;
    QString srf, smp;
    LXSTCore core;
    DocSRF *coloured = nullptr; // the mesh that is recoloured
    DocSRF *normals = nullptr;  // a second copy for the baseline
    double colouredFraction = 0.0;

    Fixture()
    {
        const SrfContent brain = syntheticBrainMesh(400, 500);
        SmpContent maps;
        maps.vertexCount = brain.vertexCount();
        for (int m = 0; m < 10; ++m) {
            SmpMapContent map;
            map.name = "map " + QByteArray::number(m);
            map.values = patchyMap(brain, 17u + quint32(m));
            maps.maps.append(map);
        }
        srf = dir.filePath("brain.srf");
        smp = dir.filePath("brain.smp");
        if (!writeFileBytes(srf, writeSrf(brain)) || !writeFileBytes(smp, writeSmp(maps))) {
            std::fprintf(stderr, "cannot write the benchmark files\n");
            std::exit(1);
        }
        coloured = new DocSRF(&core);
        normals = new DocSRF(&core);
        if (!coloured->load(srf) || !normals->load(srf) || !coloured->loadSMP(smp)) {
            std::fprintf(stderr, "cannot read the benchmark files\n");
            std::exit(1);
        }
        DocSMP *set = coloured->surfaceMaps;
        set->selectedCount = 1;
        set->selectedMaps[0] = 0;
        coloured->restoreOrSaveVertexColors();
        coloured->applySMPColors();
        int count = 0;
        for (qint32 v = 0; v < coloured->vertexCount; ++v)
            count += coloured->colorCodes[v] >= VertexColor::PackedBase;
        colouredFraction = double(count) / coloured->vertexCount;
        std::printf("mesh: %d vertices, %d triangles; map colours %.1f %% of them\n",
                    coloured->vertexCount, coloured->triangleCount, 100.0 * colouredFraction);
    }
    ~Fixture()
    {
        delete coloured;
        delete normals;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_RecolourAgainstNormals(benchmark::State &state)
{
    Fixture &f = fixture();
    SMPMap *map = f.coloured->surfaceMaps->maps[0];
    map->clusterCheck = true;
    map->clusterSize = 50;
    bool up = false;
    benchratio::runAgainstBaseline(
        state,
        [&] {
            // What the mesh view does for a new threshold.
            up = !up;
            map->lowerThreshold = up ? 4.1f : 4.0f;
            map->fixThresholds();
            f.coloured->restoreOrSaveVertexColors();
            f.coloured->applySMPColors();
            benchmark::DoNotOptimize(f.coloured->colorCodes);
        },
        [&] {
            f.normals->computeVertexNormals();
            benchmark::DoNotOptimize(f.normals->normalX);
        });
    state.counters["coloured_fraction"] = f.colouredFraction;
}

void BM_LoadSMPAgainstPlainRead(benchmark::State &state)
{
    Fixture &f = fixture();
    QByteArray buffer(int(QFileInfo(f.smp).size()), '\0');
    benchratio::runAgainstBaseline(
        state,
        [&] {
            if (f.coloured->loadSMP(f.smp) && f.coloured->surfaceMaps->maps.size() == 10)
                return true;
            state.SkipWithError("the map file did not load");
            return false;
        },
        [&] {
            QFile file(f.smp);
            if (!file.open(QIODevice::ReadOnly) || file.read(buffer.data(), buffer.size()) < 0) {
                state.SkipWithError("cannot read the map file");
                return false;
            }
            benchmark::DoNotOptimize(buffer.data());
            return true;
        });
    state.counters["file_MB"] = double(buffer.size()) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_RecolourAgainstNormals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSMPAgainstPlainRead)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BenchReporter reporter;
    return reporter.run();
}
