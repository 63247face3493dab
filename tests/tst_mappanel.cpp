// The map panel in a real main window under Xvfb: the lists of map files
// for the volume or mesh loaded last, the volume view's map files of both
// generations and their maps over the three tiles, and the four controls,
// which reach the view on show.

#include "fixturefolder.h"
#include "guitestmain.h"

#include "docsmp.h"
#include "docsrf.h"
#include "docvmp.h"
#include "docvmpv6.h"
#include "docvmr.h"
#include "lumiviewer.h"
#include "lxstinterfaces.h"
#include "smpmap.h"
#include "smpwriter.h"
#include "srfwriter.h"
#include "viewers/meshoglviewer.h"
#include "viewers/volumeoglviewer.h"
#include "vmpmap.h"
#include "vmpv6writer.h"
#include "vmpwriter.h"
#include "vmrwriter.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QSpinBox>
#include <QStackedWidget>

#include <sys/stat.h>

#include <memory>

namespace {

constexpr int HeadSize = 256;

QStringList itemTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Clicks the item with this text, as the user does.
bool clickItem(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> items = list->findItems(text, Qt::MatchExactly);
    if (items.size() != 1) return false;
    list->scrollToItem(items.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(items.first()).center());
    return list->currentItem() == items.first();
}

// Pixels of a frame region in the map colours of the table (entries 226 to
// 245), which the grey anatomy never has.
int mapPixels(const QImage &frame, const QRect &region)
{
    QSet<QRgb> ramps;
    for (int j = 0; j < 10; ++j) {
        ramps.insert(qRgb(255, 75 + 20 * j, 0));
        ramps.insert(qRgb(0, 75 + 20 * j, 255 - 20 * j));
    }
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            count += ramps.contains(frame.pixel(x, y) | 0xff000000);
    return count;
}

// The three tiles of a 512 x 512 volume view; the fourth holds no plane.
const QRect Tiles[3] = {QRect(0, 0, 256, 256), QRect(256, 0, 256, 256), QRect(256, 256, 256, 256)};

// How many of the three tiles show map colours.
int tilesWithMapColours(const QImage &frame)
{
    int tiles = 0;
    for (const QRect &tile : Tiles)
        tiles += mapPixels(frame, tile) > 50;
    return tiles;
}

// Moves the cross to the centre of the negative blob that the first map of
// both sample map files has, and builds the picture there.
void crossAtFirstMapsBlob(VolumeOGLViewer *view)
{
    const double c = (HeadSize - 1) / 2.0, s = HeadSize / 256.0;
    view->crossX = int(c);
    view->crossY = int(c - 50 * s);
    view->crossZ = int(c + 20 * s);
    view->rebuildSliceView(true, view->showLabels, view->showCrossLines);
}

DocVMR *volumeOf(LumiViewer &w)
{
    auto *volumes = qobject_cast<DocVMRInterface *>(w.coreObject);
    return volumes && volumes->numberOfVMRs() > 0 ? volumes->getVMR(0) : nullptr;
}

DocSRF *meshOf(LumiViewer &w)
{
    auto *meshes = qobject_cast<DocSRFInterface *>(w.coreObject);
    return meshes && meshes->numberOfSRFs() > 0 ? meshes->getSRF(0) : nullptr;
}

// The map the volume view shows (the first selected display map).
VMPMap *displayedMap(LumiViewer &w)
{
    DocVMR *volume = volumeOf(w);
    DocVMP *set = volume ? volume->displayMaps : nullptr;
    if (!set || set->selectedCount < 1 || set->selectedMaps.isEmpty()) return nullptr;
    return set->maps.value(set->selectedMaps.first());
}

} // namespace

class TestMapPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void volumeMapFilesAndMapsOverTheTiles();
    void newerFormatMapResampledUnderTheWaitCursor();
    void fileNoReaderTakesKeepsListsAndPicture_data();
    void fileNoReaderTakesKeepsListsAndPicture();
    void loadedFileReplacesTheMapsBefore_data();
    void loadedFileReplacesTheMapsBefore();
    void controlsShowWhatTheMapIsDrawnWith_data();
    void controlsShowWhatTheMapIsDrawnWith();
    void controlsReachTheViewOnShow_data();
    void controlsReachTheViewOnShow();
    void signBoxesGiveTheSignMode_data();
    void signBoxesGiveTheSignMode();
    void listsFollowTheDocumentLoadedLast();
    void mapFileForMesh_data();
    void mapFileForMesh();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A window on the map folder with the head loaded, the volume page on
    // show and its view 512 x 512.
    void openWindowWithHead();
    bool loadVolume(const QString &name);
    bool loadMesh(const QString &name);

    FixtureFolder m_dir;
    std::unique_ptr<LumiViewer> m_window;
    int m_brainVertices = 0;
};

void TestMapPanel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const auto write = [this](const QString &name, const QByteArray &bytes) {
        m_dir.write(name, bytes);
    };
    // The sample folder's head with a map file of each generation, and its
    // brain with its surface maps.
    write("head.vmr", writeVmr(syntheticHeadVolume(HeadSize)));
    const QByteArray contrasts = writeVmp(sampleHeadVmp(HeadSize));
    write("head_contrasts.vmp", contrasts);
    write("head_components.vmp", writeVmpV6(sampleHeadVmpV6(HeadSize)));
    write("UPPER.VMP", contrasts);
    const SrfContent brain = syntheticBrainMesh(160, 240);
    m_brainVertices = brain.vertexCount();
    write("brain.srf", writeSrf(brain));
    const SmpContent maps = sampleSurfaceMaps(brain);
    write("brain.smp", writeSmp(maps));
    SmpContent other = maps;
    other.vertexCount = m_brainVertices + 1;
    write("other.smp", writeSmp(other));
    write("short.smp", QByteArray("\x04\x00\x01", 3));
    // A newer-format file of version 4, which both readers pass on.
    VmpV6Content old = sampleHeadVmpV6(HeadSize);
    old.version = 4;
    write("components_v4.vmp", writeVmpV6(old));
    write("garbage.vmp", QByteArray(100, 'x'));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.vmp")));
    // Map files beside the folder, which no list shows: a newer-format file
    // of a version no reader takes, an older-format file for another volume
    // and a newer-format file without maps.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("aside")));
    VmpV6Content seven = sampleHeadVmpV6(HeadSize);
    seven.version = 7;
    write("aside/version7.vmp", writeVmpV6(seven));
    VmpContent otherVolume = sampleHeadVmp(HeadSize);
    otherVolume.volumeDim[0] = HeadSize / 2;
    write("aside/other_volume.vmp", writeVmp(otherVolume));
    VmpV6Content none = sampleHeadVmpV6(HeadSize);
    none.maps.clear();
    write("aside/no_maps.vmp", writeVmpV6(none));
    QCOMPARE(::mkfifo(QFile::encodeName(path("pipe.smp")).constData(), 0600), 0);
}

void TestMapPanel::cleanup()
{
    m_window.reset();
}

void TestMapPanel::openWindowWithHead()
{
    QDir::setCurrent(m_dir.path());
    m_window = std::make_unique<LumiViewer>();
    m_window->storeFolder = path(QStringLiteral("store"));
    m_window->volumeViewer->setFixedSize(512, 512);
    m_window->resize(1400, 1000);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(loadVolume(QStringLiteral("head.vmr")));
}

bool TestMapPanel::loadVolume(const QString &name)
{
    QMetaObject::invokeMethod(m_window.get(), "newMeshOrVolumeForInspection", Q_ARG(int, 0),
                              Q_ARG(QString, path(name)));
    return volumeOf(*m_window) && m_window->viewerStack->currentIndex() == 2;
}

bool TestMapPanel::loadMesh(const QString &name)
{
    QMetaObject::invokeMethod(m_window.get(), "newMeshOrVolumeForInspection", Q_ARG(int, 0),
                              Q_ARG(QString, path(name)));
    return meshOf(*m_window) && m_window->viewerStack->currentIndex() == 1;
}

// The volume's map files are listed by name (upper-case suffixes too, no
// folders); a click on one lists its maps, shows the first with its settings
// in the controls and colours all three tiles where the cross meets a blob.
void TestMapPanel::volumeMapFilesAndMapsOverTheTiles()
{
    openWindowWithHead();
    LumiViewer &w = *m_window;
    QCOMPARE(itemTexts(w.mapsList),
             (QStringList{"components_v4.vmp", "garbage.vmp", "head_components.vmp",
                          "head_contrasts.vmp", "UPPER.VMP"}));
    QCOMPARE(w.subMapsList->count(), 0);
    VolumeOGLViewer *view = w.volumeViewer;
    const QImage anatomy = view->sliceImage;

    QVERIFY(clickItem(w.mapsList, QStringLiteral("head_contrasts.vmp")));
    QCOMPARE(itemTexts(w.subMapsList), (QStringList{"Faces > Houses", "Left hand > Right hand"}));
    QCOMPARE(w.subMapsList->currentRow(), 0);
    const DocVMP *set = volumeOf(w)->displayMaps;
    QVERIFY(set);
    QCOMPARE(set->selectedCount, 1);
    QCOMPARE(set->selectedMaps.first(), 0);
    QCOMPARE(w.thresholdSpinBox->value(), 4.0);
    QCOMPARE(w.clusterSizeSpinBox->value(), 25);
    QVERIFY(!w.clusterSizeCheckBox->isChecked());
    QVERIFY(w.showPositiveCheckBox->isChecked());
    QVERIFY(w.showNegativeCheckBox->isChecked());
    QVERIFY(view->sliceImage != anatomy);

    // The cross at the centre of the first map's negative blob.
    crossAtFirstMapsBlob(view);
    const QImage frame = view->grabFramebuffer();
    QCOMPARE(frame.size(), QSize(512, 512));
    for (const QRect &tile : Tiles)
        QVERIFY2(mapPixels(frame, tile) > 50, qPrintable(QString::number(mapPixels(frame, tile))));
    QCOMPARE(mapPixels(frame, QRect(0, 256, 256, 256)), 0);

    // The second map has no blob there.
    QVERIFY(clickItem(w.subMapsList, QStringLiteral("Left hand > Right hand")));
    QCOMPARE(set->selectedMaps.first(), 1);
    QCOMPARE(mapPixels(view->grabFramebuffer(), QRect(0, 0, 256, 256)), 0);
}

// Choosing a map of a newer-format file resamples it under the wait cursor;
// the cluster box then shows the display map's cluster size in volume
// voxels. A threshold change rebuilds the picture from the same display map.
void TestMapPanel::newerFormatMapResampledUnderTheWaitCursor()
{
    openWindowWithHead();
    LumiViewer &w = *m_window;
    VolumeOGLViewer *view = w.volumeViewer;
    QList<int> cursors;
    view->resampleForDisplay = [&cursors](DocVMR *volume) {
        const QCursor *c = QGuiApplication::overrideCursor();
        cursors << (c ? int(c->shape()) : -1);
        volume->prepareDisplayMaps(1);
    };
    QVERIFY(clickItem(w.mapsList, QStringLiteral("head_components.vmp")));
    QCOMPARE(itemTexts(w.subMapsList),
             (QStringList{"Visual network", "Motor network", "Default mode"}));
    QCOMPARE(cursors, QList<int>{int(Qt::WaitCursor)});
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    DocVMR *volume = volumeOf(w);
    QVERIFY(volume->v6Maps && volume->displayMaps);
    QCOMPARE(volume->displayMaps->maps.size(), 1);
    QCOMPARE(volume->displayMaps->maps.first()->clusterSize, 4 * 27);
    QCOMPARE(w.clusterSizeSpinBox->value(), 4 * 27);
    QCOMPARE(w.thresholdSpinBox->value(), 3.0);

    QVERIFY(clickItem(w.subMapsList, QStringLiteral("Motor network")));
    QCOMPARE(cursors.size(), 2);
    QCOMPARE(volume->v6Maps->selectedMaps.first(), 1);

    const DocVMP *display = volume->displayMaps;
    const float *values = display->maps.first()->values;
    const QImage before = view->sliceImage;
    w.thresholdSpinBox->setValue(9.5);
    QCOMPARE(cursors.size(), 2);
    QCOMPARE(volume->displayMaps, display);
    QCOMPARE(display->maps.first()->values, values);
    QCOMPARE(display->maps.first()->lowerThreshold, 9.5f);
    QVERIFY(view->sliceImage != before);
}

void TestMapPanel::fileNoReaderTakesKeepsListsAndPicture_data()
{
    QTest::addColumn<QString>("shown"); // the map file on show before
    QTest::addColumn<QString>("name");
    const char *files[][2] = {{"newer format of version 4", "components_v4.vmp"},
                              {"newer format of version 7", "aside/version7.vmp"},
                              {"older format for another volume", "aside/other_volume.vmp"},
                              {"neither format", "garbage.vmp"},
                              {"missing", "missing.vmp"}};
    for (const char *shown : {"head_contrasts.vmp", "head_components.vmp"}) {
        for (const auto &f : files)
            QTest::addRow("%s after %s", f[0], shown) << shown << f[1];
    }
}

// A file that neither reader takes leaves the maps, the sub-map list, the
// selection and the picture as they were: the cross still meets the map in
// all three tiles, the threshold still acts on it, and a click on a listed
// map still shows that map.
void TestMapPanel::fileNoReaderTakesKeepsListsAndPicture()
{
    QFETCH(QString, shown);
    QFETCH(QString, name);
    openWindowWithHead();
    LumiViewer &w = *m_window;
    VolumeOGLViewer *view = w.volumeViewer;
    QVERIFY(clickItem(w.mapsList, shown));
    const QStringList maps = itemTexts(w.subMapsList);
    QCOMPARE(maps.size(), shown == "head_contrasts.vmp" ? 2 : 3);
    const QImage picture = view->sliceImage;
    const double threshold = w.thresholdSpinBox->value();

    view->loadMapFile(name);
    QCOMPARE(itemTexts(w.subMapsList), maps);
    QCOMPARE(w.subMapsList->currentRow(), 0);
    QCOMPARE(view->sliceImage, picture);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    const VMPMap *map = displayedMap(w);
    QVERIFY(map);
    QCOMPARE(map->name, maps.first());

    crossAtFirstMapsBlob(view);
    QCOMPARE(tilesWithMapColours(view->grabFramebuffer()), 3);
    w.thresholdSpinBox->setValue(7.0); // above the blob's -6.5
    QCOMPARE(tilesWithMapColours(view->grabFramebuffer()), 0);
    w.thresholdSpinBox->setValue(threshold);
    QCOMPARE(tilesWithMapColours(view->grabFramebuffer()), 3);

    // The second map has no blob where the cross is.
    QVERIFY(clickItem(w.subMapsList, maps.at(1)));
    QCOMPARE(displayedMap(w)->name, maps.at(1));
    QCOMPARE(mapPixels(view->grabFramebuffer(), Tiles[0]), 0);
    QVERIFY(clickItem(w.subMapsList, maps.at(0)));
    QCOMPARE(tilesWithMapColours(view->grabFramebuffer()), 3);
}

void TestMapPanel::loadedFileReplacesTheMapsBefore_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("maps");
    const QStringList contrasts = {"Faces > Houses", "Left hand > Right hand"};
    const QStringList components = {"Visual network", "Motor network", "Default mode"};
    QTest::newRow("older after newer") << "head_components.vmp"
                                       << "head_contrasts.vmp" << contrasts;
    QTest::newRow("newer after older") << "head_contrasts.vmp"
                                       << "head_components.vmp" << components;
    QTest::newRow("no maps after older") << "head_contrasts.vmp"
                                         << "aside/no_maps.vmp" << QStringList();
    QTest::newRow("no maps after newer") << "head_components.vmp"
                                         << "aside/no_maps.vmp" << QStringList();
}

// A map file that is read replaces the maps of the file before, whichever
// generation either is: the list names its maps and the picture shows its
// first, and a listed map is chosen by a click; a file without maps leaves
// an empty list and the anatomy alone, which no setting colours.
void TestMapPanel::loadedFileReplacesTheMapsBefore()
{
    QFETCH(QString, before);
    QFETCH(QString, name);
    QFETCH(QStringList, maps);
    openWindowWithHead();
    LumiViewer &w = *m_window;
    VolumeOGLViewer *view = w.volumeViewer;
    QVERIFY(clickItem(w.mapsList, before));
    crossAtFirstMapsBlob(view);
    QCOMPARE(tilesWithMapColours(view->grabFramebuffer()), 3);

    view->loadMapFile(name);
    QCOMPARE(itemTexts(w.subMapsList), maps);
    if (maps.isEmpty()) {
        QCOMPARE(displayedMap(w), nullptr);
        QCOMPARE(tilesWithMapColours(view->grabFramebuffer()), 0);
        w.thresholdSpinBox->setValue(1.0);
        w.showPositiveCheckBox->click();
        QCOMPARE(tilesWithMapColours(view->grabFramebuffer()), 0);
        return;
    }
    QCOMPARE(displayedMap(w)->name, maps.first());
    QCOMPARE(tilesWithMapColours(view->grabFramebuffer()), 3);
    QVERIFY(clickItem(w.subMapsList, maps.at(1)));
    QCOMPARE(displayedMap(w)->name, maps.at(1));
    QCOMPARE(mapPixels(view->grabFramebuffer(), Tiles[0]), 0);
}

void TestMapPanel::controlsShowWhatTheMapIsDrawnWith_data()
{
    QTest::addColumn<QString>("kind"); // "newer volume", "older volume" or "surface"
    QTest::addColumn<float>("threshold");
    QTest::addColumn<int>("clusterSize");  // as the file holds it
    QTest::addColumn<double>("boxBefore"); // the threshold box before the map is chosen
    QTest::addColumn<double>("shownThreshold");
    QTest::addColumn<int>("shownClusterSize");
    // Newer-format maps: the cluster size in map voxels, 27 volume voxels
    // each on the sample grid.
    QTest::newRow("newer: within range, threshold rounded")
        << "newer volume" << 4.004f << 10 << 2.0 << 4.0 << 270;
    QTest::newRow("newer: display cluster size beyond the box")
        << "newer volume" << 5.0f << 500 << 2.0 << 5.0 << 10000;
    QTest::newRow("newer: threshold beyond the box")
        << "newer volume" << 1500.0f << 10 << 2.0 << 1000.0 << 270;
    QTest::newRow("newer: threshold beyond the box, which shows its top already")
        << "newer volume" << 1500.0f << 10 << 1000.0 << 1000.0 << 270;
    QTest::newRow("older: both beyond the boxes")
        << "older volume" << 1500.0f << 13500 << 2.0 << 1000.0 << 10000;
    QTest::newRow("older: threshold rounded, which the box shows already")
        << "older volume" << 4.004f << 10 << 4.0 << 4.0 << 10;
    QTest::newRow("surface: both beyond the boxes")
        << "surface" << 1500.0f << 13500 << 2.0 << 1000.0 << 10000;
    QTest::newRow("surface: threshold beyond the box, which shows its top already")
        << "surface" << 1500.0f << 10 << 1000.0 << 1000.0 << 10;
}

// Choosing a map shows its threshold and cluster size in the controls, and
// the map is drawn with what they show: a value a box cannot hold (rounded to
// its decimals, or beyond its range) goes back to the map as the box holds
// it, also when the box showed that value already.
void TestMapPanel::controlsShowWhatTheMapIsDrawnWith()
{
    QFETCH(QString, kind);
    QFETCH(float, threshold);
    QFETCH(int, clusterSize);
    QFETCH(double, boxBefore);
    QFETCH(double, shownThreshold);
    QFETCH(int, shownClusterSize);
    openWindowWithHead();
    LumiViewer &w = *m_window;
    // Beside the folder, so that no other test lists them.
    QVERIFY(QDir().mkpath(path("aside")));
    QString file;
    if (kind == "newer volume") {
        VmpV6Content vmp = sampleHeadVmpV6(HeadSize);
        vmp.maps[0].lowerThreshold = threshold;
        vmp.maps[0].upperThreshold = 2000.0f;
        vmp.maps[0].clusterSize = clusterSize;
        file = path("aside/settings.vmp");
        QVERIFY(writeFileBytes(file, writeVmpV6(vmp)));
    } else if (kind == "older volume") {
        VmpContent vmp = sampleHeadVmp(HeadSize);
        vmp.maps[0].lowerThreshold = threshold;
        vmp.maps[0].upperThreshold = 2000.0f;
        vmp.maps[0].clusterSize = clusterSize;
        file = path("aside/settings_older.vmp");
        QVERIFY(writeFileBytes(file, writeVmp(vmp)));
    } else {
        SmpContent smp = sampleSurfaceMaps(syntheticBrainMesh(160, 240));
        smp.maps[0].mapType = 1;
        smp.maps[0].lowerThreshold = threshold;
        smp.maps[0].upperThreshold = 2000.0f;
        smp.maps[0].clusterSize = clusterSize;
        file = path("aside/settings.smp");
        QVERIFY(writeFileBytes(file, writeSmp(smp)));
        QVERIFY(loadMesh(QStringLiteral("brain.srf")));
    }
    w.thresholdSpinBox->setValue(boxBefore);
    w.clusterSizeSpinBox->setValue(1);

    const StatMapSettings *map = nullptr;
    if (kind == "surface") {
        w.meshViewer->loadMapFile(file);
        const DocSMP *set = meshOf(w)->surfaceMaps;
        QVERIFY(set && set->selectedCount == 1);
        map = set->selectedMap(0);
    } else {
        w.volumeViewer->loadMapFile(file);
        map = displayedMap(w);
    }
    QVERIFY(map);
    QCOMPARE(w.thresholdSpinBox->value(), shownThreshold);
    QCOMPARE(w.clusterSizeSpinBox->value(), shownClusterSize);
    QCOMPARE(map->lowerThreshold, float(shownThreshold));
    QCOMPARE(map->clusterSize, shownClusterSize);
    QVERIFY(map->upperThreshold > map->lowerThreshold);
}

void TestMapPanel::controlsReachTheViewOnShow_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("reaches"); // "mesh", "volume" or ""
    const char *controls[] = {"threshold", "cluster size", "cluster check", "signs"};
    for (const char *control : controls) {
        QTest::addRow("%s, picture page", control) << 0 << control << "";
        QTest::addRow("%s, mesh page", control) << 1 << control << "mesh";
        QTest::addRow("%s, volume page", control) << 2 << control << "volume";
        QTest::addRow("%s, raw page", control) << 3 << control << "";
    }
}

// Each control reaches the mesh view on page 1 and the volume view on page
// 2, and nothing on the other pages.
void TestMapPanel::controlsReachTheViewOnShow()
{
    QFETCH(int, page);
    QFETCH(QString, control);
    QFETCH(QString, reaches);
    openWindowWithHead();
    LumiViewer &w = *m_window;
    QVERIFY(clickItem(w.mapsList, QStringLiteral("head_contrasts.vmp")));
    QVERIFY(loadMesh(QStringLiteral("brain.srf")));
    QVERIFY(clickItem(w.mapsList, QStringLiteral("brain.smp")));
    DocSMP *surfaceMaps = meshOf(w)->surfaceMaps;
    QVERIFY(surfaceMaps && surfaceMaps->selectedCount == 1);
    StatMapSettings *maps[2] = {surfaceMaps->maps.first(), displayedMap(w)};
    QVERIFY(maps[1]);
    // Settings that every control changes.
    for (StatMapSettings *m : maps) {
        m->clusterCheck = w.clusterSizeCheckBox->isChecked();
        m->signMode = -1;
    }
    const QList<double> before[2] = {{maps[0]->lowerThreshold, double(maps[0]->clusterSize),
                                      double(maps[0]->clusterCheck), double(maps[0]->signMode)},
                                     {maps[1]->lowerThreshold, double(maps[1]->clusterSize),
                                      double(maps[1]->clusterCheck), double(maps[1]->signMode)}};

    w.viewerStack->setCurrentIndex(page);
    if (control == "threshold")
        w.thresholdSpinBox->setValue(6.5);
    else if (control == "cluster size")
        w.clusterSizeSpinBox->setValue(77);
    else if (control == "cluster check")
        w.clusterSizeCheckBox->click();
    else
        w.showPositiveCheckBox->click();

    for (int i = 0; i < 2; ++i) {
        const QList<double> after = {maps[i]->lowerThreshold, double(maps[i]->clusterSize),
                                     double(maps[i]->clusterCheck), double(maps[i]->signMode)};
        const bool reached = reaches == (i == 0 ? "mesh" : "volume");
        QCOMPARE(after != before[i], reached);
    }
}

void TestMapPanel::signBoxesGiveTheSignMode_data()
{
    QTest::addColumn<bool>("positive");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<int>("signMode");
    QTest::newRow("both") << true << true << 3;
    QTest::newRow("positive only") << true << false << 1;
    QTest::newRow("negative only") << false << true << 2;
    QTest::newRow("neither") << false << false << 0;
}

// The two sign boxes give the shown map a sign mode by the table 3, 1, 2, 0.
void TestMapPanel::signBoxesGiveTheSignMode()
{
    QFETCH(bool, positive);
    QFETCH(bool, negative);
    QFETCH(int, signMode);
    openWindowWithHead();
    LumiViewer &w = *m_window;
    QVERIFY(clickItem(w.mapsList, QStringLiteral("head_contrasts.vmp")));
    VMPMap *map = displayedMap(w);
    // Both boxes start checked; each click sends what both say.
    map->signMode = -1;
    if (!positive) w.showPositiveCheckBox->click();
    if (!negative) w.showNegativeCheckBox->click();
    if (positive && negative) {
        w.showPositiveCheckBox->click();
        w.showPositiveCheckBox->click();
    }
    QCOMPARE(w.showPositiveCheckBox->isChecked(), positive);
    QCOMPARE(w.showNegativeCheckBox->isChecked(), negative);
    QCOMPARE(map->signMode, signMode);
}

// The lists describe the document loaded last: after the head the volume's
// map files, after the brain only the surface-map files made for it, and a
// click reaches the view that loaded it; turning the stack does not change
// them.
void TestMapPanel::listsFollowTheDocumentLoadedLast()
{
    openWindowWithHead();
    LumiViewer &w = *m_window;
    QVERIFY(clickItem(w.mapsList, QStringLiteral("head_contrasts.vmp")));
    const DocVMP *volumeMaps = volumeOf(w)->displayMaps;

    QElapsedTimer clock;
    clock.start();
    QVERIFY(loadMesh(QStringLiteral("brain.srf")));
    QVERIFY(clock.elapsed() < 5000); // the pipe named .smp is not opened
    QCOMPARE(itemTexts(w.mapsList), QStringList{"brain.smp"});
    QCOMPARE(w.subMapsList->count(), 0);
    QVERIFY(clickItem(w.mapsList, QStringLiteral("brain.smp")));
    QVERIFY(meshOf(w)->surfaceMaps);
    QCOMPARE(meshOf(w)->surfaceMaps->maps.size(), 3);
    QCOMPARE(w.subMapsList->count(), 3);
    QCOMPARE(volumeOf(w)->displayMaps, volumeMaps);
    QCOMPARE(volumeOf(w)->displayMaps->selectedMaps.first(), 0);

    // A sub-map click selects on the mesh, not on the volume.
    QVERIFY(clickItem(w.subMapsList, w.subMapsList->item(1)->text()));
    QCOMPARE(meshOf(w)->surfaceMaps->selectedMaps.front(), 1);
    QCOMPARE(volumeOf(w)->displayMaps->selectedMaps.first(), 0);

    w.viewerStack->setCurrentIndex(2);
    QCOMPARE(itemTexts(w.mapsList), QStringList{"brain.smp"});

    QVERIFY(loadVolume(QStringLiteral("head.vmr")));
    QCOMPARE(w.mapsList->count(), 5);
    QVERIFY(clickItem(w.mapsList, QStringLiteral("UPPER.VMP")));
    QCOMPARE(w.subMapsList->count(), 2);
    QVERIFY(volumeOf(w)->displayMaps);
}

void TestMapPanel::mapFileForMesh_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ofBrain");      // made for the brain's vertex count
    QTest::addColumn<bool>("ofNoVertices"); // for a mesh without vertices
    QTest::newRow("the brain's maps") << "brain.smp" << true << false;
    QTest::newRow("another vertex count") << "other.smp" << false << false;
    QTest::newRow("3 bytes: the count reads 0") << "short.smp" << false << true;
    QTest::newRow("a pipe") << "pipe.smp" << false << false;
    QTest::newRow("a folder") << "folder.vmp" << false << false;
    QTest::newRow("missing") << "missing.smp" << false << false;
}

// A surface-map file belongs to a mesh when the vertex count in its first 6
// bytes is the mesh's; only regular files are read.
void TestMapPanel::mapFileForMesh()
{
    QFETCH(QString, name);
    QFETCH(bool, ofBrain);
    QFETCH(bool, ofNoVertices);
    QCOMPARE(LumiViewer::isMapFileForMesh(path(name), m_brainVertices), ofBrain);
    QCOMPARE(LumiViewer::isMapFileForMesh(path(name), 0), ofNoVertices);
}

LX_GUI_TEST_MAIN(TestMapPanel)
#include "tst_mappanel.moc"
