// Load times of the three readers against a plain read of the same file's
// bytes, the two timed in turn in the same run ("ratio" = load / read): a
// 256^3 volume, a 200 000-vertex mesh (normals and statistics included) and a
// 512 x 512 DICOM slice.
#include "baselineratio.h"
#include "benchreporter.h"
#include "dicomwriter.h"
#include "docrawdata.h"
#include "docsrf.h"
#include "docvmr.h"
#include "lxstcore.h"
#include "srfwriter.h"
#include "vmrwriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Files
{
    QTemporaryDir dir;
    QString vmr, srf, dicom;

    Files()
    {
        vmr = dir.filePath("head.vmr");
        srf = dir.filePath("brain.srf");
        dicom = dir.filePath("slice.dcm");
        const bool ok =
            writeFileBytes(vmr, writeVmr(syntheticHeadVolume(256))) &&
            writeFileBytes(srf, writeSrf(syntheticBrainMesh(400, 500))) &&
            writeFileBytes(dicom, writeDicom(dicomSlice(512, 512, syntheticHeadSlice(512, 3), false,
                                                        true, true)));
        if (!ok) {
            std::fprintf(stderr, "cannot write the benchmark files\n");
            std::exit(1);
        }
    }
};

const Files &files()
{
    static Files f;
    return f;
}

// The baseline: the file's bytes read whole into memory.
bool readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    benchmark::DoNotOptimize(bytes.data());
    return bytes.size() == f.size();
}

void BM_VMR(benchmark::State &state)
{
    LXSTCore core;
    const QString &path = files().vmr;
    benchratio::runAgainstBaseline(
        state,
        [&] {
            DocVMR doc(&core);
            const bool ok = doc.load(path);
            benchmark::DoNotOptimize(doc.voxels);
            return ok;
        },
        [&] { return readBytes(path); });
}

void BM_SRF(benchmark::State &state)
{
    LXSTCore core;
    const QString &path = files().srf;
    benchratio::runAgainstBaseline(
        state,
        [&] {
            DocSRF doc(&core);
            if (!doc.load(path)) return false;
            int edges = 0;
            float lo = 0, hi = 0;
            benchmark::DoNotOptimize(doc.edgeStatistics(edges, lo, hi));
            benchmark::DoNotOptimize(doc.meanNumberOfNeighbors());
            return true;
        },
        [&] { return readBytes(path); });
}

void BM_DICOM(benchmark::State &state)
{
    LXSTCore core;
    const QString &path = files().dicom;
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

BENCHMARK(BM_VMR)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SRF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DICOM)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BenchReporter reporter;
    return reporter.run();
}
