// Listing a folder of 10 000 files into covers against a bare listing of
// the same folder's names, in one run:
//  - BM_BareListing: the folder's file names, unsorted, unfiltered;
//  - BM_ScanFolderNames: the folder scan's listing (suffix filter, no links,
//    sorted without regard to case, joined to the folder);
//  - BM_ListFolderIntoCovers: a click in the folder tree: the scan, one
//    placeholder cover per file and the first cover inspected;
//  - BM_AddEmptyCovers: the strip's part of that click, the placeholders.
// The scan and the click are each timed in turn with a bare listing, and
// their "ratio" counters give them against it (goal for the click: at most
// 2). Each placeholder cover is a 256 x 256 picture unless the strip shares
// them, so the first benchmark that makes covers also pays for faulting that
// memory in. LX_BENCH_FILES sets another folder size (the CTest smoke run
// uses a small one).

#include "baselineratio.h"
#include "benchreporter.h"
#include "coverflowbrowser.h"
#include "folderscan.h"
#include "lumiviewer.h"
#include "startup.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

int fileCount = 10000;
QTemporaryDir *folder = nullptr;

void makeFolder()
{
    folder = new QTemporaryDir;
    // Suite files with suffixes in either case, and some files of other
    // kinds, as a real folder holds them.
    for (int i = 0; i < fileCount; ++i) {
        const QString name = QStringLiteral("scan_%1.%2")
                                 .arg(i, 5, 10, QLatin1Char('0'))
                                 .arg(i % 3 == 0   ? "VMR"
                                      : i % 3 == 1 ? "srf"
                                                   : "vmr");
        QFile(folder->filePath(name)).open(QIODevice::WriteOnly);
    }
    for (int i = 0; i < fileCount / 100; ++i)
        QFile(folder->filePath(QStringLiteral("notes_%1.txt").arg(i))).open(QIODevice::WriteOnly);
}

bool bareListing()
{
    QStringList names;
    QDirIterator it(folder->path(), QDir::Files);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    benchmark::DoNotOptimize(names);
    return names.size() == fileCount + fileCount / 100;
}

void BM_BareListing(benchmark::State &state)
{
    for (auto _ : state) {
        if (!bareListing()) {
            state.SkipWithError("the folder did not list");
            break;
        }
    }
}
BENCHMARK(BM_BareListing)->Unit(benchmark::kMillisecond);

void BM_ScanFolderNames(benchmark::State &state)
{
    benchratio::runAgainstBaseline(
        state,
        [] {
            QDir dir(folder->path());
            QStringList paths = listFolderForMode(dir, LXFilesMode);
            benchmark::DoNotOptimize(paths);
            return paths.size() == fileCount;
        },
        bareListing);
}
BENCHMARK(BM_ScanFolderNames)->Unit(benchmark::kMillisecond);

void BM_ListFolderIntoCovers(benchmark::State &state)
{
    LumiViewer window;
    const QModelIndex index = window.fileSystemModel->index(folder->path());
    benchratio::runAgainstBaseline(
        state,
        [&] {
            QMetaObject::invokeMethod(&window, "clickedFolder", Q_ARG(QModelIndex, index));
            return window.coverFlowBrowser->coverCount() == fileCount;
        },
        bareListing);
}
BENCHMARK(BM_ListFolderIntoCovers)->Unit(benchmark::kMillisecond);

// The strip's share of the click: one placeholder cover per listed file.
void BM_AddEmptyCovers(benchmark::State &state)
{
    LumiViewer window;
    QDir dir(folder->path());
    const QStringList paths = listFolderForMode(dir, LXFilesMode);
    for (auto _ : state) {
        window.coverFlowBrowser->clearCoverStore();
        for (const QString &path : paths)
            window.coverFlowBrowser->addEmptyCover(path);
    }
}
BENCHMARK(BM_AddEmptyCovers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    setDefaultGLFormat(false);
    QApplication app(argc, argv);
    if (const int n = qEnvironmentVariableIntValue("LX_BENCH_FILES"); n > 0) fileCount = n;
    makeFolder();
    benchmark::Initialize(&argc, argv);
    BenchReporter reporter;
    const int status = reporter.run();
    delete folder;
    return status;
}
