#include "guitestmain.h"

#include "applicationlink.h"
#include "coverflowbrowser.h"
#include "fixturefolder.h"
#include "lumiviewer.h"
#include "lxstpeerrecord.h"
#include "tst_meshfixtures.h"
#include "vmrwriter.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPointer>
#include <QProcess>
#include <QStackedWidget>
#include <QTimer>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// What a peer wrote when its window came up.
struct PeerStart
{
    qint64 pid = 0;
    platform::WindowId window = 0;
    QString workingFolder;
    QStringList arguments;
};

bool readPeerStart(const QString &path, PeerStart *start)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (lines.size() < 4) return false;
    start->pid = lines[0].toLongLong();
    start->window = lines[1].toULongLong();
    start->workingFolder = lines[2];
    start->arguments = lines.mid(4, lines[3].toInt());
    return start->pid > 0;
}

bool waitCursorOnShow()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// Counts what the window does while the wait cursor is on show: the ticks
// of a fast timer, and the paints of the window that each tick asks for. A
// wait that blocks the event loop lets neither happen.
class LiveWhileWaiting : public QObject
{
public:
    explicit LiveWhileWaiting(QWidget *window) : m_window(window)
    {
        window->installEventFilter(this);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (!waitCursorOnShow() || !m_window) return;
            ++ticks;
            m_window->update();
        });
        m_timer.start(10);
    }

    int ticks = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && waitCursorOnShow()) ++paints;
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QTimer m_timer;
};

} // namespace

class TestHandOff : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pathsFromThePage_data();
    void pathsFromThePage();
    void pathsThatDoNotFit_data();
    void pathsThatDoNotFit();
    void windowSearch_data();
    void windowSearch();
    void programStartedWhenNoWindow_data();
    void programStartedWhenNoWindow();
    void sendsWhatWasOnShowAtTheClick_data();
    void sendsWhatWasOnShowAtTheClick();
    void receiverThatHangsTimesOut();
    void waitForTheReceiverKeepsTheWindowLive();

private:
    // Starts a peer with its window on the display; out and started files
    // are named after name.
    bool startPeer(const QString &name, const QString &title, const QStringList &extra = {},
                   PeerStart *start = nullptr);
    QString outOf(const QString &name) const
    {
        return m_dir.filePath(name + QLatin1String(".out"));
    }
    QString fixture(const QString &name) const { return m_dir.filePath(name); }
    QString volumeAt(const QString &path);
    void show(const QStringList &files, const QString &mode);
    // Puts a stand-in program into the installed programs' folder (into a
    // "Lumivox Studio" folder there when inItsFolder) that appends a line to
    // the "starts" record at each start and then runs as the peer
    // "launched"; returns the peer's start file.
    QString installProgram(bool inItsFolder);
    bool handOff(int clicks = 1) { return handOffWith(m_window->loadInLXAction, clicks); }
    // Checks that the peer received one message from the window carrying
    // these paths, or none when there are none.
    void checkReceived(const QString &peer, const QStringList &sent);

    FixtureFolder m_dir{FixtureFolder::handOffTemplate()};
    LumiViewer *m_window = nullptr;
    QList<QProcess *> m_peers;
    QStringList m_detachedStarts;
    QString m_noPrograms;
};

void TestHandOff::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The window lists its working folder at once; an empty one loads nothing.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("empty")));
    QVERIFY(QDir::setCurrent(m_dir.filePath(QStringLiteral("empty"))));
    m_noPrograms = m_dir.filePath(QStringLiteral("no programs here"));
    qputenv("LX_PROGRAM_FILES_DIR", m_noPrograms.toLocal8Bit());

    volumeAt(fixture(QStringLiteral("head.vmr")));
    QVERIFY(
        writeFileBytes(fixture(QStringLiteral("brain.srf")), writeSrf(viewerSphere(4, 6, 40.0f))));
}

void TestHandOff::init()
{
    m_window = new LumiViewer;
}

void TestHandOff::cleanup()
{
    delete m_window;
    m_window = nullptr;
    for (QProcess *peer : std::as_const(m_peers)) {
        peer->kill();
        peer->waitForFinished(5000);
        delete peer;
    }
    m_peers.clear();
    // Peers the viewer started are not our children: end them by their id.
    for (const QString &started : std::as_const(m_detachedStarts)) {
        PeerStart start;
        if (waitForFile(started, 3000) && readPeerStart(started, &start))
            ::kill(pid_t(start.pid), SIGKILL);
        QFile::remove(started);
    }
    m_detachedStarts.clear();
    qputenv("LX_PROGRAM_FILES_DIR", m_noPrograms.toLocal8Bit());
    for (const QString &name : QDir(m_dir.path()).entryList({QStringLiteral("*.out")}))
        QFile::remove(m_dir.filePath(name));
}

bool TestHandOff::startPeer(const QString &name, const QString &title, const QStringList &extra,
                            PeerStart *start)
{
    const QString started = m_dir.filePath(name + QLatin1String(".started"));
    QFile::remove(started);
    auto *peer = new QProcess;
    m_peers.append(peer);
    peer->setProcessChannelMode(QProcess::ForwardedChannels);
    peer->start(QStringLiteral(LX_PEER_PROGRAM),
                QStringList{QStringLiteral("--title"), title, QStringLiteral("--out"), outOf(name),
                            QStringLiteral("--started"), started} +
                    extra);
    PeerStart ignored;
    return peer->waitForStarted(10000) && waitForFile(started) &&
           readPeerStart(started, start ? start : &ignored);
}

QString TestHandOff::volumeAt(const QString &path)
{
    VmrContent vmr;
    vmr.dimX = vmr.dimY = vmr.dimZ = 4;
    vmr.voxels = QByteArray(64, char(100));
    QDir().mkpath(QFileInfo(path).path());
    return writeFileBytes(path, writeVmr(vmr)) ? path : QString();
}

// Lets the strip hand the files to the views in order, then switches to
// the given browsing mode ("" stays with the suite's files).
void TestHandOff::show(const QStringList &files, const QString &mode)
{
    for (const QString &file : files)
        emit m_window->coverFlowBrowser->LXFileForInspectionChanged(0, file);
    if (mode == QLatin1String("images"))
        m_window->imagesAction->trigger();
    else if (mode == QLatin1String("mri"))
        m_window->mriDataAction->trigger();
}

void TestHandOff::checkReceived(const QString &peer, const QStringList &sent)
{
    if (sent.isEmpty()) {
        QVERIFY(!QFile::exists(outOf(peer)));
        return;
    }
    Received received;
    QVERIFY(readReceived(outOf(peer), &received));
    QCOMPARE(received.count, quint32(sent.size()));
    QCOMPARE(received.sender, quint32(m_window->winId()));
    QCOMPARE(received.size, 1539u);
    QList<QByteArray> paths;
    for (const QString &path : sent)
        paths.append(path.toLatin1());
    QCOMPARE(received.data, expectedBlock(paths));
}

// From the volume page the volume goes in slot 0 with count 1; from the mesh
// page the volume and the mesh, count 2, and only when both are loaded; the
// picture and raw pages send nothing. The block is always 1539 bytes with
// every unused byte zero, and it names the main window as its sender.
void TestHandOff::pathsFromThePage_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("sent");

    const QString vmr = fixture(QStringLiteral("head.vmr"));
    const QString srf = fixture(QStringLiteral("brain.srf"));
    QTest::newRow("volume page") << QStringList{vmr} << QString() << QStringList{vmr};
    QTest::newRow("mesh page") << QStringList{vmr, srf} << QString() << QStringList{vmr, srf};
    QTest::newRow("volume page after a mesh")
        << QStringList{srf, vmr} << QString() << QStringList{vmr};
    QTest::newRow("mesh page, no volume") << QStringList{srf} << QString() << QStringList();
    QTest::newRow("picture page") << QStringList{vmr} << QStringLiteral("images") << QStringList();
    QTest::newRow("raw MRI page") << QStringList{vmr} << QStringLiteral("mri") << QStringList();
}

void TestHandOff::pathsFromThePage()
{
    QFETCH(QStringList, files);
    QFETCH(QString, mode);
    QFETCH(QStringList, sent);

    QVERIFY(startPeer(QStringLiteral("peer"), QStringLiteral(" Lumivox Studio test")));
    show(files, mode);
    QVERIFY(handOff());

    // The hand-off ends once the peer has taken the block, and the peer
    // records it before it takes it.
    checkReceived(QStringLiteral("peer"), sent);
}

// A path goes out in Latin-1 when it fits its slot (512 bytes and the NUL);
// a longer one, or one with a character outside Latin-1 (whose "?" would
// name another file), is not sent, and then nothing is sent at all.
void TestHandOff::pathsThatDoNotFit_data()
{
    QTest::addColumn<int>("volumeLength"); // of the volume's path; 0: volumeName
    QTest::addColumn<QString>("volumeName");
    QTest::addColumn<QString>("meshName"); // empty: the volume page
    QTest::addColumn<bool>("sent");

    QTest::newRow("512 bytes") << 512 << QString() << QString() << true;
    QTest::newRow("513 bytes") << 513 << QString() << QString() << false;
    QTest::newRow("Latin-1 letters")
        << 0 << QStringLiteral("t\u00eate \u00e0 \u00ff.vmr") << QString() << true;
    QTest::newRow("outside Latin-1") << 0 << QStringLiteral("\u03a9mega.vmr") << QString() << false;
    QTest::newRow("mesh outside Latin-1")
        << 0 << QStringLiteral("head.vmr") << QStringLiteral("\u8111.srf") << false;
}

void TestHandOff::pathsThatDoNotFit()
{
    QFETCH(int, volumeLength);
    QFETCH(QString, volumeName);
    QFETCH(QString, meshName);
    QFETCH(bool, sent);

    QString volume;
    if (volumeLength > 0) {
        // Folders of up to 200 letters below the test folder, then the file.
        QString path = m_dir.filePath(QStringLiteral("long"));
        while (volumeLength - path.size() > 200 + 5)
            path += QLatin1Char('/') + QString(200, QLatin1Char('d'));
        path += QLatin1Char('/') + QString(volumeLength - path.size() - 5, QLatin1Char('v')) +
                QLatin1String(".vmr");
        volume = volumeAt(path);
        QCOMPARE(volume.size(), volumeLength);
    } else {
        volume = volumeAt(fixture(volumeName));
    }
    QVERIFY(!volume.isEmpty());
    QStringList files{volume};
    if (!meshName.isEmpty()) {
        files.append(fixture(meshName));
        QVERIFY(QFile::copy(fixture(QStringLiteral("brain.srf")), files.last()) ||
                QFile::exists(files.last()));
    }

    QVERIFY(startPeer(QStringLiteral("peer"), QStringLiteral(" Lumivox Studio test")));
    show(files, QString());
    QCOMPARE(m_window->viewerStack->currentIndex(), meshName.isEmpty() ? 2 : 1);
    QVERIFY(handOff());

    Received received;
    QCOMPARE(readReceived(outOf(QStringLiteral("peer")), &received), sent);
    if (sent) QCOMPARE(received.data, expectedBlock({volume.toLatin1()}));
}

// The search walks the windows from the topmost down and takes the first
// whose title starts with " Lumivox Studio" exactly (leading blank, same
// letter case) and that belongs to this user; the chosen one is raised.
void TestHandOff::windowSearch_data()
{
    QTest::addColumn<QString>("topTitle");
    QTest::addColumn<int>("topUser"); // -1: this user
    QTest::addColumn<bool>("topChosen");

    QTest::newRow("topmost first") << QStringLiteral(" Lumivox Studio 2") << -1 << true;
    QTest::newRow("prefix alone") << QStringLiteral(" Lumivox Studio") << -1 << true;
    QTest::newRow("no leading blank") << QStringLiteral("Lumivox Studio") << -1 << false;
    QTest::newRow("other letter case") << QStringLiteral(" lumivox studio") << -1 << false;
    QTest::newRow("prefix cut short") << QStringLiteral(" Lumivox Studi") << -1 << false;
    QTest::newRow("prefix inside") << QStringLiteral("About Lumivox Studio") << -1 << false;
    QTest::newRow("another user's window") << QStringLiteral(" Lumivox Studio") << 65534 << false;
}

void TestHandOff::windowSearch()
{
    QFETCH(QString, topTitle);
    QFETCH(int, topUser);
    QFETCH(bool, topChosen);
    if (topUser >= 0 && geteuid() != 0) QSKIP("only root can start a peer as another user");

    PeerStart bottom, top;
    QVERIFY(startPeer(QStringLiteral("bottom"), QStringLiteral(" Lumivox Studio 1"), {}, &bottom));
    const QStringList asUser = topUser >= 0
                                   ? QStringList{QStringLiteral("--uid"), QString::number(topUser)}
                                   : QStringList();
    QVERIFY(startPeer(QStringLiteral("top"), topTitle, asUser, &top));

    show({fixture(QStringLiteral("head.vmr"))}, QString());
    QVERIFY(handOff());

    const QString chosen = topChosen ? QStringLiteral("top") : QStringLiteral("bottom");
    const QString other = topChosen ? QStringLiteral("bottom") : QStringLiteral("top");
    Received received;
    QVERIFY(readReceived(outOf(chosen), &received));
    QCOMPARE(received.count, 1u);
    QVERIFY(!QFile::exists(outOf(other)));
    // Without a window manager the viewer raises the window itself.
    QCOMPARE(platform::findTopLevelWindow(QString()), (topChosen ? top : bottom).window);
}

// With no window open the program is started from its folder among the
// installed programs, in that folder, with one empty argument, before the
// page is looked at: from the picture page it starts and gets nothing, from
// the volume page it gets the volume. It outlives the viewer. Without its
// folder nothing is started. The pause for its window leaves the event loop
// running under the wait cursor, and a second click meanwhile neither
// starts it again nor sends anything.
void TestHandOff::programStartedWhenNoWindow_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("inItsFolder");
    QTest::addColumn<bool>("sent");

    QTest::newRow("volume page") << QString() << true << true;
    QTest::newRow("picture page") << QStringLiteral("images") << true << false;
    QTest::newRow("no program folder") << QString() << false << false;
}

QString TestHandOff::installProgram(bool inItsFolder)
{
    const QString programs = m_dir.filePath(QStringLiteral("programs"));
    const QString folder = inItsFolder ? programs + QLatin1String("/Lumivox Studio") : programs;
    QDir(programs).removeRecursively();
    if (!QDir().mkpath(folder)) return {};
    const QString started = m_dir.filePath(QStringLiteral("launched.started"));
    QFile::remove(started);
    QFile script(folder + QLatin1String("/LumivoxStudio"));
    if (!script.open(QIODevice::WriteOnly)) return {};
    // The paths reach the script through its environment, whatever they
    // hold.
    script.write("#!/bin/sh\necho started >> \"$LX_TEST_STARTS\"\n"
                 "exec \"$LX_TEST_PEER\" --out \"$LX_TEST_OUT\" --started \"$LX_TEST_STARTED\" "
                 "\"$@\"\n");
    script.close();
    if (!script.setPermissions(script.permissions() | QFile::ExeOwner)) return {};
    qputenv("LX_TEST_PEER", QFile::encodeName(QStringLiteral(LX_PEER_PROGRAM)));
    qputenv("LX_TEST_OUT", QFile::encodeName(outOf(QStringLiteral("launched"))));
    qputenv("LX_TEST_STARTED", QFile::encodeName(started));
    qputenv("LX_TEST_STARTS", QFile::encodeName(outOf(QStringLiteral("starts"))));
    qputenv("LX_PROGRAM_FILES_DIR", programs.toLocal8Bit());
    m_detachedStarts.append(started);
    return started;
}

void TestHandOff::programStartedWhenNoWindow()
{
    QFETCH(QString, mode);
    QFETCH(bool, inItsFolder);
    QFETCH(bool, sent);

    const QString folder = m_dir.filePath(inItsFolder ? QStringLiteral("programs/Lumivox Studio")
                                                      : QStringLiteral("programs"));
    const QString started = installProgram(inItsFolder);
    QVERIFY(!started.isEmpty());
    const QString starts = outOf(QStringLiteral("starts"));

    show({fixture(QStringLiteral("head.vmr"))}, mode);
    LiveWhileWaiting live(m_window);
    // The viewer looks for the started program's window once, when its pause
    // after the start has run out in the event loop. The test holds the loop
    // until the program's window is up, so that the look finds it however
    // long the start takes on this machine; then the second click, then the
    // loop until the hand-off has ended.
    m_window->loadInLXAction->trigger();
    if (inItsFolder) {
        QVERIFY(waitCursorOnShow());
        QVERIFY(waitForFileBlocking(started));
    }
    m_window->loadInLXAction->trigger();
    QCOMPARE(live.ticks, 0);
    QVERIFY(waitForHandOffEnd());

    if (!inItsFolder) {
        QVERIFY(!QFile::exists(started));
        m_detachedStarts.clear(); // nothing to wait for in cleanup
        return;
    }
    PeerStart start;
    QVERIFY(readPeerStart(started, &start));
    QCOMPARE(start.workingFolder, folder);
    QCOMPARE(start.arguments, QStringList{QString()});
    // The rest of the hand-off ran in the event loop under the wait cursor:
    // no tick came while the test held the loop, and the tick timer, due
    // before the pause's end, fires at least once when the loop runs again,
    // even after a start that took longer than the pause.
    QVERIFY(live.ticks > 0);
    QFile startsLog(starts);
    QVERIFY(startsLog.open(QIODevice::ReadOnly));
    QCOMPARE(startsLog.readAll(), QByteArray("started\n"));
    Received received;
    QCOMPARE(readReceived(outOf(QStringLiteral("launched")), &received), sent);
    if (sent)
        QCOMPARE(received.data, expectedBlock({fixture(QStringLiteral("head.vmr")).toLatin1()}));

    delete m_window;
    m_window = nullptr;
    QCOMPARE(::kill(pid_t(start.pid), 0), 0);
    QCOMPARE(platform::findTopLevelWindow(QStringLiteral(" Lumivox Studio")), start.window);
}

// What is sent is decided at the click: the user who steps to the next
// volume, turns to another page or opens a mesh while the started program
// comes up still hands on what was on show when "Load in LX" was clicked,
// and a click with nothing to hand on starts the program and sends nothing,
// whatever comes on show before its window is up.
void TestHandOff::sendsWhatWasOnShowAtTheClick_data()
{
    QTest::addColumn<QString>("atTheClick"); // "volume", "mesh" or "pictures"
    QTest::addColumn<QString>("meanwhile");  // "step", "pictures" or "volume"
    QTest::addColumn<QStringList>("sent");   // names in the folder "two"

    QTest::newRow("next volume") << "volume"
                                 << "step" << QStringList{"a.vmr"};
    QTest::newRow("picture page") << "volume"
                                  << "pictures" << QStringList{"a.vmr"};
    QTest::newRow("mesh page, then a volume") << "mesh"
                                              << "step" << QStringList{"a.vmr", "brain.srf"};
    QTest::newRow("nothing at the click") << "pictures"
                                          << "volume" << QStringList();
}

void TestHandOff::sendsWhatWasOnShowAtTheClick()
{
    QFETCH(QString, atTheClick);
    QFETCH(QString, meanwhile);
    QFETCH(QStringList, sent);

    const QString folder = m_dir.filePath(QStringLiteral("two"));
    for (const char *name : {"a.vmr", "b.vmr"})
        QVERIFY(!volumeAt(folder + QLatin1Char('/') + QLatin1String(name)).isEmpty());
    QVERIFY(
        QFile::exists(folder + QLatin1String("/brain.srf")) ||
        QFile::copy(fixture(QStringLiteral("brain.srf")), folder + QLatin1String("/brain.srf")));
    const QString started = installProgram(true);
    QVERIFY(!started.isEmpty());

    // The folder in the strip: a.vmr comes on show, b.vmr is the next cover.
    const QModelIndex index = m_window->fileSystemModel->index(folder);
    QVERIFY(index.isValid());
    QVERIFY(QMetaObject::invokeMethod(m_window, "clickedFolder", Q_ARG(QModelIndex, index)));
    CoverFlowBrowser *strip = m_window->coverFlowBrowser;
    QCOMPARE(strip->coverFilePaths.size(), 3);
    QCOMPARE(m_window->viewerStack->currentIndex(), 2);
    if (atTheClick == QLatin1String("mesh")) {
        emit strip->LXFileForInspectionChanged(0, folder + QLatin1String("/brain.srf"));
        QCOMPARE(m_window->viewerStack->currentIndex(), 1);
    } else if (atTheClick == QLatin1String("pictures")) {
        m_window->imagesAction->trigger();
    }

    // Until the test gives the event loop back, the pause after the start
    // cannot end: all of this happens during it, however slow the machine,
    // and the program's window is up before it ends, for the viewer looks
    // for it only once.
    m_window->loadInLXAction->trigger();
    QVERIFY(waitCursorOnShow());
    if (meanwhile == QLatin1String("step")) {
        strip->setCurrentCoverIndex(0); // a.vmr, whatever the page
        QTest::keyClick(strip, Qt::Key_Right);
        QCOMPARE(QFileInfo(strip->coverFilePaths.at(strip->currentCoverIndex)).fileName(),
                 QStringLiteral("b.vmr"));
        QCOMPARE(m_window->viewerStack->currentIndex(), 2);
    } else if (meanwhile == QLatin1String("pictures")) {
        m_window->imagesAction->trigger();
        QCOMPARE(m_window->viewerStack->currentIndex(), 0);
    } else {
        m_window->lxDataAction->trigger();
        QCOMPARE(m_window->viewerStack->currentIndex(), 2);
    }
    // All of it while the viewer still waits for the program's window.
    QVERIFY(waitCursorOnShow());
    QVERIFY(!QFile::exists(outOf(QStringLiteral("launched"))));
    QVERIFY(waitForFileBlocking(started));
    QVERIFY(waitForHandOffEnd());

    for (QString &name : sent)
        name = folder + QLatin1Char('/') + name;
    checkReceived(QStringLiteral("launched"), sent);
}

// A receiver that does not take the block within the viewer's wait does not
// hold the viewer: the call returns and the block is withdrawn, so that the
// late receiver finds nothing.
void TestHandOff::receiverThatHangsTimesOut()
{
    QVERIFY(startPeer(QStringLiteral("slow"), QStringLiteral(" Lumivox Studio slow"),
                      {QStringLiteral("--delay"), QStringLiteral("1500")}));
    m_window->handOffTimeoutMs = 100;
    show({fixture(QStringLiteral("head.vmr"))}, QString());
    QVERIFY(handOff());

    const QString out = outOf(QStringLiteral("slow"));
    QVERIFY(!QFile::exists(out)); // still asleep: the viewer did not wait for it
    QVERIFY(waitForFile(out));
    Received received;
    QVERIFY(readReceived(out, &received));
    QCOMPARE(received.count, 1u);
    QVERIFY(received.data.isEmpty());
}

// While a receiver does not take the block the window stays live: it
// paints and runs its timers under the wait cursor, and a second click
// meanwhile sends nothing. Once the wait has timed out the cursor is back
// and the next click hands off again.
void TestHandOff::waitForTheReceiverKeepsTheWindowLive()
{
    QVERIFY(startPeer(QStringLiteral("deaf"), QStringLiteral(" Lumivox Studio deaf"),
                      {QStringLiteral("--ignore")}));
    m_window->handOffTimeoutMs = 1000;
    show({fixture(QStringLiteral("head.vmr"))}, QString());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    LiveWhileWaiting live(m_window);

    m_window->loadInLXAction->trigger();
    QVERIFY(waitCursorOnShow());
    QVERIFY(handOff()); // the second click, then the end of the wait
    QVERIFY(live.ticks > 0);
    QVERIFY(live.paints > 0);
    QVERIFY(!waitCursorOnShow());

    const QByteArray block = expectedBlock({fixture(QStringLiteral("head.vmr")).toLatin1()});
    QList<Received> all;
    QVERIFY(readAllReceived(outOf(QStringLiteral("deaf")), &all));
    QCOMPARE(all.size(), 1);
    QCOMPARE(all[0].count, 1u);
    QCOMPARE(all[0].data, block);

    QVERIFY(handOff());
    QVERIFY(readAllReceived(outOf(QStringLiteral("deaf")), &all));
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[1].data, block);
}

LX_GUI_TEST_MAIN(TestHandOff)
#include "tst_handoff.moc"
