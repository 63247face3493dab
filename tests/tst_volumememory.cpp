#include "guitestmain.h"

#include "docvmr.h"
#include "lumiviewer.h"
#include "lxstinterfaces.h"
#include "viewers/volumeoglviewer.h"
#include "vmrwriter.h"

#include <QFile>
#include <QTemporaryDir>

// The memory of a viewer that switches between large volumes, in a process
// of its own. The volumes are 384^3 voxels (57 MB each): like 512^3 volumes,
// and unlike those of 256^3 (17 MB) which the C heap keeps for reuse, their
// blocks go back to the system when released. Set LX_SWITCH_VOLUME_DIM=512
// to switch between two 512^3 volumes (134 MB each):
//   LX_SWITCH_VOLUME_DIM=512 xvfb-run -a build/tests/tst_volumememory

namespace {

// A value of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 when missing.
qint64 statusBytes(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).simplified().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Starts the peak (VmHWM) again from the resident memory of now.
bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1 && clearRefs.flush();
}

// What a switch may take for a moment beyond what the viewer at rest holds:
// the reader's window onto the file (64 KB), the file object, the rows of
// the property panel, and what the GL driver's and the folder tree's
// threads hold at times (a few megabytes more when the machine is busy and
// they run late). Far below a volume, so a volume kept too long still shows.
constexpr qint64 LoadWorkingMemory = 16 << 20;

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1 << 20), 'f', 3) + QStringLiteral(" MB");
}

} // namespace

class TestVolumeMemory : public QObject
{
    Q_OBJECT
private slots:
    void switchingKeepsAtMostTwoVolumes();
};

// Ten switches between two large volumes keep the peak resident memory below
// two volumes plus the viewer's own baseline: what it holds besides the
// volume on show (its windows, GL, the picture and its texture) and what a
// load works in. Each switch holds the old and the new volume only while the
// new one loads, and then releases the old volume and everything made from
// it.
void TestVolumeMemory::switchingKeepsAtMostTwoVolumes()
{
    const int dim = qEnvironmentVariableIntValue("LX_SWITCH_VOLUME_DIM") >= 16
                        ? qEnvironmentVariableIntValue("LX_SWITCH_VOLUME_DIM")
                        : 384;
    const qint64 volumeBytes = qint64(dim) * dim * dim;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
    QStringList paths;
    for (char fill : {char(100), char(160)}) {
        VmrContent vmr;
        vmr.dimX = vmr.dimY = vmr.dimZ = qint16(dim);
        vmr.voxels = QByteArray(volumeBytes, fill);
        paths << dir.filePath(QStringLiteral("head%1.vmr").arg(paths.size()));
        QVERIFY(writeFileBytes(paths.last(), writeVmr(vmr)));
    }
    if (!resetPeak()) QSKIP("the peak resident memory cannot be started again here");

    LumiViewer window;
    window.storeFolder = dir.filePath(QStringLiteral("store"));
    window.resize(1200, 750);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *volumes = qobject_cast<DocVMRInterface *>(window.coreObject);
    QVERIFY(volumes);
    auto choose = [&](int k) {
        QMetaObject::invokeMethod(&window, "newMeshOrVolumeForInspection", Q_ARG(int, k),
                                  Q_ARG(QString, paths[k]));
        QTest::qWait(20); // the frame
        return volumes->numberOfVMRs() == 1 && volumes->getVMR(0)->filePath == paths[k] &&
               window.volumeViewer->hasTexture;
    };
    // Each once and back, so that the view's GL objects, fonts and panels
    // exist.
    QVERIFY(choose(0));
    QVERIFY(choose(1));
    QVERIFY(choose(0));

    const qint64 held = statusBytes("VmRSS") - volumeBytes;
    QVERIFY(held > 0);
    const qint64 baseline = held + LoadWorkingMemory;
    QVERIFY(resetPeak());
    for (int k = 1; k <= 10; ++k)
        QVERIFY(choose(k % 2));
    const qint64 peak = statusBytes("VmHWM");
    const qint64 limit = baseline + 2 * volumeBytes;
    qInfo("%d^3 volumes of %s: the viewer holds %s besides the volume on show, baseline %s; "
          "peak %s, limit %s",
          dim, qPrintable(megabytes(volumeBytes)), qPrintable(megabytes(held)),
          qPrintable(megabytes(baseline)), qPrintable(megabytes(peak)),
          qPrintable(megabytes(limit)));
    QVERIFY2(
        peak < limit,
        qPrintable(
            QStringLiteral("peak %1 over the limit %2").arg(megabytes(peak), megabytes(limit))));
}

LX_GUI_TEST_MAIN(TestVolumeMemory)
#include "tst_volumememory.moc"
