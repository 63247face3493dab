// The cost of a strip frame with many covers against one with few, measured
// in the same run, and the memory a folder of placeholder covers takes.
//
// Frames are measured twice: through the widget's GL painter (the frame as
// shown, read back with grabFramebuffer) and through a raster painter on an
// image (the strip's own work without the GL driver). The ratio counters
// compare 10 000 covers with 10 in alternating frames.

#include "baselineratio.h"
#include "benchreporter.h"
#include "coverflowbrowser.h"
#include "startup.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>

namespace {

constexpr int kWidth = 700;
constexpr int kHeight = 350;

std::unique_ptr<CoverFlowBrowser> makeStrip(int covers, bool shown)
{
    auto strip = std::make_unique<CoverFlowBrowser>(nullptr);
    for (int i = 0; i < covers; ++i)
        strip->addEmptyCover(QStringLiteral("/data/folder/file%1.dcm").arg(i, 5, 10, QChar('0')));
    strip->setCurrentCoverIndex(covers / 2);
    strip->instructionVisible = false;
    strip->resize(kWidth, kHeight);
    if (shown) {
        strip->show();
        if (!QTest::qWaitForWindowExposed(strip.get())) return nullptr;
    }
    return strip;
}

// One frame through the widget's GL painter.
void glFrame(CoverFlowBrowser &strip)
{
    benchmark::DoNotOptimize(strip.grabFramebuffer());
}

// One frame through a raster painter.
void rasterFrame(CoverFlowBrowser &strip, QImage &image)
{
    QPainter painter(&image);
    strip.paintStrip(painter, kWidth, kHeight);
}

void BM_StripFrameGL(benchmark::State &state)
{
    auto strip = makeStrip(int(state.range(0)), true);
    if (!strip) {
        state.SkipWithError("no exposed window");
        return;
    }
    glFrame(*strip);
    for (auto _ : state)
        glFrame(*strip);
}
BENCHMARK(BM_StripFrameGL)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StripFrameRaster(benchmark::State &state)
{
    auto strip = makeStrip(int(state.range(0)), false);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    rasterFrame(*strip, image);
    for (auto _ : state)
        rasterFrame(*strip, image);
}
BENCHMARK(BM_StripFrameRaster)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// Frames of both strips in turn; "ratio" is the 10 000-cover frame's time
// (work_ms) over the 10-cover frame's (baseline_ms) (goal: at most 1.5).
template <typename Frame>
void measureRatio(benchmark::State &state, CoverFlowBrowser &few, CoverFlowBrowser &many,
                  Frame frame)
{
    benchratio::runAgainstBaseline(
        state, [&] { frame(many); }, [&] { frame(few); });
}

void BM_FrameRatioGL(benchmark::State &state)
{
    auto few = makeStrip(10, true);
    auto many = makeStrip(10000, true);
    if (!few || !many) {
        state.SkipWithError("no exposed window");
        return;
    }
    measureRatio(state, *few, *many, glFrame);
}
BENCHMARK(BM_FrameRatioGL)->Unit(benchmark::kMillisecond);

void BM_FrameRatioRaster(benchmark::State &state)
{
    auto few = makeStrip(10, false);
    auto many = makeStrip(10000, false);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    measureRatio(state, *few, *many,
                 [&image](CoverFlowBrowser &strip) { rasterFrame(strip, image); });
}
BENCHMARK(BM_FrameRatioRaster)->Unit(benchmark::kMillisecond);

// Filling a strip with 10 000 placeholder covers: the time it takes and the
// heap it keeps, "MB" (goal: under 20 MB).
void BM_PlaceholderCovers(benchmark::State &state)
{
    double megabytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto strip = std::make_unique<CoverFlowBrowser>(nullptr);
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i)
            strip->addEmptyCover(
                QStringLiteral("/data/folder/file%1.dcm").arg(i, 5, 10, QChar('0')));
        state.PauseTiming();
        const size_t after = mallinfo2().uordblks;
        megabytes = std::max(megabytes, (double(after) - double(before)) / (1024.0 * 1024.0));
        strip.reset();
        state.ResumeTiming();
    }
    state.counters["MB"] = megabytes;
}
BENCHMARK(BM_PlaceholderCovers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    benchmark::Initialize(&argc, argv);
    setDefaultGLFormat(false);
    QApplication app(argc, argv);
    BenchReporter reporter;
    return reporter.run();
}
