// From choosing a file to its first drawn frame, in a real main window, for
// a large file against a smaller one of the same kind, the two chosen in
// turn in the same run ("ratio" = large / small, medians):
//  - volumes: 512^3 against 256^3 voxels (goal: at most 9, the voxels' ratio
//    of 8 and a little), and 256^3 against 128^3;
//  - meshes: about 1 000 000 against 200 000 vertices (goal: at most 5.5,
//    the vertices' ratio of 5 and a little), and 200 000 against 40 000.
// Choosing is what the strip does when it comes to rest on a file: the main
// window's newMeshOrVolumeForInspection. The time runs until the view has
// painted its first frame after it and the GL has finished that frame; it
// takes in the load, the header rows, the map lists, the pictures or vertex
// arrays, their upload and the frame. Each choice replaces the document of
// the other size, as browsing a folder of both does.
//
// The files are written into a temporary folder when first needed. The CTest
// smoke run keeps to the smaller pairs; run the program by hand for all, e.g.
//   build/bench/bench_firstframe --benchmark_repetitions=5
// Needs a display (Xvfb will do).

#include "baselineratio.h"
#include "benchfiles.h"
#include "benchreporter.h"
#include "docsrf.h"
#include "docvmr.h"
#include "lumiviewer.h"
#include "lxstinterfaces.h"
#include "startup.h"
#include "viewers/meshoglviewer.h"
#include "viewers/volumeoglviewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

LumiViewer *window = nullptr;

// Counts the paint events a view receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Chooses the file and waits for the view's first frame after which it
// shows the file (drawn(path)), finished by the GL; false when none came
// within ten seconds.
template <typename Drawn>
bool chooseAndDraw(QOpenGLWidget *view, PaintCounter &counter, const QString &path, Drawn drawn)
{
    const int before = counter.paints;
    QMetaObject::invokeMethod(window, "newMeshOrVolumeForInspection", Q_ARG(int, 0),
                              Q_ARG(QString, path));
    QElapsedTimer waited;
    waited.start();
    while ((counter.paints == before || !drawn(path)) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (counter.paints == before || !drawn(path)) return false;
    view->makeCurrent();
    QOpenGLContext::currentContext()->functions()->glFinish();
    view->doneCurrent();
    return true;
}

// large and small: the two files; drawn(path) tells whether the view has
// drawn the document of that file.
template <typename Drawn>
void firstFrameRatio(benchmark::State &state, QOpenGLWidget *view, const QString &large,
                     const QString &small, Drawn drawn, int settleMs)
{
    if (large.isEmpty() || small.isEmpty()) {
        state.SkipWithError("cannot write the files");
        return;
    }
    PaintCounter counter;
    view->installEventFilter(&counter);
    auto choose = [&](const QString &path) { return chooseAndDraw(view, counter, path, drawn); };
    // Both files once, so that the view's GL objects exist and the files
    // are read from the cache.
    if (choose(large) && choose(small)) {
        benchratio::runAgainstBaseline(
            state, [&] { return choose(large); }, [&] { return choose(small); },
            [&] {
                // What the view does later on its own (the mesh view's
                // thumbnail), outside both clocks.
                QTest::qWait(settleMs);
            });
    } else {
        state.SkipWithError("the view did not draw the file");
    }
    view->removeEventFilter(&counter);
}

DocVMR *currentVolume()
{
    auto *volumes = qobject_cast<DocVMRInterface *>(window->coreObject);
    return volumes && volumes->numberOfVMRs() > 0 ? volumes->getVMR(0) : nullptr;
}

DocSRF *currentMesh()
{
    auto *meshes = qobject_cast<DocSRFInterface *>(window->coreObject);
    return meshes && meshes->numberOfSRFs() > 0 ? meshes->getSRF(0) : nullptr;
}

void BM_VolumeFirstFrame(benchmark::State &state)
{
    const QString large = benchfiles::volume(int(state.range(0)));
    const QString small = benchfiles::volume(int(state.range(1)));
    firstFrameRatio(
        state, window->volumeViewer, large, small,
        [](const QString &path) {
            const DocVMR *v = currentVolume();
            return v && v->filePath == path && window->volumeViewer->hasTexture;
        },
        0);
    state.counters["voxels_ratio"] = std::pow(double(state.range(0)) / state.range(1), 3);
}

void BM_MeshFirstFrame(benchmark::State &state)
{
    const QString large = benchfiles::mesh(int(state.range(0)));
    const QString small = benchfiles::mesh(int(state.range(1)));
    firstFrameRatio(
        state, window->meshViewer, large, small,
        [](const QString &path) {
            const DocSRF *m = currentMesh();
            return m && m->fileName == path && window->meshViewer->lastFrameFromArrays;
        },
        window->meshViewer->thumbnailDelay + 50);
    state.counters["vertices_ratio"] = double(state.range(0)) / state.range(1);
}

} // namespace

BENCHMARK(BM_VolumeFirstFrame)
    ->ArgNames({"dim", "against"})
    ->Args({512, 256})
    ->Args({256, 128})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshFirstFrame)
    ->ArgNames({"vertices", "against"})
    ->Args({1000000, 200000})
    ->Args({200000, 40000})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char *argv[])
{
    benchmark::Initialize(&argc, argv);
    setDefaultGLFormat(false);
    QApplication app(argc, argv);
    const QString start = benchfiles::folder().filePath(QStringLiteral("start"));
    if (!QDir().mkpath(start) || !QDir::setCurrent(start)) return 1;

    auto w = std::make_unique<LumiViewer>();
    w->storeFolder = benchfiles::folder().filePath(QStringLiteral("store"));
    w->resize(1200, 750);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get())) return 1;
    window = w.get();
    BenchReporter reporter;
    return reporter.run();
}
