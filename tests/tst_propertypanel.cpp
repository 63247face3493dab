// The property panel: the texts of its rows, and the rows as the strip, the
// views and the document core fill them in a real main window.

#include "guitestmain.h"

#include "coverflowbrowser.h"
#include "dicomwriter.h"
#include "docrawdata.h"
#include "guichecks.h"
#include "lumiviewer.h"
#include "lxpropertybrowser.h"
#include "lxstinterfaces.h"
#include "propertytexts.h"
#include "repaintcoalescer.h"
#include "srfwriter.h"
#include "viewers/rawmridataoglviewer.h"
#include "viewers/volumeoglviewer.h"
#include "vmrwriter.h"

#include <QAction>
#include <QDockWidget>
#include <QFileSystemModel>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

#include <limits>
#include <memory>

namespace {

// A closed tetrahedron with edges 1, 1, 1 and three of sqrt(2).
SrfContent tetrahedron(int meshType)
{
    SrfContent srf;
    srf.meshType = meshType;
    srf.x = {0, 1, 0, 0};
    srf.y = {0, 0, 1, 0};
    srf.z = {0, 0, 0, 1};
    srf.triangles = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    srf.rings = ringsFromTriangles(4, srf.triangles);
    return srf;
}

// A small volume of 4 x 6 x 8 voxels with offsets 10, 20, 30; its cross
// starts at (2, 3, 4).
VmrContent smallVolume(int version, bool talairachFlag, int referenceSpace, float voxelSize)
{
    VmrContent vmr;
    vmr.version = version;
    vmr.dimX = 4;
    vmr.dimY = 6;
    vmr.dimZ = 8;
    vmr.voxels = QByteArray(4 * 6 * 8, char(90));
    vmr.offsetX = 10;
    vmr.offsetY = 20;
    vmr.offsetZ = 30;
    vmr.referenceSpace = quint8(referenceSpace);
    vmr.talairachSpace = talairachFlag ? 1 : 0;
    for (float &s : vmr.voxelSize)
        s = voxelSize;
    return vmr;
}

// A 3 x 5 slice whose header carries a Latin-1 patient name and an
// institution name with control characters in it.
DicomContent headerSlice(bool bigEndian, bool explicitVR, bool preamble)
{
    DicomContent d = dicomSlice(3, 5, QVector<qint16>(15, 200), bigEndian, explicitVR, preamble, 7);
    for (DicomElement &e : d.elements) {
        if (e.group == 0x0010 && e.element == 0x0010)
            e = dicomText(0x0010, 0x0010, "PN", "M\xfcller^J\xf6rg");
        if (e.group == 0x0008 && e.element == 0x0080)
            e = dicomText(0x0008, 0x0080, "LO", "Lab\tOne\x85");
    }
    return d;
}

// Counts the paints of a widget and notes what a row of the tree held at
// each, and after how many moves.
class PaintLog : public QObject
{
public:
    PaintLog(QWidget *widget, QTreeWidgetItem *row) : m_row(row)
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            lastShown = m_row->text(1);
            movesAtLastPaint = moves;
        }
        return false;
    }
    int paints = 0;
    int moves = 0;
    int movesAtLastPaint = -1;
    QString lastShown;

private:
    QTreeWidgetItem *m_row;
};

} // namespace

class TestPropertyPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void labels_data();
    void labels();
    void sizeRows_data();
    void sizeRows();
    void indexMinusOneAndUnknownDimensionsClear();
    void crossCoordinates_data();
    void crossCoordinates();
    void volumeRowsFollowTheVolumeAndItsCross();
    void fastCrossMovesRepaintTheTreeCoalesced();
    void meshType_data();
    void meshType();
    void meshHeader();
    void dicomFieldText_data();
    void dicomFieldText();
    void dicomHeader_data();
    void dicomHeader();
    void fontSize();
    void browsingFillsTheRows_data();
    void browsingFillsTheRows();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    std::unique_ptr<LumiViewer> openWindow();

    QTemporaryDir m_dir;
};

void TestPropertyPanel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("start")));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("browse")));
}

std::unique_ptr<LumiViewer> TestPropertyPanel::openWindow()
{
    QDir::setCurrent(path(QStringLiteral("start")));
    auto w = std::make_unique<LumiViewer>();
    w->storeFolder = path(QStringLiteral("store"));
    return w;
}

void TestPropertyPanel::labels_data()
{
    // Each browser's groups in order, each followed by its rows (indented).
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("tree");
    QTest::newRow("pictures") << 1
                              << QStringList{"File Properties",  "  Name",   "  Folder", "  Size",
                                             "Image Properties", "  Width:", "  Height:"};
    QTest::newRow("suite files") << 3
                                 << QStringList{"File Properties",
                                                "  Name",
                                                "  Folder",
                                                "  Size",
                                                "VMR Info / Talairach Coords",
                                                "  Dims X/Y/Z",
                                                "  X",
                                                "  Y",
                                                "  Z",
                                                "SRF Header",
                                                "  Type",
                                                "  No. of vertices",
                                                "  Mean no. of neighbors",
                                                "  No. of triangles",
                                                "  No. of edges",
                                                "  Mean edge length"};
    QTest::newRow("raw MRI") << 2
                             << QStringList{"File Properties",
                                            "  Name",
                                            "  Folder",
                                            "  Size",
                                            "DICOM Header",
                                            "  No. of rows",
                                            "  No. of columns",
                                            "  Pixel spacing",
                                            "  Slice thickness",
                                            "  Spacing bw slices",
                                            "  Bits allocated",
                                            "  Repetition time",
                                            "  Series number",
                                            "  Acquisition number",
                                            "  Instance number",
                                            "  Patient position",
                                            "  Image position patient",
                                            "  Image orientation patient",
                                            "  Image type",
                                            "  Modality",
                                            "  Manufacturer",
                                            "  Manufacturers model name",
                                            "  Magnetic field strength",
                                            "  Institution name",
                                            "  Study description",
                                            "  Series description",
                                            "  Patients name",
                                            "  Byte order"};
}

// The browser of each mode shows its groups and rows with these labels, in
// this order.
void TestPropertyPanel::labels()
{
    QFETCH(int, mode);
    QFETCH(QStringList, tree);
    auto w = openWindow();
    const LxTreePropertyBrowser *browsers[3] = {w->picturePropertyBrowser, w->dicomPropertyBrowser,
                                                w->lxPropertyBrowser};
    const QTreeWidget *shown = browsers[mode - 1]->treeWidget();
    QStringList labels;
    for (int g = 0; g < shown->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = shown->topLevelItem(g);
        labels << group->text(0);
        for (int r = 0; r < group->childCount(); ++r)
            labels << QStringLiteral("  ") + group->child(r)->text(0);
    }
    QCOMPARE(labels, tree);
}

void TestPropertyPanel::sizeRows_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << qint64(0) << "0 bytes";
    QTest::newRow("1024") << qint64(1024) << "1024 bytes";
    QTest::newRow("1025") << qint64(1025) << "1.00 KB";
    QTest::newRow("1048576") << qint64(1048576) << "1024.00 KB";
    QTest::newRow("1048577") << qint64(1048577) << "1.00 MB";
    QTest::newRow("5 GB") << qint64(5) * 1024 * 1024 * 1024 << "5120.00 MB";
    QTest::newRow("file gone") << qint64(-1) << "0 bytes";
}

// Each file slot shows a file's name, folder and size, the size in bytes up
// to 1024, in KB up to 1024 KB and in MB above, in 64 bits and with a point
// whatever the locale; a file that is gone shows 0 bytes.
void TestPropertyPanel::sizeRows()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    const QString file = path(QStringLiteral("sized.bin"));
    QFile::remove(file);
    if (bytes >= 0) {
        // Sparse, so the 5 GB file takes no room.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(bytes));
    }
    const QLocale oldLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto w = openWindow();
    w->updateImageFileProperties(0, file, 10, 20, 1);
    w->updateLXFileProperties(0, file);
    w->updateRawMRIFileProperties(0, file);
    QLocale::setDefault(oldLocale);
    QFile::remove(file);

    const QList<LxProperty *> rows[3] = {
        {w->imageNameProperty, w->imageFolderProperty, w->imageSizeProperty},
        {w->lxNameProperty, w->lxFolderProperty, w->lxSizeProperty},
        {w->dicomNameProperty, w->dicomFolderProperty, w->dicomSizeProperty}};
    for (const QList<LxProperty *> &fileRows : rows)
        QCOMPARE(valuesOf(fileRows), (QStringList{"sized.bin", m_dir.path(), text}));
    QCOMPARE(valuesOf({w->imageWidthProperty, w->imageHeightProperty}), (QStringList{"10", "20"}));
}

// Index -1 (the folder scan) clears the picture's five rows; a width or
// height of -1 (not known before the picture is loaded) shows empty.
void TestPropertyPanel::indexMinusOneAndUnknownDimensionsClear()
{
    auto w = openWindow();
    const QList<LxProperty *> rows = {w->imageNameProperty, w->imageFolderProperty,
                                      w->imageSizeProperty, w->imageWidthProperty,
                                      w->imageHeightProperty};
    w->updateImageFileProperties(2, QStringLiteral("/gone/a.png"), 640, 480, 0);
    QCOMPARE(valuesOf(rows), (QStringList{"a.png", "/gone", "0 bytes", "640", "480"}));
    w->updateImageFileProperties(-1, QString(), 0, 0, 1);
    QCOMPARE(valuesOf(rows), QStringList(5, QString()));

    w->updateImageFileProperties(3, QStringLiteral("/gone/b.png"), -1, -1, 0);
    QCOMPARE(valuesOf(rows), (QStringList{"b.png", "/gone", "0 bytes", "", ""}));
    w->updateImageDimsProperties(0, -1);
    QCOMPARE(valuesOf({w->imageWidthProperty, w->imageHeightProperty}), (QStringList{"0", ""}));

    // The scan's -1 touches the picture rows only.
    w->updateLXFileProperties(0, QStringLiteral("/gone/brain.vmr"));
    w->updateImageFileProperties(-1, QString(), 0, 0, 1);
    QCOMPARE(valueOf(w->lxNameProperty), QStringLiteral("brain.vmr"));
}

void TestPropertyPanel::crossCoordinates_data()
{
    QTest::addColumn<QList<int>>("cross");   // cx, cy, cz
    QTest::addColumn<QList<int>>("offsets"); // x, y, z
    QTest::addColumn<QList<float>>("sizes");
    QTest::addColumn<int>("referenceSpace");
    QTest::addColumn<QStringList>("rows"); // "X", "Y", "Z"
    const QList<float> one{1, 1, 1};
    QTest::newRow("origin") << QList<int>{128, 128, 128} << QList<int>{0, 0, 0} << one << 3
                            << QStringList{"0", "0", "0"};
    // X from z, Y from x, Z from y.
    QTest::newRow("axis order and offsets") << QList<int>{10, 20, 30} << QList<int>{1, 2, 3} << one
                                            << 3 << QStringList{"95", "117", "106"};
    QTest::newRow("voxel size 2") << QList<int>{10, 20, 30} << QList<int>{1, 2, 3}
                                  << QList<float>{2, 2, 2} << 3 << QStringList{"62", "106", "84"};
    QTest::newRow("voxel size -1 counts as 1")
        << QList<int>{10, 20, 30} << QList<int>{1, 2, 3} << QList<float>{-1, -1, -1} << 3
        << QStringList{"95", "117", "106"};
    // 128 - 261 * 0.5 = -2.5, 128 - 251 * 0.5 = 2.5, 128 - 257 * 0.5 = -0.5:
    // halves go upward.
    QTest::newRow("halves upward")
        << QList<int>{251, 199, 261} << QList<int>{0, 58, 0} << QList<float>{0.5f, 0.5f, 0.5f} << 3
        << QStringList{"-2", "3", "0"};
    QTest::newRow("past the origin") << QList<int>{200, 0, 300} << QList<int>{-10, 0, 0} << one << 3
                                     << QStringList{"-172", "-62", "128"};
    // A damaged voxel size far out of an integer's range.
    QTest::newRow("huge voxel size")
        << QList<int>{1, 1, 1} << QList<int>{0, 0, 0} << QList<float>{1, 1, 1e30f} << 3
        << QStringList{"-1e+30", "127", "127"};
    // Sizes no file should carry: the rows stay empty rather than read nan
    // or inf.
    QTest::newRow("voxel size nan") << QList<int>{1, 1, 1} << QList<int>{0, 0, 0}
                                    << QList<float>{1, 1, std::numeric_limits<float>::quiet_NaN()}
                                    << 3 << QStringList{"", "127", "127"};
    QTest::newRow("voxel size inf") << QList<int>{1, 1, 1} << QList<int>{0, 0, 0}
                                    << QList<float>{std::numeric_limits<float>::infinity(), 1, 1}
                                    << 3 << QStringList{"127", "", "127"};
    QTest::newRow("voxel space, same axis order")
        << QList<int>{10, 20, 30} << QList<int>{1, 2, 3} << QList<float>{2, 2, 2} << 2
        << QStringList{"30", "10", "20"};
    QTest::newRow("voxel space ignores a negative size")
        << QList<int>{0, 1, 2} << QList<int>{5, 5, 5} << QList<float>{-1, -1, -1} << 0
        << QStringList{"2", "0", "1"};
}

// In Talairach space (reference space 3) the rows show 128 minus voxel plus
// offset times voxel size, rounded with halves upward, for the z, x and y
// axes; otherwise the plain voxel indices in the same axis order.
void TestPropertyPanel::crossCoordinates()
{
    QFETCH(QList<int>, cross);
    QFETCH(QList<int>, offsets);
    QFETCH(QList<float>, sizes);
    QFETCH(int, referenceSpace);
    QFETCH(QStringList, rows);
    const CrossCoordinateTexts t =
        crossCoordinateTexts(cross[0], cross[1], cross[2], offsets[0], offsets[1], offsets[2],
                             sizes[0], sizes[1], sizes[2], referenceSpace);
    QCOMPARE((QStringList{t.x, t.y, t.z}), rows);
}

// A loaded volume shows its dimensions (z, x, y) and the cross in the
// rows; the rows are labelled "TAL" exactly when they show Talairach
// values, also for version-4 files whose Talairach flag and reference space
// disagree; every cross move updates them.
void TestPropertyPanel::volumeRowsFollowTheVolumeAndItsCross()
{
    struct Case
    {
        const char *name;
        VmrContent vmr;
        QStringList labels;
        QStringList rows;
    };
    const QStringList tal{"TAL X", "TAL Y", "TAL Z"};
    const QStringList plain{"X", "Y", "Z"};
    // Cross (2, 3, 4), offsets (10, 20, 30).
    const Case cases[] = {
        {"v3 Talairach", smallVolume(3, true, 0, 1.0f), tal, {"94", "116", "105"}},
        {"v3 plain", smallVolume(3, false, 0, 1.0f), plain, {"4", "2", "3"}},
        {"v4 flag without Talairach space", smallVolume(4, true, 2, 1.0f), plain, {"4", "2", "3"}},
        {"v4 Talairach space without flag",
         smallVolume(4, false, 3, 2.0f),
         tal,
         {"60", "104", "82"}},
    };
    auto w = openWindow();
    VolumeOGLViewer *view = w->volumeViewer;
    const QList<LxProperty *> rows = {w->vmrXProperty, w->vmrYProperty, w->vmrZProperty};
    for (const Case &c : cases) {
        const QString file = path(QStringLiteral("case.vmr"));
        QVERIFY(writeFileBytes(file, writeVmr(c.vmr)));
        view->newVolumeItemForInspection(0, file);
        QCOMPARE(view->crossX, 2);
        QCOMPARE(valueOf(w->vmrDimsProperty), QStringLiteral("8 / 4 / 6"));
        QStringList labels;
        for (const LxProperty *row : rows)
            labels << row->propertyName();
        QVERIFY2(labels == c.labels, c.name);
        QVERIFY2(valuesOf(rows) == c.rows, c.name);
        QVERIFY(w->lxPropertyBrowser->isExpanded(w->vmrGroupItem));
        QVERIFY(!w->lxPropertyBrowser->isExpanded(w->srfGroupItem));
    }
    // The last volume: Talairach, voxel size 2. Left moves the cross one
    // voxel along z, Shift+Down along x.
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(valuesOf(rows), (QStringList{"58", "104", "82"}));
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(valuesOf(rows), (QStringList{"58", "102", "82"}));
    // The tree shows what the rows hold.
    QTreeWidgetItem *vmrGroup = w->lxPropertyBrowser->treeWidget()->topLevelItem(1);
    QCOMPARE(vmrGroup->child(1)->text(0), QStringLiteral("TAL X"));
    QCOMPARE(vmrGroup->child(1)->text(1), QStringLiteral("58"));
}

// A cross that moves fast has the rows take every text at once, while the
// tree on show repaints at most once an interval and once more when the
// interval ends, showing the last texts; a single move after a quiet spell
// shows without waiting for an interval. The interval is made long here,
// and pending repaints are carried out after each move, so that what is
// painted does not depend on how fast the machine runs.
void TestPropertyPanel::fastCrossMovesRepaintTheTreeCoalesced()
{
    const QString file = path(QStringLiteral("moves.vmr"));
    QVERIFY(writeFileBytes(file, writeVmr(smallVolume(3, false, 0, 1.0f))));
    auto w = openWindow();
    w->resize(1200, 750);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(QMetaObject::invokeMethod(w.get(), "newMeshOrVolumeForInspection", Q_ARG(int, 0),
                                      Q_ARG(QString, file)));
    QVERIFY(w->lxPropertyBrowser->isVisible());
    QVERIFY(w->lxPropertyBrowser->isExpanded(w->vmrGroupItem));
    VolumeOGLViewer *view = w->volumeViewer;
    RepaintCoalescer *coalescer = w->crossRowsRepaint;
    QCOMPARE(coalescer->interval(), 100);
    coalescer->setInterval(3600 * 1000);
    coalescer->flush();
    // Row X shows the cross's z (plain voxel rows: z, x, y).
    QTreeWidgetItem *rowX = w->lxPropertyBrowser->treeWidget()->topLevelItem(1)->child(1);
    PaintLog log(w->lxPropertyBrowser->treeWidget()->viewport(), rowX);
    // What the window system asks for once the event loop runs: every
    // widget marked for repainting paints now.
    auto paintPending = [&w] {
        QCoreApplication::sendPostedEvents();
        QEvent request(QEvent::UpdateRequest);
        QApplication::sendEvent(w.get(), &request);
    };
    auto move = [&](Qt::Key key) {
        ++log.moves;
        QTest::keyClick(view, key);
        paintPending();
    };
    paintPending();

    // Quiet: one move is not held back, and painted.
    QVERIFY(!coalescer->holding());
    const int paintsBefore = log.paints;
    move(Qt::Key_Left);
    QCOMPARE(valueOf(w->vmrXProperty), QStringLiteral("5"));
    QVERIFY(!coalescer->holding());
    QVERIFY(log.paints > paintsBefore);
    QCOMPARE(log.lastShown, QStringLiteral("5"));
    QCOMPARE(log.movesAtLastPaint, 1);

    // A burst as a held key makes, within the interval the move opened:
    // back and forth between 4 and 5, then on to 6. Every move sets the
    // rows; the tree waits.
    const int paintsAfterFirst = log.paints;
    for (int i = 0; i < 40; ++i) {
        move(i % 2 ? Qt::Key_Left : Qt::Key_Right);
        QCOMPARE(valueOf(w->vmrXProperty), QString::number(i % 2 ? 5 : 4));
        QCOMPARE(rowX->text(1), valueOf(w->vmrXProperty));
        QVERIFY(coalescer->holding());
    }
    move(Qt::Key_Left);
    QCOMPARE(valueOf(w->vmrXProperty), QStringLiteral("6"));
    QCOMPARE(log.paints, paintsAfterFirst);
    QCOMPARE(log.lastShown, QStringLiteral("5"));

    // The interval ends (now, at its new length): the last texts show.
    coalescer->setInterval(0);
    QTRY_VERIFY_WITH_TIMEOUT(!coalescer->holding(), 10000);
    paintPending();
    QVERIFY(log.paints > paintsAfterFirst);
    QCOMPARE(log.movesAtLastPaint, log.moves);
    QCOMPARE(log.lastShown, QStringLiteral("6"));
}

void TestPropertyPanel::meshType_data()
{
    QTest::addColumn<int>("meshType");
    QTest::addColumn<int>("triangles");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << 1000 << "Reconstructed";
    QTest::newRow("0, 81920 triangles") << 0 << 81920 << "Sphere";
    QTest::newRow("1, 81920 triangles")
        << 1 << 81920 << "Reconstructed with extended set of neighbors";
    QTest::newRow("2") << 2 << 1000 << "Sphere";
    QTest::newRow("2, 5120 triangles") << 2 << 5120 << "Sphere";
    QTest::newRow("other, 5120") << 7 << 5120 << "Sphere";
    QTest::newRow("other, 20480") << -1 << 20480 << "Sphere";
    QTest::newRow("other, 327680") << 3 << 327680 << "Sphere";
    QTest::newRow("other, 81921") << 3 << 81921 << "";
}

// The mesh type rules in order, a later match replacing an earlier one:
// type 0, a sphere's triangle count, type 1, type 2.
void TestPropertyPanel::meshType()
{
    QFETCH(int, meshType);
    QFETCH(int, triangles);
    QFETCH(QString, text);
    QCOMPARE(meshTypeText(meshType, triangles), text);
}

// A loaded mesh fills the "SRF Header" rows and opens that group, closing
// the volume's; a mean over no vertices or no edges stays empty (never nan);
// without a mesh on show the rows are emptied and the groups still switch.
void TestPropertyPanel::meshHeader()
{
    auto w = openWindow();
    const QString file = path(QStringLiteral("tetra.srf"));
    QVERIFY(writeFileBytes(file, writeSrf(tetrahedron(1))));
    w->updateHeaderOfLoadedVMR();
    QVERIFY(w->lxPropertyBrowser->isExpanded(w->vmrGroupItem));
    QVERIFY(QMetaObject::invokeMethod(w.get(), "newMeshOrVolumeForInspection", Q_ARG(int, 0),
                                      Q_ARG(QString, file)));

    const QList<LxProperty *> rows = {w->srfTypeProperty,          w->srfVerticesProperty,
                                      w->srfMeanNeighborsProperty, w->srfTrianglesProperty,
                                      w->srfEdgesProperty,         w->srfMeanEdgeLengthProperty};
    const QStringList filled = {"Reconstructed with extended set of neighbors",
                                "4",
                                "3",
                                "4",
                                "6",
                                "1.20711"}; // (3 + 3 sqrt 2) / 6
    QCOMPARE(valuesOf(rows), filled);
    QVERIFY(!w->lxPropertyBrowser->isExpanded(w->vmrGroupItem));
    QVERIFY(w->lxPropertyBrowser->isExpanded(w->srfGroupItem));

    // Three vertices without neighbours, and a mesh of no vertices at all
    // (a negative mesh type).
    SrfContent loose;
    loose.meshType = 0;
    loose.x = {0, 1, 0};
    loose.y = {0, 0, 1};
    loose.z = {0, 0, 0};
    loose.rings = ringsFromTriangles(3, {});
    SrfContent none;
    none.meshType = -1;
    const std::pair<SrfContent, QStringList> counts[] = {
        {loose, {"Reconstructed", "3", "0", "0", "0", ""}},
        {none, {"", "0", "", "0", "0", ""}},
    };
    for (const auto &[srf, texts] : counts) {
        QVERIFY(writeFileBytes(file, writeSrf(srf)));
        QVERIFY(QMetaObject::invokeMethod(w.get(), "newMeshOrVolumeForInspection", Q_ARG(int, 0),
                                          Q_ARG(QString, file)));
        QCOMPARE(valuesOf(rows), texts);
    }
    QVERIFY(writeFileBytes(file, writeSrf(tetrahedron(1))));
    QVERIFY(QMetaObject::invokeMethod(w.get(), "newMeshOrVolumeForInspection", Q_ARG(int, 0),
                                      Q_ARG(QString, file)));
    QCOMPARE(valuesOf(rows), filled);

    QObject *core = w->coreObject;
    w->coreObject = nullptr;
    w->updateHeaderOfLoadedVMR();
    QVERIFY(w->lxPropertyBrowser->isExpanded(w->vmrGroupItem));
    w->updateHeaderOfLoadedSRF();
    QCOMPARE(valuesOf(rows), QStringList(6, QString()));
    QVERIFY(w->lxPropertyBrowser->isExpanded(w->srfGroupItem));
    QVERIFY(!w->lxPropertyBrowser->isExpanded(w->vmrGroupItem));
    w->coreObject = core;
}

void TestPropertyPanel::dicomFieldText_data()
{
    QTest::addColumn<QByteArray>("field"); // the whole array, NUL included
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII with padding") << QByteArray("HFS \0", 5) << "HFS ";
    QTest::newRow("Latin-1") << QByteArray("M\xfcller\0", 7) << QString::fromUtf8("Müller");
    QTest::newRow("controls dropped") << QByteArray("a\tb\r\nc\x7f"
                                                    "d\x85\x9f"
                                                    "e\0",
                                                    12)
                                      << "abcde";
    QTest::newRow("stops at the first NUL") << QByteArray("AB\0CD\0", 6) << "AB";
    QTest::newRow("no NUL within the field") << QByteArray("ABCD", 4) << "ABCD";
    QTest::newRow("empty") << QByteArray("\0", 1) << "";
}

// A header text is the field's bytes up to its NUL, read as Latin-1, with
// control characters left out; a field without a NUL ends at its size.
void TestPropertyPanel::dicomFieldText()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, text);
    // A copy with no NUL after it, so that reading past the field shows.
    std::unique_ptr<char[]> bytes(new char[field.size() + 4]);
    memcpy(bytes.get(), field.constData(), field.size());
    memset(bytes.get() + field.size(), 'Z', 4);
    QCOMPARE(::dicomFieldText(bytes.get(), int(field.size())), text);
}

void TestPropertyPanel::dicomHeader_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<bool>("explicitVR");
    QTest::addColumn<bool>("preamble");
    QTest::addColumn<QString>("byteOrder");
    QTest::newRow("little-endian, implicit, with preamble")
        << false << false << true << "Little Endian";
    QTest::newRow("big-endian, explicit, bare") << true << true << false << "Big Endian";
}

// The 23 header rows of a loaded slice, in row order, as the file stored
// them (Latin-1, padding kept, controls left out), numbers that are not
// finite left empty; without a document they are all emptied and the file
// rows keep their values.
void TestPropertyPanel::dicomHeader()
{
    QFETCH(bool, bigEndian);
    QFETCH(bool, explicitVR);
    QFETCH(bool, preamble);
    QFETCH(QString, byteOrder);
    auto w = openWindow();
    const QString file = path(QStringLiteral("slice.dcm"));
    QVERIFY(writeFileBytes(file, writeDicom(headerSlice(bigEndian, explicitVR, preamble))));
    w->updateRawMRIFileProperties(0, file);
    w->rawMRIViewer->newRawMRIFileForInspection(0, file);

    const QStringList expected = {
        "3",
        "5",
        "0.9375\\0.9375",
        "1.2",
        "1.5",
        "16",
        "2300",
        "4",
        "1",
        "7",
        "HFS ",
        "-120\\-130\\10.5",
        "1\\0\\0\\0\\1\\0 ",
        "ORIGINAL\\PRIMARY\\M\\ND ",
        "MR",
        "Lumivox Phantoms",
        "Synthetic 3T",
        "3 ",
        "LabOne",
        "Brain^Anatomy ",
        "t1_mprage_sag ",
        QString::fromUtf8("Müller^Jörg "),
        byteOrder,
    };
    QCOMPARE(valuesOf(w->dicomHeaderProperties), expected);

    DicomContent unbounded = headerSlice(bigEndian, explicitVR, preamble);
    for (DicomElement &e : unbounded.elements) {
        if (e.group == 0x0028 && e.element == 0x0030) e = dicomText(0x0028, 0x0030, "DS", "nan\\1");
        if (e.group == 0x0018 && e.element == 0x0050) e = dicomText(0x0018, 0x0050, "DS", "inf");
        if (e.group == 0x0018 && e.element == 0x0088) e = dicomText(0x0018, 0x0088, "DS", "-1e99");
    }
    QVERIFY(writeFileBytes(file, writeDicom(unbounded)));
    w->rawMRIViewer->newRawMRIFileForInspection(0, file);
    QCOMPARE(valuesOf(w->dicomHeaderProperties).mid(2, 3), QStringList(3, QString()));

    QObject *core = w->coreObject;
    w->coreObject = nullptr;
    w->updateHeaderOfLoadedDICOM();
    w->coreObject = core;
    QCOMPARE(valuesOf(w->dicomHeaderProperties), QStringList(23, QString()));
    QCOMPARE(valueOf(w->dicomNameProperty), QStringLiteral("slice.dcm"));
}

// The font size goes to the four side lists as their whole style sheet
// (the sub-map list's background goes with it); the property browsers keep
// theirs.
void TestPropertyPanel::fontSize()
{
    auto w = openWindow();
    const QString lxSheet = w->lxPropertyBrowser->styleSheet();
    QWidget *lists[4] = {w->favoritesList, w->directoryTree, w->mapsList, w->subMapsList};
    for (float size : {8.25f, 11.0f}) {
        w->setPropertyFontSize(size);
        const QString sheet = size == 11.0f ? QStringLiteral("font-size: 11pt;")
                                            : QStringLiteral("font-size: 8.25pt;");
        for (QWidget *list : lists)
            QCOMPARE(list->styleSheet(), sheet);
    }
    QCOMPARE(w->lxPropertyBrowser->styleSheet(), lxSheet);
}

void TestPropertyPanel::browsingFillsTheRows_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("pictures") << 1;
    QTest::newRow("raw MRI") << 2;
    QTest::newRow("suite files") << 3;
}

// Browsing a folder in each mode: the dock shows the mode's browser, the
// scan fills the file rows of the first file, a step of the strip those of
// the next, and the view that loads it fills its header rows.
void TestPropertyPanel::browsingFillsTheRows()
{
    QFETCH(int, mode);
    const QDir folder(path(QStringLiteral("browse")));
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::red);
    QVERIFY(small.save(folder.filePath(QStringLiteral("a.png"))));
    QVERIFY(small.scaled(64, 48).save(folder.filePath(QStringLiteral("b.png"))));
    for (int i = 1; i <= 2; ++i)
        QVERIFY(writeFileBytes(folder.filePath(QStringLiteral("s%1.dcm").arg(i)),
                               writeDicom(headerSlice(false, false, true))));
    QVERIFY(writeFileBytes(folder.filePath(QStringLiteral("brain.vmr")),
                           writeVmr(smallVolume(4, true, 3, 1.0f))));
    QVERIFY(writeFileBytes(folder.filePath(QStringLiteral("mesh.srf")), writeSrf(tetrahedron(0))));

    auto w = openWindow();
    QAction *actions[3] = {w->imagesAction, w->mriDataAction, w->lxDataAction};
    actions[mode - 1]->trigger();
    const QModelIndex index = w->fileSystemModel->index(folder.path());
    QVERIFY(index.isValid());
    QVERIFY(QMetaObject::invokeMethod(w.get(), "clickedFolder", Q_ARG(QModelIndex, index)));

    LxTreePropertyBrowser *browsers[3] = {w->picturePropertyBrowser, w->dicomPropertyBrowser,
                                          w->lxPropertyBrowser};
    QCOMPARE(w->propertiesDock->widget(), browsers[mode - 1]);
    const QList<LxProperty *> fileRows[3] = {
        {w->imageNameProperty, w->imageFolderProperty, w->imageSizeProperty},
        {w->dicomNameProperty, w->dicomFolderProperty, w->dicomSizeProperty},
        {w->lxNameProperty, w->lxFolderProperty, w->lxSizeProperty}};
    const char *const names[3][2] = {
        {"a.png", "b.png"}, {"s1.dcm", "s2.dcm"}, {"brain.vmr", "mesh.srf"}};
    const auto expectFile = [&](const char *name) {
        const QString file = folder.filePath(QLatin1String(name));
        const qint64 bytes = QFileInfo(file).size();
        QVERIFY(bytes > 0 && bytes <= 1024);
        QCOMPARE(valuesOf(fileRows[mode - 1]),
                 (QStringList{QLatin1String(name), folder.path(),
                              QStringLiteral("%1 bytes").arg(bytes)}));
    };
    expectFile(names[mode - 1][0]);
    if (mode == 1)
        QCOMPARE(valuesOf({w->imageWidthProperty, w->imageHeightProperty}),
                 (QStringList{"40", "30"}));
    if (mode == 3) QCOMPARE(valueOf(w->vmrDimsProperty), QStringLiteral("8 / 4 / 6"));

    QTest::keyClick(w->coverFlowBrowser, Qt::Key_Right);
    expectFile(names[mode - 1][1]);
    if (mode == 1)
        QCOMPARE(valuesOf({w->imageWidthProperty, w->imageHeightProperty}),
                 (QStringList{"64", "48"}));
    if (mode == 3) {
        QCOMPARE(valueOf(w->srfTypeProperty), QStringLiteral("Reconstructed"));
        QVERIFY(w->lxPropertyBrowser->isExpanded(w->srfGroupItem));
    }

    // A drag back to the first cover: the rows follow the step before the
    // button is let go.
    CoverFlowBrowser *strip = w->coverFlowBrowser;
    const QPoint from(300, 100);
    const QPoint to = from - QPoint(strip->dragStep + 1, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, strip->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &press);
    QMouseEvent move(QEvent::MouseMove, to, strip->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(strip, &move);
    QCOMPARE(strip->currentCoverIndex, 0);
    expectFile(names[mode - 1][0]);
}

LX_GUI_TEST_MAIN(TestPropertyPanel)
#include "tst_propertypanel.moc"
