// Frames of the mesh view on a 200 000-vertex brain surface: drawn from
// vertex arrays in buffer objects against the whole mesh sent in immediate
// mode, in the same run. Needs a display (Xvfb will do).
//
//   bench_meshframe [--benchmark_...]

#include "docsrf.h"
#include "lumiviewer.h"
#include "startup.h"
#include "tst_meshfixtures.h"
#include "viewers/meshoglviewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

MeshOGLViewer *view = nullptr;

// One frame into the view's framebuffer, finished by the GL.
void frame(benchmark::State &state, int style, bool arrays)
{
    DocSRF *mesh = view->currentMesh();
    mesh->drawStyle = style;
    view->useVertexArrays = arrays;
    view->makeCurrent();
    view->renderFrame(); // builds and uploads the arrays once
    QOpenGLContext::currentContext()->functions()->glFinish();
    for (auto _ : state) {
        view->rotationY += 1.0;
        view->renderFrame();
        QOpenGLContext::currentContext()->functions()->glFinish();
    }
    view->doneCurrent();
    state.counters["vertices"] = mesh->vertexCount;
    state.counters["triangles"] = mesh->triangleCount;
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
    const QString path = dir.filePath("brain.srf");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(writeSrf(viewerBrainMesh(401, 499))) < 0)
            return 1;
    }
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
    benchmark::RegisterBenchmark("MeshFrame/strips/arrays", frame, 1, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MeshFrame/strips/immediate", frame, 1, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MeshFrame/transparent/arrays", frame, 101, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MeshFrame/transparent/immediate", frame, 101, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
