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
// mesh as the viewer's loads do, 15 times on the 200 000-vertex mesh, against
// the same plain read (goal: "ratio" at most 6, shown as "goal").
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

#include <benchmark/benchmark.h>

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

// The mesh view's loads one after another: the core reads each file into a
// new mesh and drops the one before, so what a load costs includes taking
// memory for the new mesh and giving back the old one's.
void BM_SRFBrowse(benchmark::State &state)
{
    const QString path = benchfiles::mesh(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the mesh");
        return;
    }
    LXSTCore core;
    DocSRFInterface *meshes = &core;
    MappedRead plainRead(path);
    // Every timed load replaces a mesh.
    if (!meshes->loadSRF(path)) {
        state.SkipWithError("work failed");
        return;
    }
    benchratio::runAgainstBaseline(
        state,
        [&] {
            DocSRF *before = meshes->getSRF(0);
            return meshes->loadSRF(path) && meshes->numberOfSRFs() == 1 &&
                   meshes->getSRF(0) != before;
        },
        plainRead);
    state.counters["goal"] = 6;
    state.counters["vertices"] = meshes->getSRF(0) ? meshes->getSRF(0)->vertexCount : 0;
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
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DICOM)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BenchReporter reporter;
    return reporter.run();
}
