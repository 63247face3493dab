// The mesh view on a 200 000-vertex brain surface with a surface map: the
// time from a new map threshold (the map panel's setter: recolouring) to
// the next frame with its colour arrays refreshed, against a frame of the
// same view that only turns the mesh (counter "ratio"). Needs a display
// (Xvfb will do).

#include "baselineratio.h"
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

void finishedFrame()
{
    view->renderFrame();
    QOpenGLContext::currentContext()->functions()->glFinish();
}

void BM_ThresholdToFrame(benchmark::State &state)
{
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
    state.counters["vertices"] = view->currentMesh()->vertexCount;
}

} // namespace

int main(int argc, char *argv[])
{
    setDefaultGLFormat(false);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) return 1;

    LumiViewer window;
    const SrfContent brain = viewerBrainMesh(401, 499);
    const QString srf = dir.filePath("brain.srf"), smp = dir.filePath("brain.smp");
    if (!writeFileBytes(srf, writeSrf(brain)) ||
        !writeFileBytes(smp, writeSmp(sampleSurfaceMaps(brain))))
        return 1;
    MeshOGLViewer meshView;
    view = &meshView;
    meshView.mainWindow = &window;
    meshView.resize(800, 600);
    meshView.show();
    if (!QTest::qWaitForWindowExposed(&meshView)) return 1;
    meshView.newMeshItemForInspection(0, srf);
    meshView.delayedCheckAddingThumbnail();
    meshView.loadMapFile(smp);
    DocSRF *mesh = meshView.currentMesh();
    if (!mesh || !mesh->surfaceMaps || mesh->surfaceMaps->selectedCount != 1) return 1;
    std::printf("mesh: %d vertices, %d triangles\n", mesh->vertexCount, mesh->triangleCount);

    benchmark::RegisterBenchmark("MeshMapFrame/thresholdToFrame", BM_ThresholdToFrame)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
