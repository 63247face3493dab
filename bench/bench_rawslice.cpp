// The raw slice view's windowing, in one run:
//  - BM_WindowSlice/<version>: a 512 x 512 DICOM slice (loaded by the core,
//    which gives its statistics) windowed into the view's picture, against
//    one plain pass that copies its 16-bit pixels into a new 32-bit picture
//    of the same size; once for each version of the windowing this
//    processor runs (plain: a colour for every 16-bit value, then a look-up
//    per pixel; avx2 and avx512: the greys computed), the view using the
//    widest. Goal for the "ratio" counter: at most 2.5.
//  - BM_WindowSliceByTable: the same with colours other than the grey ramp,
//    which every version draws as plain does. For information.

#include "baselineratio.h"
#include "benchreporter.h"
#include "dicomwriter.h"
#include "docrawdata.h"
#include "lxstcore.h"
#include "viewers/rawslicewindow.h"
#include "viewers/volumecolortable.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSide = 512;

void windowSlice(benchmark::State &state, bool ownColours, RawSliceWindow::Version version)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("slice.dcm");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(writeDicom(
            dicomSlice(kSide, kSide, syntheticHeadSlice(kSide, 5), false, true, true))) <= 0) {
        state.SkipWithError("the slice could not be written");
        return;
    }
    file.close();
    LXSTCore core;
    if (!core.loadRawData(path) || !core.getRawData()) {
        state.SkipWithError("the slice did not load");
        return;
    }
    const DocRawData *slice = core.getRawData();
    const VolumeColorTable table;
    QRgb grey[216];
    for (int i = 0; i < 216; ++i)
        grey[i] = ownColours ? qRgb(i, 255 - i, 0)
                             : qRgb(table.entries[i][0], table.entries[i][1], table.entries[i][2]);
    const auto *pixels = reinterpret_cast<const quint16 *>(slice->pixels);

    benchratio::runAgainstBaseline(
        state,
        [&] {
            const RawSliceWindow window =
                RawSliceWindow::fromStatistics(slice->pixelMean, slice->pixelStdDev);
            QImage picture =
                window.picture(slice->pixels, slice->columns, slice->rows, grey, version);
            benchmark::DoNotOptimize(picture.constBits());
            return picture.width() == kSide;
        },
        [&] {
            QImage copy(kSide, kSide, QImage::Format_RGB32);
            for (int y = 0; y < kSide; ++y) {
                auto *out = reinterpret_cast<quint32 *>(copy.scanLine(y));
                const quint16 *row = pixels + y * kSide;
                for (int x = 0; x < kSide; ++x)
                    out[x] = row[x];
            }
            benchmark::DoNotOptimize(copy.constBits());
            return !copy.isNull();
        });
}
void BM_WindowSliceByTable(benchmark::State &state)
{
    windowSlice(state, true, RawSliceWindow::activeVersion());
}
BENCHMARK(BM_WindowSliceByTable)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const struct
    {
        const char *name;
        RawSliceWindow::Version version;
    } versions[] = {{"BM_WindowSlice/plain", RawSliceWindow::Version::Plain},
                    {"BM_WindowSlice/avx2", RawSliceWindow::Version::Avx2},
                    {"BM_WindowSlice/avx512", RawSliceWindow::Version::Avx512}};
    for (const auto &v : versions) {
        if (!RawSliceWindow::hasVersion(v.version)) continue;
        benchmark::RegisterBenchmark(v.name, [version = v.version](benchmark::State &state) {
            windowSlice(state, false, version);
        })->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    BenchReporter reporter;
    return reporter.run();
}
