// A view shows only the file the strip names: in a real main window, each
// view whose load fails shows nothing but the file's name, and each view of
// the mode shows nothing but a line saying so when the folder opened holds
// no file of the mode. Then the rows of its document and the map lists are
// empty, no thumbnail is made from it, its input acts on nothing and
// "Load in LX" hands nothing on (to a stand-in of the full application); the
// good file after it shows as before.

#include "guitestmain.h"

#include "coverflowbrowser.h"
#include "dicomwriter.h"
#include "fixturefolder.h"
#include "guichecks.h"
#include "lumiviewer.h"
#include "lxpropertybrowser.h"
#include "lxstpeerrecord.h"
#include "pngbytes.h"
#include "smpwriter.h"
#include "srfwriter.h"
#include "tst_meshfixtures.h"
#include "viewers/imageoglviewer.h"
#include "viewers/meshoglviewer.h"
#include "viewers/rawmridataoglviewer.h"
#include "viewers/volumeoglviewer.h"
#include "vmrwriter.h"

#include <QAction>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QListWidget>
#include <QProcess>
#include <QStackedWidget>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

class TestFailedLoads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void truncatedHead();
    void unreadableMesh();
    void meshPageSendsNothingWithoutVolumeOnShow();
    void unreadablePlanarFile_data();
    void unreadablePlanarFile();

    void suiteFolderWithoutSuiteFiles_data();
    void suiteFolderWithoutSuiteFiles();
    void planarFolderWithoutFiles_data();
    void planarFolderWithoutFiles();

private:
    // Opens a folder in the tree in a browsing mode (the mode's action, or
    // the suite's files when null).
    void open(const QString &folder, QAction *mode);
    // Has the strip come to rest on the cover of a file name; its index.
    int inspect(const QString &name);
    // "Load in LX": the paths the stand-in received, none when it received
    // nothing.
    QStringList handOff();
    // Clicks, drags, wheel turns, a double-click and keys that act on a
    // document (none of them steps the strip), then U, which would make the
    // cover's thumbnail from the view.
    void actOn(QWidget *view, const QList<int> &keys);
    // Checks the frame of a view that shows nothing but the line.
    void checkNothingOnShow(OGLViewerBase *view, QRgb background, const QString &line);
    static QString unreadable(const QString &name) { return name + " could not be read"; }
    QString suite(const QString &name) const { return m_dir.filePath("suite/" + name); }

    FixtureFolder m_dir{FixtureFolder::handOffTemplate()};
    std::unique_ptr<LumiViewer> m_window;
    std::unique_ptr<QProcess> m_peer;
    QString m_out;
    // The messages the stand-in had recorded at the last hand-off.
    int m_messagesSeen = 0;
};

void TestFailedLoads::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char *folder : {"start", "suite", "raw", "pictures", "store"})
        QVERIFY(QDir(m_dir.path()).mkpath(folder));
    qputenv("LX_PROGRAM_FILES_DIR", m_dir.filePath("no programs here").toLocal8Bit());

    const QByteArray head = writeVmr(syntheticHeadVolume(32));
    m_dir.write("suite/head.vmr", head);
    // Cut inside the voxels: too few bytes left for them.
    m_dir.write("suite/truncated.vmr", head.left(head.size() / 4));
    m_dir.write("suite/maps.vmp", QByteArray("listed by name"));
    const SrfContent sphere = viewerSphere(6, 8, 40.0f);
    m_dir.write("suite/brain.srf", writeSrf(sphere));
    m_dir.write("suite/brain.smp", writeSmp(sampleSurfaceMaps(sphere)));
    // A header whose vertex count the file cannot hold: the reader refuses it.
    m_dir.write("suite/broken.srf", writeSrf(sphere).left(28));

    m_dir.write("raw/a.dcm",
                writeDicom(dicomSlice(64, 64, syntheticHeadSlice(64, 600), false, true, true)));
    m_dir.write("raw/b.dcm", QByteArray());

    QVERIFY(quadrants(64, 48).save(m_dir.filePath("pictures/a.png")));
    m_dir.write("pictures/b.png", damagedPng());

    // The stand-in of the full application, with its window on the display.
    m_out = m_dir.filePath("peer.out");
    const QString started = m_dir.filePath("peer.started");
    m_peer = std::make_unique<QProcess>();
    m_peer->setProcessChannelMode(QProcess::ForwardedChannels);
    m_peer->start(QStringLiteral(LX_PEER_PROGRAM),
                  {"--title", " Lumivox Studio test", "--out", m_out, "--started", started});
    QVERIFY(m_peer->waitForStarted(10000));
    QVERIFY(waitForFile(started));
}

void TestFailedLoads::cleanupTestCase()
{
    if (!m_peer) return;
    m_peer->kill();
    m_peer->waitForFinished(5000);
}

void TestFailedLoads::init()
{
    QVERIFY(QDir::setCurrent(m_dir.filePath("start")));
    m_window = std::make_unique<LumiViewer>();
    m_window->storeFolder = m_dir.filePath("store");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestFailedLoads::cleanup()
{
    m_window.reset();
}

void TestFailedLoads::open(const QString &folder, QAction *mode)
{
    if (mode) mode->trigger();
    const QModelIndex index = m_window->fileSystemModel->index(folder);
    QVERIFY(index.isValid());
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "clickedFolder", Q_ARG(QModelIndex, index)));
    // Only the views make thumbnails here.
    m_window->thumbnailTimer->stop();
    // Frames of one size whatever the panels hold.
    const QList<QWidget *> views = {m_window->imageViewer, m_window->meshViewer,
                                    m_window->volumeViewer, m_window->rawMRIViewer};
    for (QWidget *view : views)
        view->setFixedSize(400, 300);
    for (QWidget *view : views)
        QTRY_COMPARE(view->size(), QSize(400, 300));
}

int TestFailedLoads::inspect(const QString &name)
{
    CoverFlowBrowser *strip = m_window->coverFlowBrowser;
    for (int i = 0; i < strip->coverFilePaths.size(); ++i) {
        if (QFileInfo(strip->coverFilePaths.at(i)).fileName() != name) continue;
        strip->setCurrentCoverIndex(i);
        strip->emitCurrentItemChangedForInspection();
        return i;
    }
    return -1;
}

QStringList TestFailedLoads::handOff()
{
    // A hand-off runs in the event loop under the wait cursor; a click while
    // one is under way does nothing. The stand-in records a message before
    // it takes it, and its record holds every message received so far.
    if (!handOffWith(m_window->loadInLXAction)) return {QStringLiteral("hand-off never ended")};
    QList<Received> messages;
    if (QFile::exists(m_out) && !readAllReceived(m_out, &messages))
        return {QStringLiteral("unreadable record")};
    const int sent = int(messages.size()) - m_messagesSeen;
    m_messagesSeen = int(messages.size());
    if (sent == 0) return {};
    if (sent > 1) return {QStringLiteral("%1 messages").arg(sent)};
    // The paths in the message's first slots, and nothing else in its block.
    const Received &last = messages.last();
    if (last.count > quint32(PeerBlockBytes / PeerSlotBytes))
        return {QStringLiteral("%1 paths").arg(last.count)};
    QList<QByteArray> latin1;
    QStringList paths;
    for (quint32 slot = 0; slot < last.count; ++slot) {
        latin1 << QByteArray(last.data.mid(slot * PeerSlotBytes, PeerSlotBytes).constData());
        paths << QString::fromLatin1(latin1.last());
    }
    if (last.data != expectedBlock(latin1)) return {QStringLiteral("block not as expected")};
    return paths;
}

void TestFailedLoads::actOn(QWidget *view, const QList<int> &keys)
{
    const QPoint centre = view->rect().center();
    QTest::mouseClick(view, Qt::LeftButton, {}, centre + QPoint(-40, -30));
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QTest::mousePress(view, button, {}, centre);
        QTest::mouseMove(view, centre + QPoint(30, 20));
        QTest::mouseMove(view, centre + QPoint(60, 40));
        QTest::mouseRelease(view, button, {}, centre + QPoint(60, 40));
    }
    QTest::mouseDClick(view, Qt::LeftButton, {}, centre);
    QWheelEvent wheel(centre, view->mapToGlobal(centre), {}, QPoint(0, 240), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    for (int key : keys)
        QTest::keyClick(view, Qt::Key(key));
    QTest::keyClick(view, Qt::Key_U);
    // Nothing to wait for: the timers the input could have started (the
    // mesh view's thumbnail after its delay among them) run out meanwhile,
    // so that the checks after show that none of them did anything.
    QTest::qWait(qMax(300, 2 * m_window->meshViewer->thumbnailDelay));
}

void TestFailedLoads::checkNothingOnShow(OGLViewerBase *view, QRgb background, const QString &line)
{
    QCOMPARE(m_window->viewerStack->currentWidget(), view);
    QVERIFY(!view->hasDocument());
    QCOMPARE(view->nothingOnShowText(), line);
    const QString shown = nothingOnShowIn(view->grabFramebuffer(), background);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

// A truncated volume after a good one: the view shows only the file's name,
// the volume's rows and the map lists are empty, nothing is handed on, and
// clicks, drags, the wheel and the keys (cross, labels, native size,
// thumbnail) act on nothing; the good volume then shows as before.
void TestFailedLoads::truncatedHead()
{
    open(m_dir.filePath("suite"), nullptr);
    LumiViewer *w = m_window.get();
    VolumeOGLViewer *view = w->volumeViewer;
    const QList<LxProperty *> rows = {w->vmrDimsProperty, w->vmrXProperty, w->vmrYProperty,
                                      w->vmrZProperty};
    CoverFlowBrowser *strip = w->coverFlowBrowser;

    const int good = inspect("head.vmr");
    QCOMPARE(w->viewerStack->currentWidget(), view);
    const QImage shown = view->grabFramebuffer();
    const QStringList headRows = valuesOf(rows);
    QVERIFY(!headRows.contains(QString()));
    QCOMPARE(w->mapsList->count(), 1);
    QCOMPARE(handOff(), QStringList{suite("head.vmr")});
    const qint64 goodThumbnail = strip->coverImages.at(good).cacheKey();

    const int bad = inspect("truncated.vmr");
    QCOMPARE(valueOf(w->lxNameProperty), QStringLiteral("truncated.vmr"));
    checkNothingOnShow(view, qRgb(12, 12, 12), unreadable("truncated.vmr"));
    QCOMPARE(valuesOf(rows), QStringList(4, QString()));
    QCOMPARE(w->vmrXProperty->propertyName(), QStringLiteral("X"));
    QCOMPARE(w->mapsList->count(), 0);
    QCOMPARE(w->subMapsList->count(), 0);
    QCOMPARE(handOff(), QStringList());

    actOn(view, {Qt::Key_Up, Qt::Key_Down, Qt::Key_X, Qt::Key_L, Qt::Key_N});
    QCOMPARE(view->zoom, 1.0);
    QCOMPARE(view->panX, 0.0);
    QVERIFY(!view->nativePixelSize);
    QVERIFY(view->showLabels && view->showCrossLines);
    checkNothingOnShow(view, qRgb(12, 12, 12), unreadable("truncated.vmr"));
    QCOMPARE(valuesOf(rows), QStringList(4, QString()));
    QCOMPARE(strip->thumbnailState.at(bad), 0);
    QCOMPARE(strip->coverImages.at(good).cacheKey(), goodThumbnail);

    inspect("head.vmr");
    QVERIFY(view->hasDocument());
    QCOMPARE(view->grabFramebuffer(), shown);
    QCOMPARE(valuesOf(rows), headRows);
    QCOMPARE(w->mapsList->count(), 1);
    QCOMPARE(handOff(), QStringList{suite("head.vmr")});
}

// A mesh file the reader refuses, after a good mesh: the view shows only the
// file's name, the mesh's rows and the map lists are empty, nothing is handed
// on, the input (turning, moving, zooming, draw style, projection,
// thumbnail) acts on nothing and no thumbnail is taken from the empty frame;
// the good mesh then shows as before.
void TestFailedLoads::unreadableMesh()
{
    open(m_dir.filePath("suite"), nullptr);
    LumiViewer *w = m_window.get();
    MeshOGLViewer *view = w->meshViewer;
    const QList<LxProperty *> rows = {w->srfTypeProperty,          w->srfVerticesProperty,
                                      w->srfMeanNeighborsProperty, w->srfTrianglesProperty,
                                      w->srfEdgesProperty,         w->srfMeanEdgeLengthProperty};
    CoverFlowBrowser *strip = w->coverFlowBrowser;

    inspect("head.vmr");
    const int good = inspect("brain.srf");
    QCOMPARE(w->viewerStack->currentWidget(), view);
    const QImage shown = view->grabFramebuffer();
    const QStringList meshRows = valuesOf(rows);
    QVERIFY(!meshRows.contains(QString()));
    QCOMPARE(w->mapsList->count(), 1);
    QCOMPARE(handOff(), (QStringList{suite("head.vmr"), suite("brain.srf")}));
    // The view hands its frame over as the cover's thumbnail a moment after
    // the load.
    QTRY_VERIFY(!view->grabbingThumbnail);
    QCOMPARE(strip->thumbnailState.at(good), 1);
    const qint64 goodThumbnail = strip->coverImages.at(good).cacheKey();

    const int bad = inspect("broken.srf");
    checkNothingOnShow(view, qRgb(0, 0, 0), unreadable("broken.srf"));
    QCOMPARE(valuesOf(rows), QStringList(6, QString()));
    QCOMPARE(w->mapsList->count(), 0);
    QCOMPARE(handOff(), QStringList());

    const double rotationX = view->rotationX;
    const double distance = view->distance;
    actOn(view, {Qt::Key_W, Qt::Key_P, Qt::Key_Up});
    QCOMPARE(view->rotationX, rotationX);
    QCOMPARE(view->distance, distance);
    QVERIFY(view->perspective);
    checkNothingOnShow(view, qRgb(0, 0, 0), unreadable("broken.srf"));
    QCOMPARE(strip->thumbnailState.at(bad), 0);
    QCOMPARE(strip->coverImages.at(good).cacheKey(), goodThumbnail);

    inspect("brain.srf");
    QVERIFY(view->hasDocument());
    QCOMPARE(view->grabFramebuffer(), shown);
    QCOMPARE(valuesOf(rows), meshRows);
    QCOMPARE(w->mapsList->count(), 1);
    QCOMPARE(handOff(), (QStringList{suite("head.vmr"), suite("brain.srf")}));
}

// The mesh page hands on the volume too: while the volume view shows
// nothing, it hands on nothing, though the core still holds the volume
// before.
void TestFailedLoads::meshPageSendsNothingWithoutVolumeOnShow()
{
    open(m_dir.filePath("suite"), nullptr);
    inspect("head.vmr");
    inspect("truncated.vmr");
    inspect("brain.srf");
    QVERIFY(m_window->meshViewer->hasDocument());
    QCOMPARE(handOff(), QStringList());
    inspect("head.vmr");
    inspect("brain.srf");
    QCOMPARE(handOff(), (QStringList{suite("head.vmr"), suite("brain.srf")}));
}

// An empty DICOM file after a good slice, a damaged picture after a good
// one: the view shows only the file's name, the 23 header rows or the size
// rows are empty, and the input and the key U act on nothing; the good file
// then shows as before.
void TestFailedLoads::unreadablePlanarFile_data()
{
    QTest::addColumn<bool>("pictures");
    QTest::addColumn<QString>("good");
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QStringList>("goodRows"); // the first rows of the good file
    QTest::newRow("empty slice") << false << QStringLiteral("a.dcm") << QStringLiteral("b.dcm")
                                 << QStringList{"64"};
    QTest::newRow("damaged picture")
        << true << QStringLiteral("a.png") << QStringLiteral("b.png") << QStringList{"64", "48"};
}

void TestFailedLoads::unreadablePlanarFile()
{
    QFETCH(bool, pictures);
    QFETCH(QString, good);
    QFETCH(QString, bad);
    QFETCH(QStringList, goodRows);
    LumiViewer *w = m_window.get();
    PlanarOGLViewer *view = pictures ? static_cast<PlanarOGLViewer *>(w->imageViewer)
                                     : static_cast<PlanarOGLViewer *>(w->rawMRIViewer);
    const QRgb background = pictures ? qRgb(0, 0, 0) : qRgb(12, 12, 12);
    const QList<LxProperty *> rows =
        pictures ? QList<LxProperty *>{w->imageWidthProperty, w->imageHeightProperty}
                 : w->dicomHeaderProperties;
    LxProperty *nameRow = pictures ? w->imageNameProperty : w->dicomNameProperty;
    CoverFlowBrowser *strip = w->coverFlowBrowser;
    open(m_dir.filePath(pictures ? "pictures" : "raw"),
         pictures ? w->imagesAction : w->mriDataAction);

    const int goodIndex = inspect(good);
    QVERIFY(view->hasDocument());
    const QImage shown = view->grabFramebuffer();
    const QStringList shownRows = valuesOf(rows);
    QCOMPARE(shownRows.mid(0, goodRows.size()), goodRows);
    const qint64 goodThumbnail = strip->coverImages.at(goodIndex).cacheKey();

    const int badIndex = inspect(bad);
    checkNothingOnShow(view, background, unreadable(bad));
    QCOMPARE(valuesOf(rows), QStringList(pictures ? 2 : 23, QString()));
    QCOMPARE(valueOf(nameRow), bad);

    actOn(view, {Qt::Key_N});
    QCOMPARE(view->zoom, 1.0);
    QCOMPARE(view->panX, 0.0);
    QVERIFY(!view->nativePixelSize);
    checkNothingOnShow(view, background, unreadable(bad));
    QCOMPARE(strip->thumbnailState.at(badIndex), 0);
    QCOMPARE(strip->coverImages.at(goodIndex).cacheKey(), goodThumbnail);

    inspect(good);
    QVERIFY(view->hasDocument());
    QCOMPARE(view->grabFramebuffer(), shown);
    QCOMPARE(valuesOf(rows), shownRows);
}

// The suite's files, then a folder without any, opened in the tree in the
// same mode, whichever of the two views is on show: both views show nothing
// but the line, the file, volume and mesh rows and both map lists are empty
// (a listed map would be read against the new folder), nothing is handed on
// from either page and the input acts on nothing. Back in the first folder,
// its first file, the mesh, shows; the volume only once the strip names one
// (until then the mesh page hands on nothing), and both as before.
void TestFailedLoads::suiteFolderWithoutSuiteFiles_data()
{
    QTest::addColumn<QString>("lastShown");
    QTest::newRow("mesh page") << QStringLiteral("brain.srf");
    QTest::newRow("volume page") << QStringLiteral("head.vmr");
}

void TestFailedLoads::suiteFolderWithoutSuiteFiles()
{
    QFETCH(QString, lastShown);
    open(m_dir.filePath("suite"), nullptr);
    LumiViewer *w = m_window.get();
    MeshOGLViewer *mesh = w->meshViewer;
    VolumeOGLViewer *volume = w->volumeViewer;
    const QList<LxProperty *> rows = {w->lxNameProperty,
                                      w->lxFolderProperty,
                                      w->lxSizeProperty,
                                      w->vmrDimsProperty,
                                      w->vmrXProperty,
                                      w->vmrYProperty,
                                      w->vmrZProperty,
                                      w->srfTypeProperty,
                                      w->srfVerticesProperty,
                                      w->srfMeanNeighborsProperty,
                                      w->srfTrianglesProperty,
                                      w->srfEdgesProperty,
                                      w->srfMeanEdgeLengthProperty};

    inspect("head.vmr");
    const QImage volumeShown = volume->grabFramebuffer();
    inspect("brain.srf");
    // Once the view has handed its frame over as the cover's thumbnail.
    QTRY_VERIFY(!mesh->grabbingThumbnail);
    const QImage meshShown = mesh->grabFramebuffer();
    inspect(lastShown);
    OGLViewerBase *onShow = lastShown == "brain.srf" ? static_cast<OGLViewerBase *>(mesh) : volume;
    OGLViewerBase *other = onShow == mesh ? static_cast<OGLViewerBase *>(volume) : mesh;
    const QRgb onShowBackground = onShow == mesh ? qRgb(0, 0, 0) : qRgb(12, 12, 12);
    QCOMPARE(w->viewerStack->currentWidget(), onShow);
    QVERIFY(!valuesOf(rows).contains(QString()));
    QCOMPARE(w->mapsList->count(), 1);
    QVERIFY(!handOff().isEmpty());

    open(m_dir.filePath("pictures"), nullptr);
    QVERIFY(w->coverFlowBrowser->coverFilePaths.isEmpty());
    checkNothingOnShow(onShow, onShowBackground, OGLViewerBase::noFilesText());
    QVERIFY(!other->hasDocument());
    QCOMPARE(other->nothingOnShowText(), OGLViewerBase::noFilesText());
    QCOMPARE(valuesOf(rows), QStringList(rows.size(), QString()));
    QCOMPARE(w->mapsList->count(), 0);
    QCOMPARE(w->subMapsList->count(), 0);
    QCOMPARE(handOff(), QStringList());
    actOn(onShow, {Qt::Key_Up, Qt::Key_W, Qt::Key_X});
    checkNothingOnShow(onShow, onShowBackground, OGLViewerBase::noFilesText());
    QCOMPARE(valuesOf(rows), QStringList(rows.size(), QString()));
    // The other page, as the user would find it: nothing either.
    w->viewerStack->setCurrentWidget(other);
    checkNothingOnShow(other, onShow == mesh ? qRgb(12, 12, 12) : qRgb(0, 0, 0),
                       OGLViewerBase::noFilesText());
    QCOMPARE(handOff(), QStringList());

    open(m_dir.filePath("suite"), nullptr);
    QCOMPARE(w->viewerStack->currentWidget(), mesh);
    QVERIFY(mesh->hasDocument());
    QVERIFY(!volume->hasDocument());
    QCOMPARE(valueOf(w->lxNameProperty), QStringLiteral("brain.srf"));
    QCOMPARE(handOff(), QStringList());
    inspect("head.vmr");
    QCOMPARE(volume->grabFramebuffer(), volumeShown);
    QCOMPARE(w->mapsList->count(), 1);
    QCOMPARE(handOff(), QStringList{suite("head.vmr")});
    inspect("brain.srf");
    QCOMPARE(mesh->grabFramebuffer(), meshShown);
    QCOMPARE(handOff(), (QStringList{suite("head.vmr"), suite("brain.srf")}));
}

// A picture, then a favourite kept in picture mode whose folder holds none;
// a slice, then the "MRI Data" mode in a folder without slices (reached in
// picture mode): the view shows nothing but the line, the file rows and the
// picture's size or the slice's header rows are empty and the input acts on
// nothing; back in the first folder its file shows as before.
void TestFailedLoads::planarFolderWithoutFiles_data()
{
    QTest::addColumn<bool>("pictures");
    QTest::newRow("pictures, by a favourite") << true;
    QTest::newRow("slices, by the mode button") << false;
}

void TestFailedLoads::planarFolderWithoutFiles()
{
    QFETCH(bool, pictures);
    LumiViewer *w = m_window.get();
    const QString folder = m_dir.filePath(pictures ? "pictures" : "raw");
    const QString without = m_dir.filePath(pictures ? "raw" : "pictures");
    PlanarOGLViewer *view = pictures ? static_cast<PlanarOGLViewer *>(w->imageViewer)
                                     : static_cast<PlanarOGLViewer *>(w->rawMRIViewer);
    const QRgb background = pictures ? qRgb(0, 0, 0) : qRgb(12, 12, 12);
    const QList<LxProperty *> rows =
        pictures ? QList<LxProperty *>{w->imageNameProperty, w->imageFolderProperty,
                                       w->imageSizeProperty, w->imageWidthProperty,
                                       w->imageHeightProperty}
                 : QList<LxProperty *>{w->dicomNameProperty, w->dicomFolderProperty,
                                       w->dicomSizeProperty} +
                       w->dicomHeaderProperties;

    open(folder, pictures ? w->imagesAction : w->mriDataAction);
    const QString name = pictures ? "a.png" : "a.dcm";
    inspect(name);
    const QImage shown = view->grabFramebuffer();
    const QStringList shownRows = valuesOf(rows);
    QCOMPARE(shownRows.at(0), name);
    QVERIFY(!shownRows.at(pictures ? 4 : 3).isEmpty());

    if (pictures) {
        w->favoriteFolders = {without};
        w->favoriteFolderModes = {1};
        w->fillFavoriteFoldersList();
        w->autoSelectFirstFavFolder();
        w->thumbnailTimer->stop();
    } else {
        open(without, w->imagesAction);
        w->mriDataAction->trigger();
    }
    QCOMPARE(w->currentFolder, without);
    QVERIFY(w->coverFlowBrowser->coverFilePaths.isEmpty());
    checkNothingOnShow(view, background, OGLViewerBase::noFilesText());
    QCOMPARE(valuesOf(rows), QStringList(rows.size(), QString()));
    actOn(view, {Qt::Key_N});
    QCOMPARE(view->zoom, 1.0);
    checkNothingOnShow(view, background, OGLViewerBase::noFilesText());

    open(folder, nullptr);
    QVERIFY(view->hasDocument());
    QCOMPARE(view->grabFramebuffer(), shown);
    QCOMPARE(valuesOf(rows), shownRows);
}

LX_GUI_TEST_MAIN(TestFailedLoads)
#include "tst_failedloads.moc"
