// The mesh view's surface maps in a real widget under Xvfb: loading a map
// file into the map panel, selecting a map, the panel's settings, and
// rendered frames read back.

#include "guitestmain.h"
#include "fixturefolder.h"

#include "docsmp.h"
#include "docsrf.h"
#include "lumiviewer.h"
#include "smpmap.h"
#include "smpwriter.h"
#include "srfwriter.h"
#include "viewers/meshoglviewer.h"
#include "vmrwriter.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>
#include <vector>

namespace {

// Pixels in the red-to-yellow range of the positive table colours, which
// neither curvature colour of the sample mesh (blue-grey) comes near.
int positiveMapPixels(const QImage &frame)
{
    int count = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb p = frame.pixel(x, y);
            count += qRed(p) > 90 && qRed(p) > 2 * qBlue(p) + 30 && qRed(p) >= qGreen(p);
        }
    }
    return count;
}

std::vector<VertexColorCode> codesOf(const DocSRF *mesh)
{
    return std::vector<VertexColorCode>(mesh->colorCodes, mesh->colorCodes + mesh->vertexCount);
}

QStringList itemTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

class TestMeshMaps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void loadListsMapsAndColoursTheMesh();
    void settersRecolourAtOnce_data();
    void settersRecolourAtOnce();
    void panelHoldsTheSelectedMapsSettings();
    void twoSelectedMapsTakeNoSetting();
    void fileWithoutMapsEmptiesListAndColours();
    void unreadableFileKeepsEverything_data();
    void unreadableFileKeepsEverything();

private:
    QString write(const QString &name, const QByteArray &bytes);
    DocSRF *mesh() const { return m_view->currentMesh(); }
    QListWidget *subMaps() const { return m_window->subMapsList; }

    FixtureFolder m_dir;
    LumiViewer *m_window = nullptr;
    std::unique_ptr<MeshOGLViewer> m_view;
    SrfContent m_brain;
    QString m_brainPath, m_mapsPath;
};

void TestMeshMaps::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    m_window = new LumiViewer;
    QVERIFY(m_window->coreObject);
    // The sample folder's brain and its maps.
    m_brain = syntheticBrainMesh(160, 240);
    m_brainPath = write("brain.srf", writeSrf(m_brain));
    m_mapsPath = write("brain.smp", writeSmp(sampleSurfaceMaps(m_brain)));
}

void TestMeshMaps::cleanupTestCase()
{
    delete m_window;
}

void TestMeshMaps::init()
{
    m_view = std::make_unique<MeshOGLViewer>();
    m_view->mainWindow = m_window;
    m_view->browser = m_window->coverFlowBrowser;
    m_view->resize(400, 300);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_view->newMeshItemForInspection(0, m_brainPath);
    QVERIFY(mesh());
    m_view->delayedCheckAddingThumbnail();
    subMaps()->clear();
}

void TestMeshMaps::cleanup()
{
    m_view.reset();
}

QString TestMeshMaps::write(const QString &name, const QByteArray &bytes)
{
    return m_dir.write(name, bytes);
}

// Clicking a map file (a name relative to the folder on show) lists its
// maps, selects the first and paints it on the mesh.
void TestMeshMaps::loadListsMapsAndColoursTheMesh()
{
    QCOMPARE(positiveMapPixels(m_view->grabFramebuffer()), 0);
    QListWidgetItem item(QStringLiteral("brain.smp"));
    m_view->clickedMap(&item);

    QCOMPARE(itemTexts(subMaps()), (QStringList{"Positive blob", "Negative blob", "Lag map"}));
    QCOMPARE(subMaps()->currentRow(), 0);
    const DocSMP *set = mesh()->surfaceMaps;
    QVERIFY(set);
    QCOMPARE(set->selectedCount, 1);
    QCOMPARE(set->selectedMaps[0], 0);
    QVERIFY(mesh()->savedColorCodes);
    const QImage frame = m_view->grabFramebuffer();
    QVERIFY2(positiveMapPixels(frame) > 300, qPrintable(QString::number(positiveMapPixels(frame))));

    // The lag map colours by lag across the whole table.
    subMaps()->setCurrentRow(2);
    m_view->clickedSubMap(subMaps()->currentItem());
    QCOMPARE(set->selectedMaps[0], 2);
    int lagColoured = 0;
    for (int v = 0; v < mesh()->vertexCount; ++v)
        lagColoured += mesh()->colorCodes[v] >= VertexColor::PackedBase;
    QVERIFY(lagColoured > 1000);
}

void TestMeshMaps::settersRecolourAtOnce_data()
{
    // Steps on the positive blob (values up to 12, thresholds 4 and 8,
    // cluster size 50 and its check on): setter and value.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("coloured");
    QTest::newRow("threshold above the peak") << QStringList{"threshold 13"} << false;
    QTest::newRow("threshold back below it") << QStringList{"threshold 13", "threshold 5"} << true;
    QTest::newRow("no signs") << QStringList{"signs 0"} << false;
    QTest::newRow("negative values only") << QStringList{"signs 2"} << false;
    QTest::newRow("positive values only") << QStringList{"signs 1"} << true;
    QTest::newRow("cluster size above the blob") << QStringList{"cluster 10000"} << false;
    QTest::newRow("cluster check off") << QStringList{"cluster 10000", "check 0"} << true;
}

// Each of the four settings colours the mesh again before the next frame.
void TestMeshMaps::settersRecolourAtOnce()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, coloured);
    m_view->loadMapFile(m_mapsPath);
    QVERIFY(positiveMapPixels(m_view->grabFramebuffer()) > 300);
    for (const QString &step : steps) {
        const QStringList parts = step.split(' ');
        const int value = parts[1].toInt();
        if (parts[0] == "threshold")
            m_view->setMapThreshold(float(value));
        else if (parts[0] == "signs")
            m_view->setMapPosNegValues(value);
        else if (parts[0] == "cluster")
            m_view->setMapClusterSize(value);
        else
            m_view->setMapClusterSizeEnabled(value != 0);
    }
    const int pixels = positiveMapPixels(m_view->grabFramebuffer());
    QVERIFY2(coloured ? pixels > 300 : pixels == 0, qPrintable(QString::number(pixels)));
}

// Selecting a map sets the panel's five controls from it without reaching
// the panel's slots; a threshold the spin box rounds comes back to the map,
// and the threshold rule follows, and so does a cluster size beyond the
// box's range, as the box holds it.
void TestMeshMaps::panelHoldsTheSelectedMapsSettings()
{
    SmpContent smp = sampleSurfaceMaps(m_brain);
    smp.maps[0].lowerThreshold = 4.004f;
    smp.maps[0].upperThreshold = 4.005f;
    smp.maps[0].clusterSize = 20000;
    smp.maps[0].clusterCheck = 0;
    smp.maps[1].lowerThreshold = 4.0f;
    smp.maps[1].clusterSize = 20;
    smp.version = 4;
    m_window->thresholdSpinBox->setValue(2.0);
    m_window->clusterSizeSpinBox->setValue(0);
    QSignalSpy thresholdChanges(m_window->thresholdSpinBox, &QDoubleSpinBox::valueChanged);
    QSignalSpy clusterChanges(m_window->clusterSizeSpinBox, &QSpinBox::valueChanged);

    m_view->loadMapFile(write("settings.smp", writeSmp(smp)));
    const SMPMap *first = mesh()->surfaceMaps->maps[0];
    QCOMPARE(m_window->thresholdSpinBox->value(), 4.0);
    QCOMPARE(first->lowerThreshold, 4.0f);
    QCOMPARE(first->upperThreshold, 4.005f); // still above the lower one
    QCOMPARE(m_window->clusterSizeSpinBox->value(), 10000);
    QCOMPARE(first->clusterSize, 10000);
    QVERIFY(!m_window->clusterSizeCheckBox->isChecked());
    QVERIFY(m_window->showPositiveCheckBox->isChecked());
    QVERIFY(m_window->showNegativeCheckBox->isChecked());

    // The second map's threshold is what the spin box holds already.
    mesh()->surfaceMaps->maps[1]->signMode = 2;
    subMaps()->setCurrentRow(1);
    m_view->clickedSubMap(nullptr);
    QCOMPARE(mesh()->surfaceMaps->maps[1]->lowerThreshold, 4.0f);
    QCOMPARE(mesh()->surfaceMaps->maps[1]->clusterSize, 20);
    QCOMPARE(m_window->clusterSizeSpinBox->value(), 20);
    QVERIFY(m_window->clusterSizeCheckBox->isChecked());
    QVERIFY(!m_window->showPositiveCheckBox->isChecked());
    QVERIFY(m_window->showNegativeCheckBox->isChecked());
    QCOMPARE(thresholdChanges.count(), 0);
    QCOMPARE(clusterChanges.count(), 0);

    // The threshold rule runs after every threshold set.
    m_view->setMapThreshold(9.0f);
    QCOMPARE(mesh()->surfaceMaps->maps[1]->upperThreshold, 11.0f);
}

// With two maps selected (which the view never does) no setting applies.
void TestMeshMaps::twoSelectedMapsTakeNoSetting()
{
    m_view->loadMapFile(m_mapsPath);
    DocSMP *set = mesh()->surfaceMaps;
    set->selectedCount = 2;
    const auto codes = codesOf(mesh());
    m_view->setMapThreshold(13.0f);
    m_view->setMapPosNegValues(0);
    m_view->setMapClusterSize(10000);
    m_view->setMapClusterSizeEnabled(false);
    QCOMPARE(set->maps[0]->lowerThreshold, 4.0f);
    QCOMPARE(set->maps[0]->signMode, 3);
    QCOMPARE(set->maps[0]->clusterSize, 50);
    QCOMPARE(set->maps[0]->clusterCheck, true);
    QVERIFY(codesOf(mesh()) == codes);
}

// A map file without maps replaces the maps before it: the list empties
// and the mesh is drawn in its own colours again.
void TestMeshMaps::fileWithoutMapsEmptiesListAndColours()
{
    const auto own = codesOf(mesh());
    m_view->loadMapFile(m_mapsPath);
    QVERIFY(codesOf(mesh()) != own);
    SmpContent none;
    none.vertexCount = m_brain.vertexCount();
    m_view->loadMapFile(write("none.smp", writeSmp(none)));
    QCOMPARE(subMaps()->count(), 0);
    QVERIFY(mesh()->surfaceMaps->maps.isEmpty());
    QVERIFY(codesOf(mesh()) == own);
    QCOMPARE(positiveMapPixels(m_view->grabFramebuffer()), 0);
    m_view->setMapThreshold(1.0f);
    QVERIFY(codesOf(mesh()) == own);
}

void TestMeshMaps::unreadableFileKeepsEverything_data()
{
    QTest::addColumn<QByteArray>("bytes"); // null: no such file
    SmpContent smp = sampleSurfaceMaps(m_brain);
    smp.version = 5;
    QTest::newRow("version 5") << writeSmp(smp);
    smp.version = 4;
    smp.vertexCount = m_brain.vertexCount() - 1;
    QTest::newRow("another mesh's vertex count") << writeSmp(smp);
    smp.vertexCount = m_brain.vertexCount();
    QTest::newRow("cut in a map's header") << writeSmp(smp).left(60);
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("missing") << QByteArray();
}

// A map file that cannot be read leaves the mesh its maps and selection,
// the list and the colours: a listed map is still chosen by a click, and
// the settings still colour the mesh.
void TestMeshMaps::unreadableFileKeepsEverything()
{
    QFETCH(QByteArray, bytes);
    m_view->loadMapFile(m_mapsPath);
    const auto coloured = codesOf(mesh());
    const DocSMP *set = mesh()->surfaceMaps;
    const QString path =
        bytes.isNull() ? m_dir.filePath("missing.smp") : write("unreadable.smp", bytes);
    m_view->loadMapFile(path);
    QCOMPARE(mesh()->surfaceMaps, set);
    QCOMPARE(set->maps.size(), 3);
    QCOMPARE(set->selectedCount, 1);
    QCOMPARE(set->selectedMaps[0], 0);
    QCOMPARE(itemTexts(subMaps()), (QStringList{"Positive blob", "Negative blob", "Lag map"}));
    QCOMPARE(subMaps()->currentRow(), 0);
    QVERIFY(codesOf(mesh()) == coloured);
    QVERIFY(positiveMapPixels(m_view->grabFramebuffer()) > 300);

    // A click on a listed map shows it, and one back the first again.
    subMaps()->setCurrentRow(1);
    m_view->clickedSubMap(subMaps()->currentItem());
    QCOMPARE(set->selectedMaps[0], 1);
    QVERIFY(codesOf(mesh()) != coloured);
    QCOMPARE(positiveMapPixels(m_view->grabFramebuffer()), 0);
    subMaps()->setCurrentRow(0);
    m_view->clickedSubMap(subMaps()->currentItem());
    QVERIFY(codesOf(mesh()) == coloured);

    // The settings reach the kept map.
    m_view->setMapThreshold(13.0f);
    QCOMPARE(positiveMapPixels(m_view->grabFramebuffer()), 0);
    m_view->setMapThreshold(4.0f);
    QVERIFY(positiveMapPixels(m_view->grabFramebuffer()) > 300);
}

LX_GUI_TEST_MAIN(TestMeshMaps)
#include "tst_meshmaps.moc"
