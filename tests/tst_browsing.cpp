// Browsing modes, folder and favourite navigation and the store folder, in
// a real main window under Xvfb.

#include "guitestmain.h"

#include "coverflowbrowser.h"
#include "folderscan.h"
#include "lumiviewer.h"
#include "lxpropertybrowser.h"
#include "storefiles.h"
#include "viewers/imageoglviewer.h"
#include "viewers/meshoglviewer.h"
#include "viewers/rawmridataoglviewer.h"
#include "viewers/volumeoglviewer.h"

#include <QAction>
#include <QBuffer>
#include <QDataStream>
#include <QDockWidget>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QListWidget>
#include <QLockFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>

#include <csignal>
#include <linux/capability.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// QObject::receivers is protected; a pointer to it formed through a derived
// class may be used on any object.
struct ReceiverCount : QObject
{
    static int of(const QObject *sender, const char *signal)
    {
        return (sender->*(&ReceiverCount::receivers))(signal);
    }
};

const char *const kStripSignals[6] = {
    SIGNAL(currentItemChanged(int, QString, int, int, int)),
    SIGNAL(imageForInspectionChanged(int, QString)),
    SIGNAL(currentRawMRIItemChanged(int, QString)),
    SIGNAL(rawMRIFileForInspectionChanged(int, QString)),
    SIGNAL(currentLXItemChanged(int, QString)),
    SIGNAL(LXFileForInspectionChanged(int, QString)),
};

void touch(const QString &path, const QByteArray &content = {})
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QStringList namesOf(const QStringList &paths)
{
    QStringList names;
    for (const QString &p : paths)
        names << QFileInfo(p).fileName();
    return names;
}

QStringList storeFiles(const QString &store)
{
    return QDir(store).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QImage filled(QRgb colour)
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The bytes of a thumbnail file whose one entry is a cover picture.
QByteArray thumbnailFile(const QString &name, QRgb colour)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    storefiles::writeThumbnails(&bytes, {{name, filled(colour), {}}});
    return bytes.data();
}

// The bytes of a visited-folders file with a picture-mode map only.
QByteArray visitedFile(const QMap<QString, QString> &pictureFolders)
{
    QMap<QString, QString> maps[3];
    maps[0] = pictureFolders;
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    storefiles::writeVisitedFolders(&bytes, maps);
    return bytes.data();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A load that waits on a pipe would hang the test: the alarm ends the
// process instead, which fails it.
struct HangWatchdog
{
    HangWatchdog() { alarm(60); }
    ~HangWatchdog() { alarm(0); }
};

// Root passes permission checks by CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH;
// while this lives the calling thread goes without them, so that a
// read-only folder binds root too. (Capabilities are per thread; the store
// is written on this one.)
class WithoutPermissionOverride
{
public:
    WithoutPermissionOverride()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0) return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_active = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutPermissionOverride()
    {
        if (m_active) syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_active = false;
};

// The view's item option and the delegate's are protected; pointers to them
// formed through derived classes may be used on any view and delegate.
struct ViewItemOption : QTreeView
{
    static void init(const QAbstractItemView *view, QStyleOptionViewItem *option)
    {
        (view->*(&ViewItemOption::initViewItemOption))(option);
    }
};
struct DelegateItemOption : QStyledItemDelegate
{
    static void init(const QStyledItemDelegate *delegate, QStyleOptionViewItem *option,
                     const QModelIndex &index)
    {
        (delegate->*(&DelegateItemOption::initStyleOption))(option, index);
    }
};

// Whether a tree shows an item's row from top to bottom and the start of its
// name. The row spans the whole column, which is as wide as the longest name
// anywhere in the tree; the name starts where the tree's style puts the text,
// right of the item's indentation and icon.
bool nameInSight(const QTreeView *tree, const QModelIndex &index)
{
    const QRect row = tree->visualRect(index);
    if (!row.isValid()) return false;
    const QRect viewport = tree->viewport()->rect();
    if (row.top() < viewport.top() || row.bottom() > viewport.bottom()) return false;
    QStyleOptionViewItem option;
    ViewItemOption::init(tree, &option);
    option.rect = row;
    const auto *delegate =
        qobject_cast<const QStyledItemDelegate *>(tree->itemDelegateForIndex(index));
    if (!delegate) return false;
    DelegateItemOption::init(delegate, &option, index);
    const QRect text = tree->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, tree);
    const int start = option.fontMetrics.horizontalAdvance(option.text.left(3));
    return text.left() >= viewport.left() && text.left() + start <= viewport.right();
}

// Shape of the override cursor, -1 without one.
int overrideShape()
{
    const QCursor *c = QGuiApplication::overrideCursor();
    return c ? int(c->shape()) : -1;
}

// Makes a folder with 300 subfolders that sort before "zz-favourite", and
// that folder last; returns the favourite's path, or nothing when a folder
// could not be made.
QString crowdedFolder(const QDir &root, const QString &crowd)
{
    for (int i = 0; i < 300; ++i)
        if (!root.mkpath(QStringLiteral("%1/f%2").arg(crowd).arg(i, 3, 10, QLatin1Char('0'))))
            return {};
    const QString favourite = root.filePath(crowd + QStringLiteral("/zz-favourite"));
    return root.mkpath(favourite) ? favourite : QString();
}

} // namespace

class TestBrowsing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void modeSwitch_data();
    void modeSwitch();
    void folderScan_data();
    void folderScan();
    void clickFolder_data();
    void clickFolder();
    void suiteFileGoesToItsView_data();
    void suiteFileGoesToItsView();
    void doubleClickAddsFavourite();
    void favouriteOpensInItsMode_data();
    void favouriteOpensInItsMode();
    void missingFavouriteChangesNothing();
    void treeScrollsToTheFavouriteOnceLoaded();
    void treeStopsFollowingOnceTheBranchLoaded();
    void userTouchStopsTheTreeFollowing_data();
    void userTouchStopsTheTreeFollowing();
    void draggedFavouriteOpensItsFolder_data();
    void draggedFavouriteOpensItsFolder();

    void restartBringsTheStoreBack();
    void emptiedFavouritesStayEmpty();
    void visitedEntryOutsideTheStoreIsDropped();
    void failedStoreKeepsOldThumbnails_data();
    void failedStoreKeepsOldThumbnails();
    void sameNamedFoldersGetDistinctFiles();
    void damagedStoreFilesKeepTheirEntries();
    void nonRegularStoreFilesAreRefused_data();
    void nonRegularStoreFilesAreRefused();
    void longFolderNameIsStored();
    void anotherViewersEntriesSurvive();
    void storeLock_data();
    void storeLock();

private:
    std::unique_ptr<LumiViewer> openWindow(const QString &store = {});
    void clickFolder(LumiViewer &w, const QString &path);
    // Picture mode: gives the folder's first cover a new thumbnail and
    // leaves the folder for one without pictures, which stores it.
    void storeThumbnail(LumiViewer &w, const QString &folder, QRgb colour);
    // Picture mode: the colour of the folder's first cover once its stored
    // thumbnails are read, 0 without one.
    QRgb storedColour(LumiViewer &w, const QString &folder);
    QString path(const char *relative) const { return m_root.filePath(relative); }

    QTemporaryDir m_root;
};

void TestBrowsing::initTestCase()
{
    QVERIFY(m_root.isValid());
    QDir root(m_root.path());
    for (const char *dir :
         {"start", "pics", "pics/e.png", "lx", "dcm", "mixed", "empty", "A/Scans", "B/Scans"})
        QVERIFY(root.mkpath(dir));
    for (const char *file : {"pics/b.PNG", "pics/a.jpg", "pics/C.gif", "pics/d.jpeg",
                             "pics/notes.txt", "pics/.hidden.png", "lx/brain.VMR", "lx/mesh.SRF",
                             "lx/maps.vmp", "dcm/s2.DCM", "dcm/s1.dcm", "mixed/a.jpg",
                             "mixed/b.dcm", "mixed/c.vmr", "A/Scans/x.png", "B/Scans/x.png"})
        touch(root.filePath(file));
    QVERIFY(QFile::link(root.filePath("pics/a.jpg"), root.filePath("pics/f.png")));
    // A full disk is simulated with a file-size limit; its signal must not
    // end the test.
    std::signal(SIGXFSZ, SIG_IGN);
}

void TestBrowsing::cleanup()
{
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

std::unique_ptr<LumiViewer> TestBrowsing::openWindow(const QString &store)
{
    QDir::setCurrent(path("start"));
    auto w = std::make_unique<LumiViewer>();
    w->storeFolder = store;
    w->defaultFavoriteFolder = path("ViewerData");
    return w;
}

void TestBrowsing::clickFolder(LumiViewer &w, const QString &folder)
{
    const QModelIndex index = w.fileSystemModel->index(folder);
    QVERIFY(index.isValid());
    QVERIFY(QMetaObject::invokeMethod(&w, "clickedFolder", Q_ARG(QModelIndex, index)));
}

void TestBrowsing::storeThumbnail(LumiViewer &w, const QString &folder, QRgb colour)
{
    clickFolder(w, folder);
    w.thumbnailTimer->stop();
    w.coverFlowBrowser->coverImages[0] = filled(colour);
    w.coverFlowBrowser->thumbnailState[0] = 1;
    w.thumbnailFileMissing = true;
    clickFolder(w, path("lx"));
}

QRgb TestBrowsing::storedColour(LumiViewer &w, const QString &folder)
{
    clickFolder(w, folder);
    w.thumbnailTimer->stop();
    CoverFlowBrowser *strip = w.coverFlowBrowser;
    return strip->thumbnailState.value(0) > 0 ? strip->coverPicture(0).pixel(0, 0) : 0;
}

void TestBrowsing::modeSwitch_data()
{
    QTest::addColumn<QList<int>>("modes");
    QTest::newRow("pictures twice") << QList<int>{1, 1};
    QTest::newRow("raw MRI twice") << QList<int>{2, 2};
    QTest::newRow("suite files twice") << QList<int>{3, 3};
    QTest::newRow("round trip") << QList<int>{1, 2, 3, 1, 3, 2};
}

// Each switch, also to the mode already on, sets the mode's flags, page,
// properties and maps dock, lists the folder anew and leaves each strip
// signal connected to that mode's receivers only.
void TestBrowsing::modeSwitch()
{
    QFETCH(QList<int>, modes);
    auto w = openWindow();
    clickFolder(*w, path("mixed"));
    CoverFlowBrowser *strip = w->coverFlowBrowser;
    QAction *actions[3] = {w->imagesAction, w->mriDataAction, w->lxDataAction};

    for (int mode : modes) {
        actions[mode - 1]->trigger();
        QCOMPARE(int(w->currentBrowsingMode()), mode);
        QCOMPARE(int(w->showBitmaps) + int(w->showRawMRIData) + int(w->showLXFiles), 1);
        for (int m = 1; m <= 3; ++m)
            QCOMPARE(actions[m - 1]->isChecked(), m == mode);
        // Suite files: the mesh page, until the scan's first file (a
        // volume) is inspected.
        const int page[3] = {0, 3, 2};
        QCOMPARE(w->viewerStack->currentIndex(), page[mode - 1]);
        QWidget *properties[3] = {w->picturePropertyBrowser, w->dicomPropertyBrowser,
                                  w->lxPropertyBrowser};
        QCOMPARE(w->propertiesDock->widget(), properties[mode - 1]);
        QCOMPARE(strip->drawThumbnailFrame, mode != 1);
        QCOMPARE(w->mapsDock->isHidden(), mode != 3);
        QCOMPARE(w->dockWidgetArea(w->mapsDock),
                 mode == 3 ? Qt::RightDockWidgetArea : Qt::NoDockWidgetArea);
        QCOMPARE(w->thumbnailTimer->isActive(), mode == 1);
        if (mode == 1) QCOMPARE(w->thumbnailTimer->interval(), 300);
        const char *const expected[3] = {"a.jpg", "b.dcm", "c.vmr"};
        QCOMPARE(namesOf(strip->coverFilePaths), QStringList{expected[mode - 1]});

        QObject *receivers[6] = {w.get(),         w->imageViewer, w.get(),
                                 w->rawMRIViewer, w.get(),        w.get()};
        for (int s = 0; s < 6; ++s) {
            const bool ofMode = s / 2 == mode - 1;
            QCOMPARE(ReceiverCount::of(strip, kStripSignals[s]), ofMode ? 1 : 0);
            if (ofMode) {
                // Taking the connection away shows who held it; the next
                // switch connects anew.
                QVERIFY(QObject::disconnect(strip, kStripSignals[s], receivers[s], nullptr));
            }
        }
    }
}

void TestBrowsing::folderScan_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("pictures") << "pics" << 1 << QStringList{"a.jpg", "b.PNG", "C.gif", "d.jpeg"};
    QTest::newRow("raw MRI") << "dcm" << 2 << QStringList{"s1.dcm", "s2.DCM"};
    QTest::newRow("suite files") << "lx" << 3 << QStringList{"brain.VMR", "mesh.SRF"};
    QTest::newRow("no file of the mode") << "empty" << 3 << QStringList{};
}

// The scan lists files only (no folders, links or hidden files) of the
// mode's suffixes in any case, sorted without regard to case, as QDir lists
// them; the first file is inspected at once, under the wait cursor.
void TestBrowsing::folderScan()
{
    QFETCH(QString, folder);
    QFETCH(int, mode);
    QFETCH(QStringList, names);
    auto w = openWindow();
    QAction *actions[3] = {w->imagesAction, w->mriDataAction, w->lxDataAction};
    actions[mode - 1]->trigger();
    CoverFlowBrowser *strip = w->coverFlowBrowser;
    const char *inspection = kStripSignals[2 * (mode - 1) + 1];
    QSignalSpy inspected(strip, inspection);
    QList<int> cursorWhenInspected;
    auto record = connect(strip, &CoverFlowBrowser::imageForInspectionChanged, this,
                          [&] { cursorWhenInspected << overrideShape(); });
    auto record2 = connect(strip, &CoverFlowBrowser::rawMRIFileForInspectionChanged, this,
                           [&] { cursorWhenInspected << overrideShape(); });
    auto record3 = connect(strip, &CoverFlowBrowser::LXFileForInspectionChanged, this,
                           [&] { cursorWhenInspected << overrideShape(); });

    const QString dir = path(qPrintable(folder));
    clickFolder(*w, dir);
    QCOMPARE(namesOf(strip->coverFilePaths), names);
    for (const QString &p : std::as_const(strip->coverFilePaths))
        QCOMPARE(p, dir + "/" + QFileInfo(p).fileName());
    QCOMPARE(strip->coverImages.size(), names.size());
    QCOMPARE(strip->thumbnailState, QVector<int>(names.size(), 0));

    QDir reference(dir, {}, QDir::Name | QDir::IgnoreCase, QDir::Files | QDir::NoSymLinks);
    reference.setNameFilters(namePatternsForMode(BrowsingMode(mode)));
    QCOMPARE(namesOf(strip->coverFilePaths), reference.entryList());

    if (names.isEmpty()) {
        QCOMPARE(strip->currentCoverIndex, -1);
        QCOMPARE(inspected.size(), 0);
    } else {
        QCOMPARE(strip->currentCoverIndex, 0);
        QCOMPARE(inspected.size(), 1);
        QCOMPARE(inspected.first().at(0).toInt(), 0);
        QCOMPARE(inspected.first().at(1).toString(), strip->coverFilePaths.first());
        QCOMPARE(cursorWhenInspected, QList<int>{int(Qt::WaitCursor)});
    }
    disconnect(record);
    disconnect(record2);
    disconnect(record3);
}

void TestBrowsing::clickFolder_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("existing folder") << true;
    QTest::newRow("folder gone") << false;
}

// A click on a folder stores and clears the strip; an existing folder
// becomes the current folder and directory and restarts the picture timer,
// a vanished one leaves the strip empty and the rest as it was.
void TestBrowsing::clickFolder()
{
    QFETCH(bool, exists);
    auto w = openWindow();
    w->imagesAction->trigger();
    clickFolder(*w, path("pics"));
    QVERIFY(w->thumbnailTimer->isActive());

    QTemporaryDir target(m_root.filePath("clicked-XXXXXX"));
    touch(target.filePath("z.png"));
    const QModelIndex index = w->fileSystemModel->index(target.path());
    QVERIFY(index.isValid());
    if (!exists) QVERIFY(target.remove());
    QVERIFY(QMetaObject::invokeMethod(w.get(), "clickedFolder", Q_ARG(QModelIndex, index)));

    const QString expectedFolder = exists ? target.path() : path("pics");
    QCOMPARE(w->currentFolder, expectedFolder);
    QCOMPARE(QDir::currentPath(), expectedFolder);
    QCOMPARE(w->currentDir.path(), expectedFolder);
    QVERIFY(w->currentDir.isAbsolute());
    QCOMPARE(namesOf(w->coverFlowBrowser->coverFilePaths),
             exists ? QStringList{"z.png"} : QStringList{});
    QCOMPARE(w->thumbnailTimer->isActive(), exists);
}

void TestBrowsing::suiteFileGoesToItsView_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("page");
    QTest::newRow("mesh") << "/d/mesh.srf" << 1;
    QTest::newRow("mesh in capitals") << "/d/MESH.SRF" << 1;
    QTest::newRow("volume") << "/d/brain.vmr" << 2;
    QTest::newRow("volume in capitals") << "/d/brain.VMR" << 2;
}

// In suite-file mode the strip's inspection signal turns the stack to the
// mesh view for ".srf" in any case and to the volume view otherwise.
void TestBrowsing::suiteFileGoesToItsView()
{
    QFETCH(QString, file);
    QFETCH(int, page);
    auto w = openWindow();
    w->lxDataAction->trigger();
    QCOMPARE(w->viewerStack->currentIndex(), 1);
    w->viewerStack->setCurrentIndex(0);
    emit w->coverFlowBrowser->LXFileForInspectionChanged(0, file);
    QCOMPARE(w->viewerStack->currentIndex(), page);
}

// A double click adds a folder once, with the current mode; the list shows
// its last name, with the full path as tool tip.
void TestBrowsing::doubleClickAddsFavourite()
{
    auto w = openWindow();
    w->mriDataAction->trigger();
    const QModelIndex index = w->fileSystemModel->index(path("lx"));
    for (int i = 0; i < 2; ++i)
        QVERIFY(
            QMetaObject::invokeMethod(w.get(), "doubleClickedFolder", Q_ARG(QModelIndex, index)));
    QCOMPARE(w->favoriteFolders, QStringList{path("lx")});
    QCOMPARE(w->favoriteFolderModes, QList<int>{2});
    QCOMPARE(w->favoritesList->count(), 1);
    QCOMPARE(w->favoritesList->item(0)->text(), QStringLiteral("lx"));
    QCOMPARE(w->favoritesList->item(0)->toolTip(), path("lx"));
    QVERIFY(w->favoritesChanged);
}

void TestBrowsing::favouriteOpensInItsMode_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("mode");
    QTest::newRow("pictures") << 1 << 1;
    QTest::newRow("raw MRI") << 2 << 2;
    QTest::newRow("suite files") << 3 << 3;
    QTest::newRow("mode 0") << 0 << 3;
    QTest::newRow("mode 7") << 7 << 3;
}

// The first favourite opens in its stored mode (anything but 1 and 2 is
// suite files), with that mode's visited map, and the tree turns to it.
void TestBrowsing::favouriteOpensInItsMode()
{
    QFETCH(int, stored);
    QFETCH(int, mode);
    auto w = openWindow();
    const QString folder = path("mixed");
    w->favoriteFolders = {folder};
    w->favoriteFolderModes = {stored};
    w->fillFavoriteFoldersList();
    // Only the suite-file map knows the folder; its file need not exist.
    w->visitedFolders[2].insert(folder, QStringLiteral("mixed_3_t.lxi"));

    w->autoSelectFirstFavFolder();
    QCOMPARE(int(w->currentBrowsingMode()), mode);
    QCOMPARE(w->currentFolder, folder);
    QCOMPARE(QDir::currentPath(), folder);
    QCOMPARE(w->coverFlowBrowser->coverFilePaths.size(), 1);
    QCOMPARE(w->thumbnailFileMissing, mode != 3);
    QCOMPARE(w->thumbnailTimer->isActive(), mode == 1);
    QCOMPARE(w->fileSystemModel->filePath(w->directoryTree->currentIndex()), folder);
}

// A favourite whose folder is gone changes nothing on screen; only the
// picture timer stops.
void TestBrowsing::missingFavouriteChangesNothing()
{
    auto w = openWindow();
    w->imagesAction->trigger();
    clickFolder(*w, path("pics"));
    const QStringList covers = w->coverFlowBrowser->coverFilePaths;
    w->favoriteFolders = {path("gone")};
    w->favoriteFolderModes = {3};
    w->fillFavoriteFoldersList();

    w->autoSelectFirstFavFolder();
    QCOMPARE(int(w->currentBrowsingMode()), 1);
    QCOMPARE(w->currentFolder, path("pics"));
    QCOMPARE(w->coverFlowBrowser->coverFilePaths, covers);
    QVERIFY(!w->thumbnailTimer->isActive());
}

// At the first start the tree is still loading when the first favourite
// opens; once the folder's branch has loaded its row is in sight from top to
// bottom, with the start of its name, though many folders came in above it.
void TestBrowsing::treeScrollsToTheFavouriteOnceLoaded()
{
    const QString folder = crowdedFolder(QDir(m_root.path()), QStringLiteral("crowd"));
    QVERIFY(!folder.isEmpty());

    // The tree indents the favourite by its depth, which is the depth of the
    // temporary folder and more: the tree is given room for that and for
    // the start of its name.
    auto w = openWindow();
    const int depth = int(folder.count(QLatin1Char('/')));
    const int room = (depth + 1) * w->directoryTree->indentation() + 200;
    w->resize(qMax(1200, room + 800), 750);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->resizeDocks({w->directoryTreeDock}, {room}, Qt::Horizontal);
    w->favoriteFolders = {folder};
    w->favoriteFolderModes = {3};
    w->fillFavoriteFoldersList();
    w->autoSelectFirstFavFolder();

    QTreeView *tree = w->directoryTree;
    const auto rowsAbove = [&] { return w->fileSystemModel->index(folder).row(); };
    QTRY_VERIFY(rowsAbove() >= 300);
    QTRY_VERIFY(nameInSight(tree, w->fileSystemModel->index(folder)));
    QCOMPARE(w->fileSystemModel->filePath(tree->currentIndex()), folder);
}

namespace {

// Folders the tree's model reports loaded, from the window's start on (the
// model's listings reach the window only through the event loop).
struct LoadedFolders
{
    explicit LoadedFolders(QFileSystemModel *model) : spy(model, &QFileSystemModel::directoryLoaded)
    {
    }
    bool has(const QString &folder) const
    {
        for (const QList<QVariant> &signal : spy)
            if (signal.first().toString() == folder) return true;
        return false;
    }
    int count(const QString &folder) const
    {
        int n = 0;
        for (const QList<QVariant> &signal : spy)
            n += signal.first().toString() == folder;
        return n;
    }
    QSignalSpy spy;
};

// The folders from the root down to a folder, as the tree's model names them.
QStringList branchOf(const QFileSystemModel *model, const QString &folder)
{
    QStringList branch;
    for (QModelIndex i = model->index(folder); i.isValid(); i = i.parent())
        branch.prepend(model->filePath(i));
    return branch;
}

} // namespace

// Once every folder of its branch has loaded, the tree no longer follows the
// favourite: a change in a watched folder (which the model lists anew) leaves
// it where it is. Following never scrolls sideways: a deep favourite with
// long names keeps the start of the names in sight.
void TestBrowsing::treeStopsFollowingOnceTheBranchLoaded()
{
    QDir root(m_root.path());
    const QString longName =
        QStringLiteral("a-folder-name-long-enough-to-be-wider-than-the-dock-%1");
    QString deep = QStringLiteral("deep");
    for (int i = 0; i < 3; ++i)
        deep += QLatin1Char('/') + longName.arg(i);
    const QString folder = crowdedFolder(root, deep);
    QVERIFY(!folder.isEmpty());
    const QString crowd = QFileInfo(folder).path();

    auto w = openWindow();
    LoadedFolders loaded(w->fileSystemModel);
    w->resize(1200, 750);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->favoriteFolders = {folder};
    w->favoriteFolderModes = {3};
    w->fillFavoriteFoldersList();
    w->autoSelectFirstFavFolder();

    QTreeView *tree = w->directoryTree;
    const QStringList branch = branchOf(w->fileSystemModel, folder);
    QCOMPARE(branch.last(), folder);
    for (const QString &f : branch)
        QTRY_VERIFY2_WITH_TIMEOUT(loaded.has(f), qPrintable(f), 20000);
    QTRY_VERIFY(w->fileSystemModel->index(folder).row() >= 300);
    const QRect row = tree->visualRect(w->fileSystemModel->index(folder));
    QVERIFY(row.top() >= 0 && row.bottom() < tree->viewport()->height());
    QVERIFY(tree->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(tree->horizontalScrollBar()->value(), 0);

    // Scrolled away (not by the user), then the crowd changes.
    tree->verticalScrollBar()->setValue(0);
    const int listings = loaded.count(crowd);
    QVERIFY(root.mkpath(crowd + QStringLiteral("/new")));
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count(crowd) > listings, 20000);
    QTRY_VERIFY(w->fileSystemModel->index(crowd + QStringLiteral("/new")).isValid());
    QCOMPARE(tree->verticalScrollBar()->value(), 0);
    QCOMPARE(tree->horizontalScrollBar()->value(), 0);
}

void TestBrowsing::userTouchStopsTheTreeFollowing_data()
{
    QTest::addColumn<QString>("touch");
    QTest::newRow("wheel") << "wheel";
    QTest::newRow("scroll bar") << "scroll bar";
    QTest::newRow("key") << "key";
}

// While the favourite's branch is still loading, a wheel turn, a click on
// the scroll bar or a key in the tree ends the following: the rows that
// arrive later do not pull the tree back to the favourite.
void TestBrowsing::userTouchStopsTheTreeFollowing()
{
    QFETCH(QString, touch);
    QDir root(m_root.path());
    const QString tag =
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    // The first favourite's crowd, loaded first, fills the tree below the
    // second's, so that there is room to scroll.
    const QString first = crowdedFolder(root, QStringLiteral("touch-%1-z").arg(tag));
    const QString second = crowdedFolder(root, QStringLiteral("touch-%1-a").arg(tag));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    const QString secondCrowd = QFileInfo(second).path();

    auto w = openWindow();
    LoadedFolders loaded(w->fileSystemModel);
    w->resize(1200, 750);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->favoriteFolders = {first, second};
    w->favoriteFolderModes = {3, 3};
    w->fillFavoriteFoldersList();
    w->autoSelectFirstFavFolder();
    QTreeView *tree = w->directoryTree;
    for (const QString &f : branchOf(w->fileSystemModel, first))
        QTRY_VERIFY_WITH_TIMEOUT(loaded.has(f), 20000);
    QTRY_VERIFY(w->fileSystemModel->index(first).row() >= 300);
    QVERIFY(!loaded.has(secondCrowd));

    // The second favourite; its crowd's listing reaches the window only
    // after the touch, through the event loop.
    w->favoritesList->setCurrentRow(1);
    QVERIFY(QMetaObject::invokeMethod(w.get(), "clickedFavoriteFolder",
                                      Q_ARG(QListWidgetItem *, w->favoritesList->item(1))));
    QScrollBar *bar = tree->verticalScrollBar();
    const int followed = bar->value();
    if (touch == "wheel") {
        const QPoint at = tree->viewport()->rect().center();
        QWheelEvent wheel(at, tree->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tree->viewport(), &wheel);
    } else if (touch == "scroll bar") {
        // On the groove, away from the handle: where the handle stands
        // depends on how many folders the temporary folder holds.
        const bool handleHigh =
            bar->value() - bar->minimum() < (bar->maximum() - bar->minimum()) / 2;
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          QPoint(bar->width() / 2, bar->height() * (handleHigh ? 9 : 1) / 10));
    } else {
        tree->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(tree, Qt::Key_PageDown);
    }
    const int touched = bar->value();
    QVERIFY(touched != followed);

    QTRY_VERIFY_WITH_TIMEOUT(loaded.has(secondCrowd), 20000);
    QTRY_VERIFY(w->fileSystemModel->index(second).row() >= 300);
    QCOMPARE(bar->value(), touched);
}

void TestBrowsing::draggedFavouriteOpensItsFolder_data()
{
    QTest::addColumn<bool>("asMove");
    QTest::newRow("row moved") << true;
    QTest::newRow("row copied, then the original removed") << false;
}

// After the user drags a favourite to the top, a click on the top row opens
// the folder that row shows, in its mode; removing and saving follow the
// list's order too.
void TestBrowsing::draggedFavouriteOpensItsFolder()
{
    QFETCH(bool, asMove);
    QTemporaryDir store;
    auto w = openWindow(store.path());
    w->favoriteFolders = {path("pics"), path("lx"), path("dcm")};
    w->favoriteFolderModes = {1, 3, 2};
    w->fillFavoriteFoldersList();
    w->resize(1200, 750);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    // What the list does on an internal drop of row 2 above row 0.
    QAbstractItemModel *model = w->favoritesList->model();
    if (asMove) {
        QVERIFY(model->moveRow(QModelIndex(), 2, QModelIndex(), 0));
    } else {
        QVERIFY(model->insertRow(0));
        QVERIFY(model->setItemData(model->index(0, 0), model->itemData(model->index(3, 0))));
        QVERIFY(model->removeRow(3));
    }
    QCOMPARE(w->favoritesList->item(0)->text(), QStringLiteral("dcm"));
    QCOMPARE(w->favoriteFolders, (QStringList{path("dcm"), path("pics"), path("lx")}));
    QCOMPARE(w->favoriteFolderModes, (QList<int>{2, 1, 3}));

    QListWidget *list = w->favoritesList;
    const QRect row0 = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row0.center());
    QCOMPARE(w->currentFolder, path("dcm"));
    QCOMPARE(int(w->currentBrowsingMode()), 2);

    w->removeFavoriteFolder(1);
    QCOMPARE(w->favoritesList->count(), 2);
    QCOMPARE(w->favoritesList->item(1)->text(), QStringLiteral("lx"));
    w.reset();
    QFile file(store.filePath("FavoriteFolders.lxf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList folders;
    QList<int> modes;
    QVERIFY(storefiles::readFavorites(&file, &folders, &modes));
    QCOMPARE(folders, (QStringList{path("dcm"), path("lx")}));
    QCOMPARE(modes, (QList<int>{2, 3}));
}

// Favourites, visited folders and thumbnails written by one window come
// back in the next; coming back to a folder rereads its thumbnails (also on
// a switch to the mode already on), and leaving it unchanged writes nothing.
void TestBrowsing::restartBringsTheStoreBack()
{
    QTemporaryDir store;
    const QString pics = path("pics");
    {
        auto w = openWindow(store.path());
        w->loadFavoriteFolders();
        QCOMPARE(w->favoriteFolders, QStringList{path("ViewerData")});
        QCOMPARE(w->favoriteFolderModes, QList<int>{1});
        w->fillFavoriteFoldersList();
        w->loadVisitedFolders();
        w->imagesAction->trigger();
        QVERIFY(QMetaObject::invokeMethod(w.get(), "doubleClickedFolder",
                                          Q_ARG(QModelIndex, w->fileSystemModel->index(pics))));
        clickFolder(*w, pics);
        w->thumbnailTimer->stop();
        // Thumbnails made for covers 1 and 3 (b.PNG: red; d.jpeg: a file
        // that could not be read, a null picture).
        CoverFlowBrowser *strip = w->coverFlowBrowser;
        strip->coverImages[1] = filled(qRgb(255, 0, 0));
        strip->thumbnailState[1] = 1;
        strip->coverImages[3] = QImage();
        strip->thumbnailState[3] = 1;
        w->thumbnailFileMissing = true;
    }
    const QStringList written = storeFiles(store.path());
    QCOMPARE(written.size(), 3);
    QVERIFY(written.contains("FavoriteFolders.lxf") && written.contains("VisitedFolders.lxv"));

    auto w = openWindow(store.path());
    w->loadFavoriteFolders();
    w->fillFavoriteFoldersList();
    w->loadVisitedFolders();
    QCOMPARE(w->favoriteFolders, (QStringList{path("ViewerData"), pics}));
    QCOMPARE(w->favoriteFolderModes, (QList<int>{1, 1}));
    QCOMPARE(w->favoritesList->count(), 2);
    QVERIFY(written.contains(w->visitedFolders[0].value(pics)));

    w->imagesAction->trigger();
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            clickFolder(*w, pics);
        else
            w->imagesAction->trigger(); // the mode already on: the strip is rebuilt
        QVERIFY(w->thumbnailTimer->isActive());
        w->thumbnailTimer->stop();
        CoverFlowBrowser *strip = w->coverFlowBrowser;
        QCOMPARE(strip->thumbnailState, (QVector<int>{0, 1, 0, 1}));
        QCOMPARE(strip->coverPicture(1).pixel(10, 10), qRgb(255, 0, 0));
        QVERIFY(strip->coverPicture(3).isNull());
        QVERIFY(!w->thumbnailFileMissing);
    }
    clickFolder(*w, path("lx"));
    QCOMPARE(storeFiles(store.path()), written);
}

// Favourites the user removed all of stay removed after a restart.
void TestBrowsing::emptiedFavouritesStayEmpty()
{
    QTemporaryDir store;
    {
        auto w = openWindow(store.path());
        w->favoriteFolders = {path("pics"), path("lx")};
        w->favoriteFolderModes = {1, 3};
    }
    {
        auto w = openWindow(store.path());
        w->loadFavoriteFolders();
        w->fillFavoriteFoldersList();
        QCOMPARE(w->favoriteFolders.size(), 2);
        w->removeFavoriteFolder(0);
        w->removeFavoriteFolder(0);
        QCOMPARE(w->favoritesList->count(), 0);
    }
    auto w = openWindow(store.path());
    w->loadFavoriteFolders();
    QVERIFY(w->favoriteFolders.isEmpty());
    QVERIFY(QFileInfo::exists(store.filePath("FavoriteFolders.lxf")));
}

// A visited entry that names a file outside the store is forgotten: that
// file is neither read into the covers nor deleted when the folder's new
// thumbnails are stored.
void TestBrowsing::visitedEntryOutsideTheStoreIsDropped()
{
    QTemporaryDir parent(m_root.filePath("parent-XXXXXX"));
    QVERIFY(QDir(parent.path()).mkdir("store"));
    const QString store = parent.filePath("store");
    const QString pics = path("pics");

    // The sentinel is a sound thumbnail file for the folder's first cover.
    QBuffer sentinel;
    sentinel.open(QIODevice::WriteOnly);
    QVERIFY(storefiles::writeThumbnails(&sentinel, {{"a.jpg", filled(qRgb(0, 255, 0)), {}}}));
    touch(parent.filePath("sentinel.lxi"), sentinel.data());
    QMap<QString, QString> maps[3];
    maps[0].insert(pics, QStringLiteral("../sentinel.lxi"));
    maps[2].insert(path("lx"), parent.filePath("sentinel.lxi"));
    QBuffer visited;
    visited.open(QIODevice::WriteOnly);
    QVERIFY(storefiles::writeVisitedFolders(&visited, maps));
    touch(store + "/VisitedFolders.lxv", visited.data());

    {
        auto w = openWindow(store);
        w->loadVisitedFolders();
        QVERIFY(w->visitedFolders[0].isEmpty() && w->visitedFolders[2].isEmpty());
        w->imagesAction->trigger();
        clickFolder(*w, pics);
        w->thumbnailTimer->stop();
        QCOMPARE(w->coverFlowBrowser->thumbnailState.first(), 0);
        QVERIFY(w->thumbnailFileMissing);
        w->coverFlowBrowser->coverImages[0] = filled(qRgb(1, 2, 3));
        w->coverFlowBrowser->thumbnailState[0] = 1;
    }
    QFile file(parent.filePath("sentinel.lxi"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), sentinel.data());
    QCOMPARE(storeFiles(store).size(), 2);
}

void TestBrowsing::failedStoreKeepsOldThumbnails_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("full disk") << "full disk";
    QTest::newRow("read-only store") << "read-only";
    QTest::newRow("visited-folders file cannot be replaced") << "visited";
}

// When the new thumbnail file or the visited-folders file naming it cannot
// be written, the folder keeps its old thumbnail file and map entry, and no
// partial file is left behind.
void TestBrowsing::failedStoreKeepsOldThumbnails()
{
    QFETCH(QString, failure);
    QTemporaryDir store;
    const QString pics = path("pics");
    auto w = openWindow(store.path());
    w->imagesAction->trigger();
    clickFolder(*w, pics);
    w->thumbnailTimer->stop();
    w->coverFlowBrowser->coverImages[0] = filled(qRgb(255, 0, 0));
    w->coverFlowBrowser->thumbnailState[0] = 1;
    clickFolder(*w, path("lx")); // stores the first thumbnail file
    const QString oldFile = w->visitedFolders[0].value(pics);
    QVERIFY(!oldFile.isEmpty());
    const QStringList before = storeFiles(store.path());

    w->imagesAction->trigger();
    clickFolder(*w, pics);
    w->thumbnailTimer->stop();
    w->coverFlowBrowser->coverImages[1] = filled(qRgb(0, 0, 255));
    w->coverFlowBrowser->thumbnailState[1] = 1;
    w->thumbnailFileMissing = true;

    const QString visitedPath = store.filePath("VisitedFolders.lxv");
    rlimit oldLimit{};
    std::unique_ptr<WithoutPermissionOverride> noOverride;
    if (failure == "full disk") {
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        rlimit small = oldLimit;
        // Room for the store's lock file, not for a thumbnail file.
        small.rlim_cur = 512;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    } else if (failure == "read-only") {
        QFile::setPermissions(store.path(), QFile::ReadOwner | QFile::ExeOwner);
        noOverride = std::make_unique<WithoutPermissionOverride>();
        QFile probe(store.filePath("probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            noOverride.reset();
            QFile::setPermissions(store.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("permissions do not bind this user");
        }
    } else {
        QVERIFY(QFile::remove(visitedPath));
        QVERIFY(QDir().mkdir(visitedPath));
    }

    clickFolder(*w, path("lx"));

    noOverride.reset();
    if (failure == "full disk")
        setrlimit(RLIMIT_FSIZE, &oldLimit);
    else if (failure == "read-only")
        QFile::setPermissions(store.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    else
        QVERIFY(QDir().rmdir(visitedPath));

    QCOMPARE(w->visitedFolders[0].value(pics), oldFile);
    QStringList after = storeFiles(store.path());
    if (failure == "visited") {
        after.append("VisitedFolders.lxv"); // replaced by a folder above
        after.sort();
    }
    QCOMPARE(after, before);
    if (failure != "visited") {
        w->loadVisitedFolders();
        QCOMPARE(w->visitedFolders[0].value(pics), oldFile);
    }
}

// Two folders of the same name left in the same mode within one second get
// files of their own, and each comes back with its own thumbnails.
void TestBrowsing::sameNamedFoldersGetDistinctFiles()
{
    QTemporaryDir store;
    auto w = openWindow(store.path());
    w->storeClock = [] { return QDateTime(QDate(2010, 2, 10), QTime(14, 5, 9)); };
    w->imagesAction->trigger();
    const QString folders[2] = {path("A/Scans"), path("B/Scans")};
    const QRgb colours[2] = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
    for (int i = 0; i < 2; ++i) {
        clickFolder(*w, folders[i]);
        w->thumbnailTimer->stop();
        w->coverFlowBrowser->coverImages[0] = filled(colours[i]);
        w->coverFlowBrowser->thumbnailState[0] = 1;
    }
    clickFolder(*w, path("lx"));
    const QString fileA = w->visitedFolders[0].value(folders[0]);
    const QString fileB = w->visitedFolders[0].value(folders[1]);
    QCOMPARE(fileA, QStringLiteral("Scans_1_2010-02-10T14-05-09.lxi"));
    QCOMPARE(fileB, QStringLiteral("Scans_1_2010-02-10T14-05-09-2.lxi"));

    for (int i = 0; i < 2; ++i) {
        clickFolder(*w, folders[i]);
        w->thumbnailTimer->stop();
        QCOMPARE(w->coverFlowBrowser->coverPicture(0).pixel(0, 0), colours[i]);
    }
}

// A damaged favourites or visited-folders file keeps every entry read
// before the damage. The file is rewritten from them only after the damaged
// original was copied beside it as name + ".damaged", a copy the next
// damaged original replaces.
void TestBrowsing::damagedStoreFilesKeepTheirEntries()
{
    QTemporaryDir store;
    const QString pics = path("pics");
    const QString visitedPath = store.filePath("VisitedFolders.lxv");
    const QString favouritesPath = store.filePath("FavoriteFolders.lxf");
    touch(store.filePath("pics_1_t.lxi"), thumbnailFile("a.jpg", qRgb(0, 255, 0)));

    auto stream = [](QByteArray *bytes) {
        auto out = std::make_unique<QDataStream>(bytes, QIODevice::WriteOnly);
        out->setVersion(12);
        out->setByteOrder(QDataStream::LittleEndian);
        return out;
    };
    // The picture map's second entry has an odd byte count; the maps after
    // it cannot be read.
    QByteArray damagedVisited;
    *stream(&damagedVisited) << quint32(2) << pics << QStringLiteral("pics_1_t.lxi") << quint32(5)
                             << quint32(0) << quint32(1) << path("lx")
                             << QStringLiteral("lx_3_t.lxi");
    touch(visitedPath, damagedVisited);
    QByteArray damagedFavourites;
    *stream(&damagedFavourites) << qint32(1) << qint32(3) << pics << qint32(1) << path("dcm")
                                << qint32(2) << quint32(7);
    touch(favouritesPath, damagedFavourites);

    {
        auto w = openWindow(store.path());
        w->loadFavoriteFolders();
        w->loadVisitedFolders();
        QCOMPARE(w->favoriteFolders, (QStringList{pics, path("dcm")}));
        QCOMPARE(w->favoriteFolderModes, (QList<int>{1, 2}));
        QCOMPARE(w->visitedFolders[0].value(pics), QStringLiteral("pics_1_t.lxi"));
        QVERIFY(w->visitedFolders[1].isEmpty() && w->visitedFolders[2].isEmpty());

        w->imagesAction->trigger();
        QCOMPARE(storedColour(*w, pics), qRgb(0, 255, 0));
        storeThumbnail(*w, path("A/Scans"), qRgb(255, 0, 0));
        QCOMPARE(fileBytes(visitedPath + ".damaged"), damagedVisited);

        const QByteArray damagedAgain = damagedVisited.left(damagedVisited.size() - 3);
        touch(visitedPath, damagedAgain);
        storeThumbnail(*w, path("B/Scans"), qRgb(0, 0, 255));
        QCOMPARE(fileBytes(visitedPath + ".damaged"), damagedAgain);
        QVERIFY(!QFileInfo::exists(favouritesPath + ".damaged"));
    }
    QCOMPARE(fileBytes(favouritesPath + ".damaged"), damagedFavourites);

    auto w = openWindow(store.path());
    w->loadFavoriteFolders();
    w->loadVisitedFolders();
    QCOMPARE(w->favoriteFolders, (QStringList{pics, path("dcm")}));
    QCOMPARE(w->visitedFolders[0].keys(), (QStringList{path("A/Scans"), path("B/Scans"), pics}));
    w->imagesAction->trigger();
    QCOMPARE(storedColour(*w, pics), qRgb(0, 255, 0));
    QCOMPARE(storedColour(*w, path("B/Scans")), qRgb(0, 0, 255));
}

void TestBrowsing::nonRegularStoreFilesAreRefused_data()
{
    QTest::addColumn<QString>("pipe");
    QTest::newRow("favourites file") << "FavoriteFolders.lxf";
    QTest::newRow("visited-folders file") << "VisitedFolders.lxv";
    QTest::newRow("thumbnail file named by the visited folders") << "pics_1_t.lxi";
}

// A pipe where a store file should be is never opened (opening it would wait
// for a writer forever): it reads as nothing, and the store's next write
// puts a regular file in its place.
void TestBrowsing::nonRegularStoreFilesAreRefused()
{
    QFETCH(QString, pipe);
    QTemporaryDir store;
    const QString pics = path("pics");
    if (pipe != "VisitedFolders.lxv")
        touch(store.filePath("VisitedFolders.lxv"), visitedFile({{pics, "pics_1_t.lxi"}}));
    QCOMPARE(mkfifo(QFile::encodeName(store.filePath(pipe)).constData(), 0600), 0);

    HangWatchdog watchdog;
    {
        auto w = openWindow(store.path());
        w->loadFavoriteFolders();
        w->fillFavoriteFoldersList();
        w->loadVisitedFolders();
        if (pipe == "FavoriteFolders.lxf") {
            QVERIFY(w->favoriteFolders.isEmpty());
            w->favoriteFolders = {pics};
            w->favoriteFolderModes = {1};
        }
        w->imagesAction->trigger();
        QCOMPARE(storedColour(*w, pics), QRgb(0));
        storeThumbnail(*w, pics, qRgb(255, 0, 0));
    }
    auto w = openWindow(store.path());
    w->loadFavoriteFolders();
    w->loadVisitedFolders();
    QCOMPARE(w->favoriteFolders.size(), 1);
    w->imagesAction->trigger();
    QCOMPARE(storedColour(*w, pics), qRgb(255, 0, 0));
    for (const QFileInfo &info :
         QDir(store.path()).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        QVERIFY2(info.isFile(), qPrintable(info.fileName()));
}

// The thumbnails of a folder whose name takes all a file name can hold are
// stored under a shortened name and come back.
void TestBrowsing::longFolderNameIsStored()
{
    const QString name(255, QLatin1Char('L'));
    QVERIFY(QDir(m_root.path()).mkdir(name));
    const QString folder = m_root.filePath(name);
    touch(folder + "/a.jpg");

    QTemporaryDir store;
    auto w = openWindow(store.path());
    w->imagesAction->trigger();
    storeThumbnail(*w, folder, qRgb(255, 0, 0));
    const QString file = w->visitedFolders[0].value(folder);
    QVERIFY(QFileInfo::exists(store.filePath(file)));
    QCOMPARE(storedColour(*w, folder), qRgb(255, 0, 0));
}

// Another viewer that shares the store writes between this window's
// writes: its entries stay; for a folder both store, the last entry written
// wins over what the other still remembers; a thumbnail file is deleted only
// when no entry names it any more, so nothing either stored is lost.
void TestBrowsing::anotherViewersEntriesSurvive()
{
    QTemporaryDir store;
    const QString pics = path("pics");
    const QString scansA = path("A/Scans");
    const QString scansB = path("B/Scans");
    const QString visitedPath = store.filePath("VisitedFolders.lxv");
    auto w = openWindow(store.path());
    w->storeClock = [] { return QDateTime(QDate(2010, 2, 10), QTime(14, 5, 9)); };
    w->loadVisitedFolders();
    w->imagesAction->trigger();

    // The other viewer stores pics; then this window stores A/Scans.
    touch(store.filePath("pics_other.lxi"), thumbnailFile("a.jpg", qRgb(0, 255, 0)));
    touch(visitedPath, visitedFile({{pics, "pics_other.lxi"}}));
    storeThumbnail(*w, scansA, qRgb(255, 0, 0));
    const QString first = w->visitedFolders[0].value(scansA);
    QCOMPARE(w->visitedFolders[0].value(pics), QStringLiteral("pics_other.lxi"));

    // In the same second the other viewer stores pics and A/Scans anew and
    // then B/Scans, whose name is the one A/Scans had.
    QVERIFY(QFile::remove(store.filePath("pics_other.lxi")));
    touch(store.filePath("pics_other2.lxi"), thumbnailFile("a.jpg", qRgb(0, 0, 255)));
    const QString second = first.chopped(4) + "-2.lxi";
    touch(store.filePath(second), thumbnailFile("x.png", qRgb(255, 255, 0)));
    touch(store.filePath(first), thumbnailFile("x.png", qRgb(0, 255, 255)));
    touch(visitedPath, visitedFile({{pics, "pics_other2.lxi"}, {scansA, second}, {scansB, first}}));

    // This window, which still remembers the old files, stores A/Scans.
    storeThumbnail(*w, scansA, qRgb(255, 0, 255));
    w.reset();

    w = openWindow(store.path());
    w->loadVisitedFolders();
    w->imagesAction->trigger();
    QCOMPARE(storedColour(*w, pics), qRgb(0, 0, 255));
    QCOMPARE(storedColour(*w, scansA), qRgb(255, 0, 255));
    QCOMPARE(storedColour(*w, scansB), qRgb(0, 255, 255));
    // The visited-folders file and one thumbnail file per folder.
    QCOMPARE(storeFiles(store.path()).size(), 4);
}

void TestBrowsing::storeLock_data()
{
    QTest::addColumn<bool>("ownerRuns");
    QTest::newRow("held by a running viewer") << true;
    QTest::newRow("left by a viewer that ended") << false;
}

// Every write to the store waits for the store's lock file: a write that
// cannot have it is not made, and a lock left by a viewer that ended is
// taken over.
void TestBrowsing::storeLock()
{
    QFETCH(bool, ownerRuns);
    QTemporaryDir store;
    const QString lockPath = store.filePath("Store.lock");
    QLockFile held(lockPath);
    if (ownerRuns) {
        QVERIFY(held.lock());
    } else {
        // No process has this number; the lock is an hour old as well.
        touch(lockPath, "1073741823\nlxviewer\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        QFile lockFile(lockPath);
        QVERIFY(lockFile.open(QIODevice::ReadWrite));
        QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
    }
    {
        auto w = openWindow(store.path());
        w->storeLockTimeout = 300;
        w->favoriteFolders = {path("pics")};
        w->favoriteFolderModes = {1};
        w->imagesAction->trigger();
        storeThumbnail(*w, path("pics"), qRgb(255, 0, 0));
        QCOMPARE(w->visitedFolders[0].contains(path("pics")), !ownerRuns);
    }
    const QStringList expected = ownerRuns
                                     ? QStringList{"Store.lock"}
                                     : QStringList{"FavoriteFolders.lxf", "VisitedFolders.lxv"};
    QStringList files = storeFiles(store.path());
    files.removeIf([](const QString &f) { return f.endsWith(".lxi"); });
    QCOMPARE(files, expected);
}

LX_GUI_TEST_MAIN(TestBrowsing)
#include "tst_browsing.moc"
