// Thumbnails, in one run:
//  - BM_ThumbnailTick: ticks of the picture-mode timer in a shown window, on
//    a folder of 24-megapixel photographic JPEGs made here; every tick makes
//    one cover's thumbnail and is timed against decoding the same file at
//    full size. Counters: tick_ms (median, the time per thumbnail),
//    longest_tick_ms (the longest stall of the event loop by one tick),
//    full_decode_ms (median) and ratio = longest tick / full decode (goal:
//    at most 0.5).
//  - BM_EnterVisitedFolder: a click on a folder of 10 000 DICOM files whose
//    thumbnail file in the store holds a thumbnail for every file, against
//    the same click without a thumbnail file, in a shown window, each timed
//    until the strip has drawn the folder. Entering reads the names and the
//    heads of the pictures' chunks, skipping their pixels; the pictures are
//    decoded as their covers are drawn. /slices: the thumbnails the raw
//    slice view makes of head slices (some 32 kB each), stored as the store
//    writes them (the pixels in one chunk); /flat: thumbnails of
//    flat-coloured pictures (a few kB each). /slices_8k_chunks, for
//    information: the slices with their pixels in the PNG writer's own 8 kB
//    chunks, as older thumbnail files hold them, which entering reads
//    through. thumbnail_file_mb gives the file's size. Goal for "ratio": at
//    most 2.
// LX_BENCH_FILES and LX_BENCH_MEGAPIXELS choose other sizes (the CTest smoke
// run uses small ones).

#include "benchreporter.h"
#include "coverflowbrowser.h"
#include "dicomwriter.h"
#include "lumiviewer.h"
#include "pathhelpers.h"
#include "startup.h"
#include "storefiles.h"
#include "thumbnailpictures.h"
#include "viewers/rawslicewindow.h"
#include "viewers/volumecolortable.h"

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileSystemModel>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int fileCount = 10000;
int megapixels = 24;
constexpr int kPhotos = 3;

double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

bool showWindow(LumiViewer &window, benchmark::State &state)
{
    window.resize(1200, 750);
    window.show();
    if (QTest::qWaitForWindowExposed(&window)) return true;
    state.SkipWithError("the window could not be shown");
    return false;
}

// A landscape photo's worth of pixels (3:2): smooth light and colour
// changes with fine grain, which JPEG codes as it codes photographs.
QImage photograph(int seed)
{
    const int height = int(std::sqrt(megapixels * 1e6 / 1.5));
    const int width = height * 3 / 2;
    QImage picture(width, height, QImage::Format_RGB32);
    quint32 noise = 2463534242u + quint32(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        const double fy = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double fx = double(x) / width;
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int grain = int(noise % 17) - 8;
            const double light = 0.5 + 0.5 * std::sin(6.0 * fx + 3.0 * fy + seed);
            const int r = std::clamp(int(200 * light * (1.0 - fy) + 30 + grain), 0, 255);
            const int g = std::clamp(int(160 * light * fx + 50 + grain), 0, 255);
            const int b = std::clamp(int(120 + 100 * std::cos(9.0 * fy + fx) + grain), 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return picture;
}

// Times one tick after another, each for a cover whose thumbnail is made
// anew, against a full decode of that cover's file.
void BM_ThumbnailTick(benchmark::State &state)
{
    QTemporaryDir folder;
    for (int i = 0; i < kPhotos; ++i) {
        QImageWriter writer(folder.filePath(QStringLiteral("photo_%1.jpg").arg(i)), "jpeg");
        writer.setQuality(90);
        if (!writer.write(photograph(i))) {
            state.SkipWithError("the photographs could not be written");
            return;
        }
    }
    LumiViewer window;
    if (!showWindow(window, state)) return;
    window.imagesAction->trigger();
    QMetaObject::invokeMethod(&window, "clickedFolder",
                              Q_ARG(QModelIndex, window.fileSystemModel->index(folder.path())));
    window.thumbnailTimer->stop();
    CoverFlowBrowser *strip = window.coverFlowBrowser;
    if (strip->coverCount() != kPhotos) {
        state.SkipWithError("the folder did not list");
        return;
    }

    std::vector<double> ticks, decodes;
    int cover = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Only this cover lacks its thumbnail: the tick makes it.
        for (int i = 0; i < kPhotos; ++i)
            strip->thumbnailState[i] = i == cover ? 0 : 1;
        state.ResumeTiming();
        auto start = Clock::now();
        QMetaObject::invokeMethod(&window, "cycleThroughImagesToGetThumbnails");
        ticks.push_back(seconds(start));
        state.PauseTiming();
        if (strip->thumbnailState[cover] != 1 || strip->coverImages[cover].isNull()) {
            state.SkipWithError("the tick made no thumbnail");
            break;
        }
        start = Clock::now();
        const QImage full(strip->coverFilePaths[cover]);
        decodes.push_back(seconds(start));
        if (full.isNull()) {
            state.SkipWithError("the photograph did not decode");
            break;
        }
        cover = (cover + 1) % kPhotos;
        state.ResumeTiming();
    }
    if (state.error_occurred()) return;
    const double longest = *std::max_element(ticks.begin(), ticks.end());
    const double decode = median(decodes);
    state.counters["tick_ms"] = median(ticks) * 1e3;
    state.counters["longest_tick_ms"] = longest * 1e3;
    state.counters["full_decode_ms"] = decode * 1e3;
    state.counters["ratio"] = longest / decode;
}
BENCHMARK(BM_ThumbnailTick)->Unit(benchmark::kMillisecond)->Iterations(12);

// A thumbnail as the toolkit's PNG writer makes it.
QByteArray pngOf(const QImage &picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(picture);
    return png;
}

// Which thumbnails, and how their PNG files are laid out.
enum class Stored
{
    Slices,
    SlicesIn8kChunks,
    Flat
};

QByteArray storedPng(const QImage &picture, Stored stored)
{
    return stored == Stored::SlicesIn8kChunks ? pngOf(picture) : storefiles::thumbnailPng(picture);
}

// Thumbnails of pictures in a few flat colours, as PNG files.
QList<QByteArray> flatThumbnails(Stored stored)
{
    QList<QByteArray> pngs;
    for (int k = 0; k < 16; ++k) {
        QImage picture(400, 300, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor::fromHsv(k * 22, 120, 200));
        for (int band = 0; band < 4; ++band)
            for (int y = 40 + 60 * band; y < 70 + 60 * band; ++y)
                std::fill_n(reinterpret_cast<QRgb *>(picture.scanLine(y)), 400,
                            QColor::fromHsv((k * 22 + 90 * band) % 360, 200, 120).rgba());
        pngs.append(storedPng(ThumbnailPictures::fromPicture(picture, nullptr), stored));
    }
    return pngs;
}

// Thumbnails as the raw slice view makes them, of head slices at a few
// levels, as PNG files the way the store keeps them.
QList<QByteArray> sliceThumbnails(Stored stored)
{
    const VolumeColorTable table;
    QRgb grey[216];
    for (int i = 0; i < 216; ++i)
        grey[i] = qRgb(table.entries[i][0], table.entries[i][1], table.entries[i][2]);
    const QColor frame(64, 64, 64);
    QList<QByteArray> pngs;
    for (int level = 0; level < 16; ++level) {
        const QVector<qint16> pixels = syntheticHeadSlice(256, level);
        double sum = 0, squares = 0;
        int count = 1;
        for (qint16 v : pixels)
            if (v >= 100) {
                sum += v;
                squares += double(v) * v;
                ++count;
            }
        const double mean = sum / count;
        const RawSliceWindow window = RawSliceWindow::fromStatistics(
            float(mean), float(std::sqrt(squares / count - mean * mean)));
        pngs.append(storedPng(ThumbnailPictures::fromPicture(
                                  window.picture(pixels.constData(), 256, 256, grey)
                                      .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                  &frame),
                              stored));
    }
    return pngs;
}

void enterVisitedFolder(benchmark::State &state, Stored stored)
{
    QTemporaryDir root;
    QDir dir(root.path());
    dir.mkdir("slices");
    dir.mkdir("other");
    dir.mkdir("store");
    const QString slices = dir.filePath("slices");
    const QString store = dir.filePath("store");
    QStringList names;
    for (int i = 0; i < fileCount; ++i) {
        names.append(QStringLiteral("slice_%1.dcm").arg(i, 5, 10, QLatin1Char('0')));
        QFile(joinPath(slices, names.last())).open(QIODevice::WriteOnly);
    }

    // The thumbnail file, laid out as the store writes it.
    const QList<QByteArray> pngs =
        stored == Stored::Flat ? flatThumbnails(stored) : sliceThumbnails(stored);
    const QString thumbnailName =
        storefiles::thumbnailFileName(slices, RawMRIDataMode, QDateTime::currentDateTime());
    QFile file(joinPath(store, thumbnailName));
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("the thumbnail file could not be written");
        return;
    }
    {
        QDataStream out(&file);
        out.setVersion(12);
        out.setByteOrder(QDataStream::LittleEndian);
        out << qint32(1) << qint32(fileCount);
        for (int i = 0; i < fileCount; ++i) {
            const QByteArray &png = pngs.at(i % pngs.size());
            out << names.at(i) << qint32(1);
            out.writeRawData(png.constData(), int(png.size()));
        }
    }
    const double fileMegabytes = file.size() / 1e6;
    file.close();

    // Shown, so that entering also decodes the thumbnails on show.
    LumiViewer window;
    if (!showWindow(window, state)) return;
    window.mriDataAction->trigger();
    const QModelIndex slicesIndex = window.fileSystemModel->index(slices);
    const QModelIndex otherIndex = window.fileSystemModel->index(dir.filePath("other"));
    // With a thumbnail file: the folder is known to the store. Without one:
    // no store at all, so that leaving the folder writes nothing either.
    auto enter = [&](bool withFile) {
        window.storeFolder.clear();
        QMetaObject::invokeMethod(&window, "clickedFolder", Q_ARG(QModelIndex, otherIndex));
        window.storeFolder = withFile ? store : QString();
        if (withFile)
            window.visitedFolders[RawMRIDataMode - 1].insert(slices, thumbnailName);
        else
            window.visitedFolders[RawMRIDataMode - 1].clear();
        // Until the strip shows the folder: the click, then the strip's
        // frame (which a click without a thumbnail file leaves to the event
        // loop).
        const auto start = Clock::now();
        QMetaObject::invokeMethod(&window, "clickedFolder", Q_ARG(QModelIndex, slicesIndex));
        window.coverFlowBrowser->repaint();
        const double took = seconds(start);
        const QVector<int> &states = window.coverFlowBrowser->thumbnailState;
        const bool filled = states.size() == fileCount &&
                            std::all_of(states.begin(), states.end(),
                                        [withFile](int s) { return s == (withFile ? 1 : 0); });
        return filled ? took : -1.0;
    };

    std::vector<double> withFile, without;
    for (auto _ : state) {
        state.PauseTiming();
        withFile.push_back(enter(true));
        without.push_back(enter(false));
        state.ResumeTiming();
        if (withFile.back() < 0 || without.back() < 0) {
            state.SkipWithError("the covers did not get their thumbnails");
            break;
        }
    }
    if (state.error_occurred()) return;
    const double w = median(withFile), b = median(without);
    state.counters["work_ms"] = w * 1e3;
    state.counters["baseline_ms"] = b * 1e3;
    state.counters["ratio"] = w / b;
    state.counters["thumbnail_file_mb"] = fileMegabytes;
}
void BM_EnterVisitedFolder_slices(benchmark::State &state)
{
    enterVisitedFolder(state, Stored::Slices);
}
BENCHMARK(BM_EnterVisitedFolder_slices)
    ->Name("BM_EnterVisitedFolder/slices")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

void BM_EnterVisitedFolder_flat(benchmark::State &state)
{
    enterVisitedFolder(state, Stored::Flat);
}
BENCHMARK(BM_EnterVisitedFolder_flat)
    ->Name("BM_EnterVisitedFolder/flat")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

void BM_EnterVisitedFolder_slicesIn8kChunks(benchmark::State &state)
{
    enterVisitedFolder(state, Stored::SlicesIn8kChunks);
}
BENCHMARK(BM_EnterVisitedFolder_slicesIn8kChunks)
    ->Name("BM_EnterVisitedFolder/slices_8k_chunks")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

} // namespace

int main(int argc, char **argv)
{
    setDefaultGLFormat(false);
    QApplication app(argc, argv);
    if (const int n = qEnvironmentVariableIntValue("LX_BENCH_FILES"); n > 0) fileCount = n;
    if (const int n = qEnvironmentVariableIntValue("LX_BENCH_MEGAPIXELS"); n > 0) megapixels = n;
    benchmark::Initialize(&argc, argv);
    BenchReporter reporter;
    return reporter.run();
}
