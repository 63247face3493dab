// Load times of the three readers against a plain read of the same file's
// bytes in the same run: a 256^3 volume, a 200 000-vertex mesh (normals and
// statistics included) and a 512 x 512 DICOM slice.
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

void rawRead(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) state.SkipWithError("cannot open");
        QByteArray bytes = f.readAll();
        benchmark::DoNotOptimize(bytes.data());
        state.SetBytesProcessed(state.bytes_processed() + bytes.size());
    }
}

void BM_RawRead_VMR(benchmark::State &state)
{
    rawRead(state, files().vmr);
}
void BM_RawRead_SRF(benchmark::State &state)
{
    rawRead(state, files().srf);
}
void BM_RawRead_DICOM(benchmark::State &state)
{
    rawRead(state, files().dicom);
}

void BM_Load_VMR(benchmark::State &state)
{
    LXSTCore core;
    for (auto _ : state) {
        DocVMR doc(&core);
        if (!doc.load(files().vmr)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc.voxels);
    }
}

void BM_Load_SRF(benchmark::State &state)
{
    LXSTCore core;
    for (auto _ : state) {
        DocSRF doc(&core);
        if (!doc.load(files().srf)) state.SkipWithError("load failed");
        int edges = 0;
        float lo = 0, hi = 0;
        benchmark::DoNotOptimize(doc.edgeStatistics(edges, lo, hi));
        benchmark::DoNotOptimize(doc.meanNumberOfNeighbors());
    }
}

void BM_Load_DICOM(benchmark::State &state)
{
    LXSTCore core;
    for (auto _ : state) {
        DocRawData doc(&core);
        if (!doc.load(files().dicom)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc.pixels);
    }
}

} // namespace

BENCHMARK(BM_RawRead_VMR)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_VMR)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead_SRF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_SRF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead_DICOM)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load_DICOM)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
