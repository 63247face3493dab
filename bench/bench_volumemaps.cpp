// Volume maps of the newer format, each against a baseline measured in the
// same run, alternating with it ("ratio" = work / baseline, medians):
// - loading a file of 30 maps over a 256^3 box at resolution 3 against
//   reading the file's bytes into fresh memory (goal: at most 1.5);
// - resampling one such map onto the 256^3 display voxels, nearest (goal: at
//   most 1.5) and trilinear (goal: at most 3), against writing as many
//   floats into fresh memory.
// The program exits non-zero when any benchmark reports an error.
#include "baselineratio.h"
#include "benchreporter.h"
#include "docvmp.h"
#include "docvmpv6.h"
#include "docvmr.h"
#include "lxstcore.h"
#include "vmpmap.h"
#include "vmpv6map.h"
#include "vmpv6writer.h"
#include "vmpwriter.h"
#include "vmrwriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int Edge = 256;
constexpr int Resolution = 3;

VmpV6Content thirtyMaps()
{
    VmpV6Content v;
    const int span = Edge - 1; // display voxels 0..255, 85 map voxels per axis
    const qint32 box[7] = {0, span, 0, span, 0, span, Resolution};
    std::copy(box, box + 7, v.box);
    const int e = span / Resolution;
    const double origin[3] = {0, 0, 0};
    for (int m = 0; m < 30; ++m) {
        VmpV6MapContent map;
        map.name = "Component " + QByteArray::number(m + 1);
        map.values = blobMapValues(e, e, e, origin, Resolution, sampleHeadBlobs(Edge, m));
        v.maps.append(map);
    }
    return v;
}

// A 256^3 volume in memory (the maps need only its dimensions) and the file.
struct Fixture
{
    QTemporaryDir dir;
    QString path;
    LXSTCore core;
    DocVMR volume{&core};

    Fixture()
    {
        volume.dimX = volume.dimY = volume.dimZ = Edge;
        path = dir.filePath("components.vmp");
        if (!writeFileBytes(path, writeVmpV6(thirtyMaps()))) {
            std::fprintf(stderr, "cannot write the benchmark file\n");
            std::exit(1);
        }
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// What each side made is freed outside both clocks.
void BM_LoadAgainstRead(benchmark::State &state)
{
    Fixture &f = fixture();
    std::unique_ptr<DocVMPv6> set;
    QByteArray bytes;
    benchratio::runAgainstBaseline(
        state,
        [&] {
            set = std::make_unique<DocVMPv6>(&f.volume);
            if (set->load(f.path) != 1 || set->maps.size() != 30) {
                state.SkipWithError("load failed");
                return false;
            }
            benchmark::DoNotOptimize(set->maps.back()->values);
            return true;
        },
        [&] {
            QFile file(f.path);
            if (!file.open(QIODevice::ReadOnly)) {
                state.SkipWithError("cannot open");
                return false;
            }
            bytes = file.readAll();
            benchmark::DoNotOptimize(bytes.constData());
            return true;
        },
        [&] {
            set.reset();
            bytes = QByteArray();
        });
}
BENCHMARK(BM_LoadAgainstRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void resampleAgainstWrite(benchmark::State &state, int interpolate)
{
    Fixture &f = fixture();
    if (!f.volume.v6Maps && f.volume.loadVMPv6(f.path) != 1) {
        state.SkipWithError("load failed");
        return;
    }
    const VMPv6Map &map = *f.volume.v6Maps->maps[0];
    const qint64 n = qint64(Edge) * Edge * Edge;
    float *floats = nullptr;
    auto drop = [&] {
        delete f.volume.displayMaps;
        f.volume.displayMaps = nullptr;
        std::free(floats);
        floats = nullptr;
    };
    drop();
    benchratio::runAgainstBaseline(
        state,
        [&] {
            VMPMap *display =
                f.volume.resampleMapToDisplay(map.values, interpolate, map.name, map.mapType);
            benchmark::DoNotOptimize(display->values);
            if (f.volume.displayMaps->valueCount() == n) return true;
            state.SkipWithError("wrong display box");
            return false;
        },
        [&] {
            floats = static_cast<float *>(std::malloc(size_t(n) * sizeof(float)));
            if (!floats) return false;
            std::fill_n(floats, n, 1.0f);
            benchmark::DoNotOptimize(floats);
            return true;
        },
        drop);
    drop();
}

void BM_ResampleNearestAgainstWrite(benchmark::State &state)
{
    resampleAgainstWrite(state, 0);
}
BENCHMARK(BM_ResampleNearestAgainstWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResampleTrilinearAgainstWrite(benchmark::State &state)
{
    resampleAgainstWrite(state, 1);
}
BENCHMARK(BM_ResampleTrilinearAgainstWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BenchReporter reporter;
    return reporter.run();
}
