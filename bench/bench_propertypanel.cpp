// The cost of cross steps of the volume view with the property panel on
// show against steps without it, in two real main windows measured in
// alternation in the same run. A step is the arrow key sent to the volume
// view (planes rebuilt, frame painted, cross-hair rows set) and the events it
// leaves behind (the panel's repaint among them). Each side times a burst of
// 24 steps back and forth, as a held key makes; the panel's side ends its
// burst by showing the rows it still holds back, so that its last repaint
// counts too. "ratio" is the burst with the panel (work_ms) over the burst
// without (baseline_ms), medians (goal: at most 1.1).
//
// repaint: 1 is the panel as it is, repainting at most once an interval
// while the cross moves; 2 repaints it on every step, as it was before; 0
// keeps its tree from repainting at all, so that the ratio is the rows' own
// work and the difference is what the toolkit's window flush of a repainted
// panel costs.
//
// Both volume views get the same fixed size, so that only the panel
// differs between the windows.

#include "baselineratio.h"
#include "benchreporter.h"
#include "coverflowbrowser.h"
#include "lumiviewer.h"
#include "lxpropertybrowser.h"
#include "repaintcoalescer.h"
#include "startup.h"
#include "viewers/volumeoglviewer.h"
#include "vmrwriter.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QTemporaryDir *workDir = nullptr;

QString volumeFile(int dim)
{
    const QString file = workDir->filePath(QStringLiteral("head%1.vmr").arg(dim));
    if (!QFileInfo::exists(file)) writeFileBytes(file, writeVmr(syntheticHeadVolume(dim)));
    return file;
}

std::unique_ptr<LumiViewer> openWindow(const QString &volume, bool panelOnShow)
{
    QDir::setCurrent(workDir->filePath(QStringLiteral("start")));
    auto w = std::make_unique<LumiViewer>();
    w->storeFolder = workDir->filePath(QStringLiteral("store"));
    w->volumeViewer->setFixedSize(512, 384);
    w->resize(1200, 750);
    if (!panelOnShow) w->propertiesDock->hide();
    w->show();
    bool ok = QTest::qWaitForWindowExposed(w.get());
    if (ok) {
        QMetaObject::invokeMethod(w.get(), "newMeshOrVolumeForInspection", Q_ARG(int, 0),
                                  Q_ARG(QString, volume));
        QCoreApplication::processEvents();
        ok = w->lxPropertyBrowser->isVisible() == panelOnShow &&
             w->lxPropertyBrowser->isExpanded(w->vmrGroupItem);
    }
    if (!ok) {
        // The core may be shared with the other window: leave it alive.
        w->coreObject = nullptr;
        return nullptr;
    }
    return w;
}

// One cross step along z, back and forth so the cross stays inside.
void crossStep(LumiViewer &w, bool forth)
{
    QKeyEvent key(QEvent::KeyPress, forth ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(w.volumeViewer, &key);
    QCoreApplication::processEvents();
}

void BM_CrossStepPanelRatio(benchmark::State &state)
{
    const QString volume = volumeFile(int(state.range(0)));
    auto on = openWindow(volume, true);
    auto off = openWindow(volume, false);
    // The windows share the one document core; the first window deletes it.
    struct Release
    {
        LumiViewer *w;
        ~Release()
        {
            if (w) w->coreObject = nullptr;
        }
    } release{off.get()};
    if (!on || !off) {
        state.SkipWithError("no window with the volume and its panel");
        return;
    }
    const QString before = on->vmrXProperty->value().toString();
    crossStep(*on, true);
    crossStep(*off, true);
    if (on->vmrXProperty->value().toString() == before) {
        state.SkipWithError("the cross rows did not follow the step");
        return;
    }
    if (state.range(1) == 0)
        on->lxPropertyBrowser->treeWidget()->viewport()->setUpdatesEnabled(false);
    if (state.range(1) == 2) on->crossRowsRepaint->setInterval(0);

    constexpr int BurstSteps = 24; // back where it started
    auto burst = [](LumiViewer &w) {
        for (int k = 0; k < BurstSteps; ++k)
            crossStep(w, k % 2 == 0);
    };
    benchratio::runAgainstBaseline(
        state,
        [&] {
            burst(*on);
            on->crossRowsRepaint->flush();
            QCoreApplication::processEvents();
        },
        [&] { burst(*off); });
    state.counters["steps"] = BurstSteps;
}
BENCHMARK(BM_CrossStepPanelRatio)
    ->ArgNames({"dim", "repaint"})
    ->Args({128, 1})
    ->Args({256, 1})
    ->Args({256, 2})
    ->Args({256, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    benchmark::Initialize(&argc, argv);
    setDefaultGLFormat(false);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir(dir.path()).mkpath(QStringLiteral("start"))) return 1;
    workDir = &dir;
    BenchReporter reporter;
    return reporter.run();
}
