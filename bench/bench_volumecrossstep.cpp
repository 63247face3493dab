// The cost of one cross step of the volume view against building its picture
// from scratch, the two timed in turn in the same run, for cubic volumes of
// 128, 256 and 512 voxels:
//  - the step, as a key, a drag or an animation frame makes it: the three
//    planes rebuilt into the existing picture, with separators, labels and
//    cross, and the texture refreshed in place (glTexSubImage2D, finished by
//    the GL);
//  - the baseline: a new picture built from scratch, with its separators,
//    labels and cross (and no texture).
// "ratio" is step / build (work_ms / baseline_ms, medians; goal: at most 1)
// and "texture_ms" the refresh's share of a step (a mean). A pass over the
// whole volume is measured beside them: both must grow with the slice, not
// with the volume. Needs a GL context, so a display (Xvfb will do).

#include "baselineratio.h"
#include "benchreporter.h"
#include "viewers/slicepicture.h"
#include "viewers/slicetilelayout.h"
#include "viewers/volumecolortable.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {

const std::vector<unsigned char> &volumeOf(int dim)
{
    static std::map<int, std::vector<unsigned char>> volumes;
    auto &v = volumes[dim];
    if (v.empty()) {
        v.resize(size_t(dim) * dim * dim);
        quint32 seed = 12345;
        for (auto &voxel : v) {
            seed = seed * 1664525u + 1013904223u;
            voxel = static_cast<unsigned char>(seed >> 24);
        }
    }
    return v;
}

void drawOver(QImage &picture, const SliceTileLayout &layout, int x, int y, int z)
{
    SlicePicture::drawTileSeparators(picture);
    SlicePicture::drawSliceLabels(picture, layout, 1);
    SlicePicture::drawCrossLines(picture, layout, x, y, z);
}

// The cross moves through the volume one axis at a time, as keys and drags
// move it. The step and the build walk apart, so that both read planes that
// are not in the cache yet.
struct CrossWalk
{
    CrossWalk(int dim, int start) : dim(dim), x(start), y(start), z(start) {}
    void step()
    {
        int &c = count % 3 == 0 ? z : (count % 3 == 1 ? x : y);
        c = (c + 1) % dim;
        ++count;
    }
    int dim, x, y, z, count = 0;
};

struct GLSetup
{
    QOffscreenSurface surface;
    QOpenGLContext context;
};
GLSetup *gl = nullptr;

void BM_CrossStep(benchmark::State &state)
{
    if (!gl) {
        state.SkipWithError("no GL context for the texture refresh");
        return;
    }
    const int dim = int(state.range(0));
    const auto &voxels = volumeOf(dim);
    const SliceTileLayout layout(dim, dim, dim);
    const VolumeColorTable table;
    QOpenGLFunctions *f = gl->context.functions();

    CrossWalk stepWalk(dim, dim / 2);
    QImage picture;
    SlicePicture::build(picture, layout, voxels.data(), stepWalk.x, stepWalk.y, stepWalk.z, table);
    GLuint texture = 0;
    f->glGenTextures(1, &texture);
    f->glBindTexture(GL_TEXTURE_2D, texture);
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width(), picture.height(), 0, GL_BGRA,
                    GL_UNSIGNED_INT_8_8_8_8_REV, picture.constBits());
    CrossWalk buildWalk(dim, dim / 4);
    // The texture's share of a step, for the record.
    double textureSeconds = 0;
    int steps = 0;

    benchratio::runAgainstBaseline(
        state,
        [&] {
            stepWalk.step();
            SlicePicture::build(picture, layout, voxels.data(), stepWalk.x, stepWalk.y, stepWalk.z,
                                table);
            drawOver(picture, layout, stepWalk.x, stepWalk.y, stepWalk.z);
            const auto t0 = std::chrono::steady_clock::now();
            f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width(), picture.height(), GL_BGRA,
                               GL_UNSIGNED_INT_8_8_8_8_REV, picture.constBits());
            f->glFinish();
            textureSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ++steps;
            return f->glGetError() == GL_NO_ERROR;
        },
        [&] {
            buildWalk.step();
            VolumeColorTable freshTable;
            QImage fresh;
            SlicePicture::build(fresh, layout, voxels.data(), buildWalk.x, buildWalk.y, buildWalk.z,
                                freshTable);
            drawOver(fresh, layout, buildWalk.x, buildWalk.y, buildWalk.z);
            benchmark::DoNotOptimize(fresh.constBits());
            return !fresh.isNull();
        });
    f->glDeleteTextures(1, &texture);
    if (steps > 0) state.counters["texture_ms"] = textureSeconds / steps * 1e3;
}
BENCHMARK(BM_CrossStep)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

void BM_WholeVolumePass(benchmark::State &state)
{
    const auto &voxels = volumeOf(int(state.range(0)));
    for (auto _ : state) {
        unsigned sum = 0;
        for (unsigned char v : voxels)
            sum += v;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_WholeVolumePass)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Without a display the offscreen platform still makes the fonts for the
    // labels, but no GL context: the step then reports an error.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    auto setup = std::make_unique<GLSetup>();
    setup->surface.create();
    if (setup->context.create() && setup->context.makeCurrent(&setup->surface)) gl = setup.get();
    BenchReporter reporter;
    return reporter.run();
}
