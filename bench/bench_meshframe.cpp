// Frames of the mesh view on a 200 000-vertex brain surface: drawn from
// vertex arrays in buffer objects against the whole mesh sent in immediate
// mode, timed in turn in the same run, each frame checked to have taken its
// path; and, with a surface map, the time from a new map threshold (the map
// panel's setter: a recolouring) to the next frame with its colour arrays
// refreshed, against a frame that only turns the mesh (counter "ratio").
// Needs a display (Xvfb will do).
//
//   bench_meshframe [--benchmark_...]

#include "baselineratio.h"
#include "benchreporter.h"
#include "docsmp.h"
#include "docsrf.h"
#include "lumiviewer.h"
#include "smpwriter.h"
#include "startup.h"
#include "tst_meshfixtures.h"
#include "viewers/meshoglviewer.h"
#include "vmrwriter.h"

#include <QApplication>
#include <QDir>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

MeshOGLViewer *view = nullptr;

// One frame into the view's framebuffer, finished by the GL; an error when
// it did not take the path asked for (the view falls back to immediate mode
// silently where the arrays cannot hold the colours).
bool frame(benchmark::State &state, bool arrays)
{
    view->useVertexArrays = arrays;
    view->rotationY += 1.0;
    view->renderFrame();
    QOpenGLContext::currentContext()->functions()->glFinish();
    if (view->lastFrameFromArrays == arrays) return true;
    state.SkipWithError(arrays ? "the frame was not drawn from the vertex arrays"
                               : "the frame was not drawn in immediate mode");
    return false;
}

// Frames from the arrays and in immediate mode in turn; "ratio" is the
// arrays' time (work_ms) over immediate mode's (baseline_ms).
void BM_MeshFrame(benchmark::State &state, int style)
{
    DocSRF *mesh = view->currentMesh();
    mesh->drawStyle = style;
    view->makeCurrent();
    benchratio::runAgainstBaseline(
        state, [&] { return frame(state, true); }, [&] { return frame(state, false); });
    view->doneCurrent();
    state.counters["vertices"] = mesh->vertexCount;
    state.counters["triangles"] = mesh->triangleCount;
}

void finishedFrame()
{
    view->renderFrame();
    QOpenGLContext::currentContext()->functions()->glFinish();
}

// Runs last: the map stays on the mesh.
void thresholdToFrame(benchmark::State &state, const QString &mapFile)
{
    view->currentMesh()->drawStyle = 1;
    view->useVertexArrays = true;
    view->loadMapFile(mapFile);
    const DocSMP *set = view->currentMesh()->surfaceMaps;
    if (!set || set->selectedCount != 1) {
        state.SkipWithError("the map file did not load");
        return;
    }
    view->makeCurrent();
    finishedFrame();
    bool up = false;
    benchratio::runAgainstBaseline(
        state,
        [&] {
            up = !up;
            view->setMapThreshold(up ? 4.5f : 4.0f);
            finishedFrame();
        },
        [&] {
            view->rotationY += 1.0;
            finishedFrame();
        });
    view->doneCurrent();
}

} // namespace

int main(int argc, char *argv[])
{
    setDefaultGLFormat(false);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) return 1;

    LumiViewer window;
    // About 200 000 vertices: 400 bands of 500.
    const QString path = dir.filePath("brain.srf"), mapFile = dir.filePath("brain.smp");
    const SrfContent brain = viewerBrainMesh(401, 499);
    if (!writeFileBytes(path, writeSrf(brain)) ||
        !writeFileBytes(mapFile, writeSmp(sampleSurfaceMaps(brain))))
        return 1;
    MeshOGLViewer meshView;
    view = &meshView;
    meshView.mainWindow = &window;
    meshView.resize(800, 600);
    meshView.show();
    if (!QTest::qWaitForWindowExposed(&meshView)) return 1;
    meshView.newMeshItemForInspection(0, path);
    if (!meshView.currentMesh()) return 1;
    std::printf("mesh: %d vertices, %d triangles\n", meshView.currentMesh()->vertexCount,
                meshView.currentMesh()->triangleCount);

    // Style 1: the strips (every vertex visible); style 101: transparent.
    // Single runs on a loaded machine disagree: the mean, median and spread
    // of five repetitions are reported.
    benchmark::RegisterBenchmark("MeshFrame/strips", BM_MeshFrame, 1)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::RegisterBenchmark("MeshFrame/transparent", BM_MeshFrame, 101)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
    benchmark::RegisterBenchmark("MeshFrame/thresholdToFrame", thresholdToFrame, mapFile)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    BenchReporter reporter;
    return reporter.run();
}
