// The cost of one cross step of the volume view (the three planes rebuilt
// into the existing picture, with separators, labels and cross, and the
// texture refreshed in place) against building the picture once from
// scratch, for cubic volumes of 128, 256 and 512 voxels. A pass over the
// whole volume is measured beside them: a step must cost about one picture
// build and grow with the slice, not with the volume.

#include "viewers/slicepicture.h"
#include "viewers/slicetilelayout.h"
#include "viewers/volumecolortable.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <benchmark/benchmark.h>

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

// The cross moves through the volume the same way in both, so that both
// read planes that are not in the cache yet.
struct CrossWalk
{
    explicit CrossWalk(int dim) : dim(dim), x(dim / 2), y(dim / 2), z(dim / 2) {}
    void step()
    {
        int &c = count % 3 == 0 ? z : (count % 3 == 1 ? x : y);
        c = (c + 1) % dim;
        ++count;
    }
    int dim, x, y, z, count = 0;
};

void BM_PictureFromScratch(benchmark::State &state)
{
    const int dim = int(state.range(0));
    const auto &voxels = volumeOf(dim);
    const SliceTileLayout layout(dim, dim, dim);
    CrossWalk cross(dim);
    for (auto _ : state) {
        cross.step();
        VolumeColorTable table;
        QImage picture;
        SlicePicture::build(picture, layout, voxels.data(), cross.x, cross.y, cross.z, table);
        drawOver(picture, layout, cross.x, cross.y, cross.z);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

void BM_CrossStep(benchmark::State &state)
{
    const int dim = int(state.range(0));
    const auto &voxels = volumeOf(dim);
    const SliceTileLayout layout(dim, dim, dim);
    const VolumeColorTable table;
    QImage picture;
    CrossWalk cross(dim);
    SlicePicture::build(picture, layout, voxels.data(), cross.x, cross.y, cross.z, table);
    for (auto _ : state) {
        // Each axis in turn, as keys and drags move the cross.
        cross.step();
        SlicePicture::build(picture, layout, voxels.data(), cross.x, cross.y, cross.z, table);
        drawOver(picture, layout, cross.x, cross.y, cross.z);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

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

BENCHMARK(BM_PictureFromScratch)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrossStep)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeVolumePass)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

// Texture: a step refreshes the existing texture; a new picture size makes a
// new one. Measured only where a GL context can be had.
struct GLSetup
{
    QOffscreenSurface surface;
    QOpenGLContext context;
    bool ok = false;
};
GLSetup *gl = nullptr;

void BM_TextureRefresh(benchmark::State &state)
{
    const int size = int(state.range(0)) * 2;
    QImage picture(size, size, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QOpenGLFunctions *f = gl->context.functions();
    GLuint texture = 0;
    f->glGenTextures(1, &texture);
    f->glBindTexture(GL_TEXTURE_2D, texture);
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    picture.constBits());
    for (auto _ : state) {
        f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                           picture.constBits());
        f->glFinish();
    }
    f->glDeleteTextures(1, &texture);
}

void BM_TextureRecreate(benchmark::State &state)
{
    const int size = int(state.range(0)) * 2;
    QImage picture(size, size, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QOpenGLFunctions *f = gl->context.functions();
    for (auto _ : state) {
        GLuint texture = 0;
        f->glGenTextures(1, &texture);
        f->glBindTexture(GL_TEXTURE_2D, texture);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_BGRA,
                        GL_UNSIGNED_INT_8_8_8_8_REV, picture.constBits());
        f->glFinish();
        f->glDeleteTextures(1, &texture);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts for the labels need a GUI application; without a display the
    // offscreen platform will do (and the texture benchmarks are left out).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    auto setup = std::make_unique<GLSetup>();
    setup->surface.create();
    setup->ok = setup->context.create() && setup->context.makeCurrent(&setup->surface);
    if (setup->ok) {
        gl = setup.get();
        benchmark::RegisterBenchmark("BM_TextureRefresh", BM_TextureRefresh)
            ->Arg(128)
            ->Arg(256)
            ->Arg(512)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_TextureRecreate", BM_TextureRecreate)
            ->Arg(128)
            ->Arg(256)
            ->Arg(512)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
