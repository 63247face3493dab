// Hand-off of the current volume (and mesh) to the full analysis
// application, Lumivox Studio: find its window (starting the program when
// none is open), then send it the paths of the documents on show at the
// click. The waits (for the started program's window, for the receiver to
// take the paths) run in the event loop: the window stays live, with the
// wait cursor on show, and "Load in LX" does nothing until the hand-off has
// ended. Whatever the user does meanwhile, what is sent is what was on show
// when "Load in LX" was clicked.

#include "lumiviewer.h"

#include "applicationlink.h"
#include "docsrf.h"
#include "docvmr.h"
#include "lxstpathblock.h"
#include "pathhelpers.h"
#include "viewers/meshoglviewer.h"
#include "viewers/volumeoglviewer.h"

#include <QFileInfo>
#include <QProcess>
#include <QStackedWidget>
#include <QTimer>

namespace {

const char lxstTitlePrefix[] = " Lumivox Studio";
const char lxstProgramFolder[] = "Lumivox Studio";
const char lxstProgramName[] = "LumivoxStudio";
// The program needs a moment after its start before its window is up.
const int pauseAfterStartMs = 1500;

// Starts the full application from its folder among the installed
// programs; false when that folder is not there. The program is started
// detached, in its own folder, so that it outlives the viewer; the start
// returns once it has been executed (or has failed), never later. Its
// window is looked for after pauseAfterStartMs.
bool startLXST()
{
    QString programFiles;
    if (!platform::programFilesFolder(&programFiles)) return false;
    toForwardSlashes(programFiles);
    const QString folder = joinPath(programFiles, QLatin1String(lxstProgramFolder));
    if (!QFileInfo(folder).isDir()) return false;
    const QString program =
        joinPath(folder, platform::programFileName(QLatin1String(lxstProgramName)));
    QProcess::startDetached(program, {QString()}, folder);
    return true;
}

// One hand-off under way, from the click to its end. It shows the wait
// cursor while it lives; deleting it drops whatever it still waits for (a
// message still waiting withdraws its data).
class LXSTHandOff : public QObject
{
public:
    using QObject::QObject;

private:
    WaitCursor waitCursor;
};

} // namespace

bool LumiViewer::findLXSTWindow(quintptr *window)
{
    *window = platform::findTopLevelWindow(QLatin1String(lxstTitlePrefix));
    return *window != 0;
}

QStringList LumiViewer::pathsOnShowForLXST() const
{
    // The page decides what is sent: from the other pages nothing.
    const int page = viewerStack->currentIndex();
    if (page != 1 && page != 2) return {};
    // The documents the views show, never the core's last ones: a view that
    // could not read its file sends nothing.
    const DocVMR *volume = volumeViewer->currentVolume();
    if (!volume) return {};
    QStringList paths{volume->filePath};
    if (page == 1) {
        const DocSRF *mesh = meshViewer->currentMesh();
        if (!mesh) return {};
        paths.append(mesh->fileName);
    }
    return paths;
}

void LumiViewer::loadFileIntoLXST()
{
    if (handOff) return;
    handOff = new LXSTHandOff(this);
    // Taken now: the program may take a while to come up, and the user
    // may browse on meanwhile.
    const QStringList paths = pathsOnShowForLXST();

    platform::WindowId target = 0;
    if (findLXSTWindow(&target)) {
        handOffTo(target, paths);
    } else if (!startLXST()) {
        endHandOff();
    } else {
        // Started also when there is nothing to send, as from the picture
        // page.
        QTimer::singleShot(pauseAfterStartMs, handOff, [this, paths] {
            platform::WindowId started = 0;
            if (findLXSTWindow(&started))
                handOffTo(started, paths);
            else
                endHandOff();
        });
    }
}

void LumiViewer::endHandOff()
{
    // Later: this may run inside a signal of the hand-off's own objects.
    if (handOff) handOff->deleteLater();
    handOff = nullptr;
}

void LumiViewer::handOffTo(quintptr target, const QStringList &paths)
{
    const QByteArray block = paths.isEmpty() ? QByteArray() : makeLXSTPathBlock(paths);
    if (block.isEmpty()) return endHandOff();
    auto *message = new platform::DataMessage(handOff);
    // The hand-off ends once the receiver has taken the paths, or at once
    // when they could not be sent.
    connect(message, &platform::DataMessage::finished, this, &LumiViewer::endHandOff);
    platform::activateWindow(target, winId());
    if (!message->send(target, winId(), quint32(paths.size()), block, handOffTimeoutMs))
        endHandOff();
}
