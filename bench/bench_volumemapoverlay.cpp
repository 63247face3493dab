// The volume view's map overlay on the 256^3 sample head, with a map over the
// whole volume that colours about a tenth of its voxels (blobs of either sign
// at random places, and 0.2 % scattered single voxels).
//
// BM_CrossStepWithMap: one cross step (the three planes rebuilt with the
// overlay, separators, labels and cross drawn) against the same step with no
// map, measured in turn in the same run. cluster:0 with the cluster check
// off (goal: ratio at most 1.5); cluster:1 with the check on at cluster size
// 50 and its verdicts remembered within a picture (goal: at most 3);
// cluster:2 the same with the check run for every coloured voxel, for
// comparison.
//
// BM_ThresholdChange: in a real window, a new threshold typed into the map
// panel while a newer-format map is shown, against a cross step of the same
// view, measured in turn in the same run: both are one rebuild of the
// picture (goal: ratio about 1); the counter reselect_ms is a new selection
// of the map, which resamples it.

#include "baselineratio.h"
#include "benchreporter.h"

#include "docvmp.h"
#include "docvmr.h"
#include "lumiviewer.h"
#include "lxstcore.h"
#include "startup.h"
#include "viewers/slicepicture.h"
#include "viewers/slicetilelayout.h"
#include "viewers/volumecolortable.h"
#include "viewers/volumemapoverlay.h"
#include "viewers/volumeoglviewer.h"
#include "vmpmap.h"
#include "vmpv6writer.h"
#include "vmrwriter.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int Dim = 256;

// The head volume with its map, made once.
struct HeadWithMap
{
    HeadWithMap() : volume(&core)
    {
        const VmrContent head = syntheticHeadVolume(Dim);
        const size_t n = size_t(Dim) * Dim * Dim;
        volume.voxels = static_cast<unsigned char *>(std::malloc(n));
        std::memcpy(volume.voxels, head.voxels.constData(), n);
        volume.dimX = volume.dimY = volume.dimZ = Dim;

        auto *set = new DocVMP(&volume);
        set->xStart = set->yStart = set->zStart = 0;
        set->xEnd = set->yEnd = set->zEnd = Dim - 1;
        map = new VMPMap(set);
        map->values = static_cast<float *>(std::calloc(n, sizeof(float)));
        set->maps.append(map);
        set->selectedCount = 1;
        set->selectedMaps = {0};
        volume.displayMaps = set;

        // Blobs of either sign at random places of the head, radius 4 to
        // 10, and scattered single voxels of 0.2 % beyond the threshold.
        quint32 seed = 4711;
        const auto random = [&seed](int range) {
            seed = seed * 1664525u + 1013904223u;
            return int((seed >> 8) % quint32(range));
        };
        float *values = map->values;
        for (int blob = 0; blob < 400; ++blob) {
            const int bx = 30 + random(196), by = 30 + random(196), bz = 30 + random(196);
            const double radius = 4 + random(7);
            const double peak = (random(2) ? 1.0 : -1.0) * (8 + random(6));
            const int reach = int(3 * radius);
            for (int z = qMax(bz - reach, 0); z <= qMin(bz + reach, Dim - 1); ++z)
                for (int y = qMax(by - reach, 0); y <= qMin(by + reach, Dim - 1); ++y)
                    for (int x = qMax(bx - reach, 0); x <= qMin(bx + reach, Dim - 1); ++x) {
                        const double d2 =
                            double((x - bx) * (x - bx) + (y - by) * (y - by) + (z - bz) * (z - bz));
                        values[size_t(x) + size_t(Dim) * (size_t(y) + size_t(Dim) * z)] +=
                            float(peak * std::exp(-d2 / (2 * radius * radius)));
                    }
        }
        qint64 coloured = 0;
        for (size_t i = 0; i < n; ++i) {
            if (random(500) == 0) values[i] += random(2) ? 5.0f : -5.0f;
            coloured += std::fabs(values[i]) > 4.0f;
        }
        colouredFraction = double(coloured) / double(n);
    }
    ~HeadWithMap() { delete volume.displayMaps, volume.displayMaps = nullptr; }

    LXSTCore core;
    DocVMR volume;
    VMPMap *map = nullptr;
    double colouredFraction = 0;
};

HeadWithMap &head()
{
    static HeadWithMap h;
    return h;
}

void drawOver(QImage &picture, const SliceTileLayout &layout, int x, int y, int z)
{
    SlicePicture::drawTileSeparators(picture);
    SlicePicture::drawSliceLabels(picture, layout, 1);
    SlicePicture::drawCrossLines(picture, layout, x, y, z);
}

// The cross walks through the middle of the volume one axis at a time, as
// keys move it, so that every step reads planes that are not in the cache.
struct CrossWalk
{
    explicit CrossWalk(int start) : cross{start, start, start} {}
    void step()
    {
        int &c = cross[steps++ % 3];
        c = 32 + (c - 32 + 1) % (Dim - 64);
    }
    int cross[3];
    int steps = 0;
};

void BM_CrossStepWithMap(benchmark::State &state)
{
    HeadWithMap &h = head();
    const int mode = int(state.range(0));
    h.map->clusterCheck = mode != 0;
    h.map->clusterSize = 50;
    const SliceTileLayout layout(Dim, Dim, Dim);
    const VolumeColorTable table;
    VolumeMapOverlay overlay;
    overlay.rememberClusterVerdicts = mode == 1;
    QImage withMap, without;
    // The step without the map walks elsewhere, so that it finds its
    // planes no more in the cache than the step with the map.
    CrossWalk walk(Dim / 2), elsewhere(Dim / 2 + 96);
    const auto step = [&](bool overlayOn, const int *cross, QImage &picture) {
        SlicePicture::build(picture, layout, h.volume.voxels, cross[0], cross[1], cross[2], table);
        if (overlayOn && overlay.beginPicture(&h.volume, table, cross[0], cross[1], cross[2]))
            overlay.paintPlanes(picture, layout);
        drawOver(picture, layout, cross[0], cross[1], cross[2]);
        benchmark::DoNotOptimize(picture.constBits());
    };
    step(true, walk.cross, withMap);
    step(false, walk.cross, without);
    if (withMap == without) {
        state.SkipWithError("the map coloured nothing");
        return;
    }
    benchratio::runAgainstBaseline(
        state,
        [&] {
            walk.step();
            step(true, walk.cross, withMap);
        },
        [&] {
            elsewhere.step();
            step(false, elsewhere.cross, without);
        });
    state.counters["coloured_fraction"] = h.colouredFraction;
}
BENCHMARK(BM_CrossStepWithMap)
    ->ArgName("cluster")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

QTemporaryDir *workDir = nullptr;

void BM_ThresholdChange(benchmark::State &state)
{
    const QString vmr = workDir->filePath(QStringLiteral("head.vmr"));
    const QString vmp = workDir->filePath(QStringLiteral("head_components.vmp"));
    if (!QFileInfo::exists(vmr) && (!writeFileBytes(vmr, writeVmr(syntheticHeadVolume(Dim))) ||
                                    !writeFileBytes(vmp, writeVmpV6(sampleHeadVmpV6(Dim))))) {
        state.SkipWithError("cannot write the head and its map");
        return;
    }
    QDir::setCurrent(workDir->path());
    auto w = std::make_unique<LumiViewer>();
    w->storeFolder = workDir->filePath(QStringLiteral("store"));
    w->volumeViewer->setFixedSize(512, 512);
    w->resize(1200, 750);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get())) {
        state.SkipWithError("no window");
        return;
    }
    QMetaObject::invokeMethod(w.get(), "newMeshOrVolumeForInspection", Q_ARG(int, 0),
                              Q_ARG(QString, vmr));
    VolumeOGLViewer *view = w->volumeViewer;
    int resamples = 0;
    view->resampleForDisplay = [&resamples](DocVMR *volume) {
        ++resamples;
        volume->prepareDisplayMaps(1);
    };
    view->loadMapFile(QStringLiteral("head_components.vmp"));
    QCoreApplication::processEvents();
    if (resamples != 1 || w->viewerStack->currentIndex() != 2) {
        state.SkipWithError("the map is not shown");
        return;
    }

    bool high = false, forth = false;
    benchratio::runAgainstBaseline(
        state,
        [&] {
            w->thresholdSpinBox->setValue(high ? 5.0 : 3.0);
            QCoreApplication::processEvents();
            high = !high;
            if (resamples == 1) return true;
            state.SkipWithError("a threshold change resampled the map");
            return false;
        },
        [&] {
            QKeyEvent key(QEvent::KeyPress, forth ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(view, &key);
            QCoreApplication::processEvents();
            forth = !forth;
        });
    if (state.error_occurred()) return;
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    view->clickedSubMap(nullptr);
    state.counters["reselect_ms"] = std::chrono::duration<double>(Clock::now() - t0).count() * 1e3;
}
BENCHMARK(BM_ThresholdChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    benchmark::Initialize(&argc, argv);
    setDefaultGLFormat(false);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    workDir = &dir;
    BenchReporter reporter;
    return reporter.run();
}
