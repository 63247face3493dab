// Load times of the three readers against a plain read of the same file's
// bytes, the two timed in turn in the same run ("ratio" = load / read).
//
// Volumes (.vmr, 128^3, 256^3 and 512^3 voxels) and meshes (.srf, about
// 200 000 and 1 000 000 vertices, normals and statistics included) are read
// against the file read into memory that is already mapped, so that the
// ratio shows what the reader adds to moving the bytes: a reader whose cost
// grows with its page count rather than its bytes shows a ratio that grows
// with the size. The 512 x 512 DICOM slice is read against the file read
// whole into a new buffer.
//
// Browsing meshes: loadSRF through the core, each load replacing the current
// mesh as the viewer's loads do, 15 times on the 200 000-vertex mesh in a
// process of its own, median against the same plain read (goal: "ratio" at
// most 6, shown as "goal").
//
// The files are written into a temporary folder when first needed. The CTest
// smoke run leaves the two largest sizes out; run the program by hand for all
// of them, with the repetitions of all sizes in random order so that a
// machine whose load changes shifts every size alike, e.g.
//   build/bench/bench_readers --benchmark_repetitions=7
//       --benchmark_enable_random_interleaving=true
// (one command line)
#include "baselineratio.h"
#include "benchfiles.h"
#include "benchreporter.h"
#include "dicomwriter.h"
#include "docrawdata.h"
#include "docsrf.h"
#include "docvmr.h"
#include "lxstcore.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const QString &dicomFile()
{
    static const QString path = [] {
        const QString p = benchfiles::folder().filePath(QStringLiteral("slice.dcm"));
        return writeFileBytes(p, writeDicom(dicomSlice(512, 512, syntheticHeadSlice(512, 3), false,
                                                       true, true)))
                   ? p
                   : QString();
    }();
    return path;
}

// The baseline of the readers with a size axis: the file's bytes read in one
// request, as the readers read their large blocks, into a buffer that was
// written once before timing (its pages are mapped).
class MappedRead
{
public:
    explicit MappedRead(const QString &path) : m_path(path)
    {
        m_buffer.resize(size_t(qMax<qint64>(QFile(path).size(), 1)));
        std::memset(m_buffer.data(), 1, m_buffer.size());
    }
    bool operator()()
    {
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
        const qint64 got = f.read(m_buffer.data(), qint64(m_buffer.size()));
        benchmark::DoNotOptimize(m_buffer.data());
        return got == f.size();
    }

private:
    QString m_path;
    std::vector<char> m_buffer;
};

// The slice's baseline: the file read whole into a new buffer.
bool readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    benchmark::DoNotOptimize(bytes.data());
    return bytes.size() == f.size();
}

// Each load reads into a new document while the one before stays, as the
// core keeps its current document until the next one has loaded; the one
// before that is dropped outside both clocks.
template <typename Doc> struct Documents
{
    std::unique_ptr<Doc> current, previous;
    bool drop()
    {
        previous = std::move(current);
        return true;
    }
};

void BM_VMR(benchmark::State &state)
{
    const QString path = benchfiles::volume(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the volume");
        return;
    }
    LXSTCore core;
    MappedRead plainRead(path);
    Documents<DocVMR> docs;
    benchratio::runAgainstBaseline(
        state,
        [&] {
            docs.current = std::make_unique<DocVMR>(&core);
            const bool ok = docs.current->load(path);
            benchmark::DoNotOptimize(docs.current->voxels);
            return ok;
        },
        plainRead, [&] { return docs.drop(); });
    state.counters["MB"] = QFile(path).size() / 1e6;
}

void BM_SRF(benchmark::State &state)
{
    const QString path = benchfiles::mesh(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the mesh");
        return;
    }
    LXSTCore core;
    MappedRead plainRead(path);
    Documents<DocSRF> docs;
    int vertices = 0;
    benchratio::runAgainstBaseline(
        state,
        [&] {
            docs.current = std::make_unique<DocSRF>(&core);
            DocSRF &doc = *docs.current;
            if (!doc.load(path)) return false;
            int edges = 0;
            float lo = 0, hi = 0;
            benchmark::DoNotOptimize(doc.edgeStatistics(edges, lo, hi));
            benchmark::DoNotOptimize(doc.meanNumberOfNeighbors());
            vertices = doc.vertexCount;
            return true;
        },
        plainRead, [&] { return docs.drop(); });
    state.counters["vertices"] = vertices;
    state.counters["MB"] = QFile(path).size() / 1e6;
}

// Browsing meshes is timed in a process of its own, started with this option
// and the mesh's path. Here the sample writers and the other cases have freed
// large buffers, after which the C heap keeps freed memory longer than it
// does in a viewer that browses meshes (glibc raises the sizes from which it
// gives memory back to the system); the child is such a viewer's heap.
constexpr char BrowseOption[] = "--browse-meshes";
constexpr int BrowseLoads = 15;

QString &programPath()
{
    static QString path;
    return path;
}

// The child: one load, then BrowseLoads loads through the core, each
// replacing the mesh before as the mesh view's loads do, each followed by
// the plain read; prints the median load and read times in milliseconds and
// the vertex count, and exits with 1 when a load or a read fails.
int browseMeshes(const QString &path)
{
    LXSTCore core;
    DocSRFInterface *meshes = &core;
    MappedRead plainRead(path);
    if (!meshes->loadSRF(path)) return 1;
    using Clock = std::chrono::steady_clock;
    std::vector<double> loads, reads;
    for (int i = 0; i < BrowseLoads; ++i) {
        DocSRF *before = meshes->getSRF(0);
        const auto start = Clock::now();
        if (!meshes->loadSRF(path) || meshes->getSRF(0) == before) return 1;
        const auto loaded = Clock::now();
        if (!plainRead()) return 1;
        loads.push_back(std::chrono::duration<double>(loaded - start).count() * 1e3);
        reads.push_back(std::chrono::duration<double>(Clock::now() - loaded).count() * 1e3);
    }
    std::printf("%.4f %.4f %d\n", benchratio::median(loads), benchratio::median(reads),
                meshes->getSRF(0)->vertexCount);
    return 0;
}

// The mesh view's loads one after another: the core reads each file into a
// new mesh and drops the one before, so a load's cost includes taking memory
// for the new mesh and giving back the old one's. Run in a child process
// (above); "ratio" is the median load over the median plain read.
void BM_SRFBrowse(benchmark::State &state)
{
    const QString path = benchfiles::mesh(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the mesh");
        return;
    }
    QProcess child;
    child.start(programPath(), {QString::fromLatin1(BrowseOption), path});
    const bool finished = child.waitForFinished(300000);
    const QList<QByteArray> out = child.readAllStandardOutput().simplified().split(' ');
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 ||
        out.size() != 3) {
        state.SkipWithError("work failed");
        return;
    }
    const double work = out[0].toDouble(), baseline = out[1].toDouble();
    for (auto _ : state)
        state.SetIterationTime(work / 1e3);
    state.counters["work_ms"] = work;
    state.counters["baseline_ms"] = baseline;
    state.counters["ratio"] = baseline > 0.0 ? work / baseline : 0.0;
    state.counters["goal"] = 6;
    state.counters["loads"] = BrowseLoads;
    state.counters["vertices"] = out[2].toInt();
}

void BM_DICOM(benchmark::State &state)
{
    const QString &path = dicomFile();
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the slice");
        return;
    }
    LXSTCore core;
    benchratio::runAgainstBaseline(
        state,
        [&] {
            DocRawData doc(&core);
            const bool ok = doc.load(path);
            benchmark::DoNotOptimize(doc.pixels);
            return ok;
        },
        [&] { return readBytes(path); });
}

} // namespace

BENCHMARK(BM_VMR)->ArgName("dim")->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SRF)->ArgName("vertices")->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SRFBrowse)
    ->ArgName("vertices")
    ->Arg(200000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DICOM)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], BrowseOption) == 0)
        return browseMeshes(QString::fromLocal8Bit(argv[2]));
    programPath() = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    benchmark::Initialize(&argc, argv);
    BenchReporter reporter;
    return reporter.run();
}
