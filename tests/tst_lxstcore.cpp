/*
 * Tests the core plug-in object LXSTCore, and each slot builds its own core so that no state
 * carries over between tests. The slots check four things. A new core holds no documents, and
 * failed loads leave it that way. qt_metacast maps both plain interface names and interface
 * identifiers to the matching base-class subobject. The static plug-in's instance function shares
 * one object until that object is deleted. The path, suffix and colour-table helpers give fixed
 * results. Each data-driven slot has a _data partner that QTest runs first to fill the rows.
 */
#include "docrawdata.h"
#include "docsrf.h"
#include "docvmr.h"
#include "lxstcore.h"

#include <QPointer>
#include <QTest>
#include <QtPlugin>

// Declared here so the test can call the static plug-in's instance and metadata functions
// directly, without QPluginLoader.
extern const QStaticPlugin qt_static_plugin_LXSTCore();

class TestLXSTCore : public QObject
{
    Q_OBJECT
private slots:
    void emptyCoreHandsOutNothing();
    void failedLoadsChangeNothing();
    void castsFindTheInterfaceParts_data();
    void castsFindTheInterfaceParts();
    void pluginInstanceIsShared();
    void pathSeparators_data();
    void pathSeparators();
    void colourTables();
    void pathTools();
};

// Before any load every count is 0 and every getter gives null.
void TestLXSTCore::emptyCoreHandsOutNothing()
{
    LXSTCore core;
    QCOMPARE(core.numberOfVMRs(), 0);
    QCOMPARE(core.numberOfSRFs(), 0);
    // With no documents loaded, a negative index, the first slot and the next slot are all out of
    // range, so each getter must return null.
    for (int i : {-1, 0, 1}) {
        QVERIFY(!core.getVMR(i));
        QVERIFY(!core.getSRF(i));
    }
    QVERIFY(!core.getRawData());
}

// A file that cannot be read leaves every kind as it was.
void TestLXSTCore::failedLoadsChangeNothing()
{
    LXSTCore core;
    // No file can exist at this path, so each loader fails at opening; one suffix is used per
    // document kind.
    const QString missing = QStringLiteral("/nonexistent/folder/brain");
    QVERIFY(!core.loadVMR(missing + ".vmr"));
    QVERIFY(!core.loadSRF(missing + ".srf"));
    QVERIFY(!core.loadRawData(missing + ".dcm"));
    QCOMPARE(core.numberOfVMRs(), 0);
    QCOMPARE(core.numberOfSRFs(), 0);
    QVERIFY(!core.getRawData());
}

void TestLXSTCore::castsFindTheInterfaceParts_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("part"); // 0 core, 1 VMR, 2 SRF, 3 raw, 4 tools, 5 QObject, -1 none
    QTest::newRow("class name") << QByteArray("LXSTCore") << 0;
    QTest::newRow("plain VMR") << QByteArray("DocVMRInterface") << 1;
    QTest::newRow("plain SRF") << QByteArray("DocSRFInterface") << 2;
    QTest::newRow("plain raw") << QByteArray("DocRawDataInterface") << 3;
    QTest::newRow("plain tools") << QByteArray("GeneralToolsInterface") << 4;
    QTest::newRow("id VMR") << QByteArray(DocVMRInterface_iid) << 1;
    QTest::newRow("id SRF") << QByteArray(DocSRFInterface_iid) << 2;
    QTest::newRow("id raw") << QByteArray(DocRawDataInterface_iid) << 3;
    QTest::newRow("id tools") << QByteArray(GeneralToolsInterface_iid) << 4;
    QTest::newRow("QObject") << QByteArray("QObject") << 5;
    QTest::newRow("unknown") << QByteArray("DocSMPInterface") << -1;
    // Matching is case-sensitive, so the lower-cased class name must give null.
    QTest::newRow("wrong case") << QByteArray("lxstcore") << -1;
}

// Plain names and identifiers reach the same part; other names go to
// QObject's own cast.
void TestLXSTCore::castsFindTheInterfaceParts()
{
    QFETCH(QByteArray, name);
    QFETCH(int, part);
    LXSTCore core;
    // Rows with part -1 hit no case and keep nullptr, so an unknown name must give null.
    void *expected = nullptr;
    switch (part) {
    case 0: expected = &core; break;
    // Under multiple inheritance each static_cast moves the pointer to that base's subobject.
    // Comparing raw void pointers checks that qt_metacast makes the same adjustment.
    case 1: expected = static_cast<DocVMRInterface *>(&core); break;
    case 2: expected = static_cast<DocSRFInterface *>(&core); break;
    case 3: expected = static_cast<DocRawDataInterface *>(&core); break;
    case 4: expected = static_cast<GeneralToolsInterface *>(&core); break;
    case 5: expected = static_cast<QObject *>(&core); break;
    }
    QCOMPARE(core.qt_metacast(name.constData()), expected);
    // A null name must give null rather than be dereferenced.
    QCOMPARE(core.qt_metacast(nullptr), nullptr);
    // qobject_cast to an interface goes through qt_metacast with the interface identifier, which
    // tests the identifier path as callers use it.
    QCOMPARE(qobject_cast<DocSRFInterface *>(&core), static_cast<DocSRFInterface *>(&core));
}

// The plug-in's instance function makes the core once and hands out the same
// object until it is deleted.
void TestLXSTCore::pluginInstanceIsShared()
{
    const QStaticPlugin plugin = qt_static_plugin_LXSTCore();
    // QPointer watches the instance without owning it, so it can be compared after the second call
    // and deleted below.
    QPointer<QObject> first = plugin.instance();
    QVERIFY(first);
    // A second call must return the same object, not build a new one.
    QCOMPARE(plugin.instance(), first.data());
    QVERIFY(qobject_cast<LXSTCore *>(first));
    // The metadata's IID key must equal the identifier macro that loaders match against.
    QCOMPARE(plugin.metaData().value(QLatin1String("IID")).toString(),
             QStringLiteral(LXSTCore_plugin_iid));
    // After this delete, the next instance() call must notice the deletion and build a fresh core.
    delete first;
    QObject *second = plugin.instance();
    QVERIFY(second);
    QCOMPARE(plugin.instance(), second);
    // Deleted so that no core outlives this test.
    delete second;
}

void TestLXSTCore::pathSeparators_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("backslashes") << "C:\\data\\brain.vmr" << "C:/data/brain.vmr";
    // A trailing backslash becomes a trailing slash, and forward slashes already present stay as
    // they are.
    QTest::newRow("mixed") << "a\\b/c\\" << "a/b/c/";
    QTest::newRow("slashes only") << "/data/brain.vmr" << "/data/brain.vmr";
    QTest::newRow("empty") << "" << "";
}

void TestLXSTCore::pathSeparators()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    LXSTCore core;
    // Reached through the interface cast, as code outside the core reaches it.
    GeneralToolsInterface *tools = qobject_cast<GeneralToolsInterface *>(&core);
    QVERIFY(tools);
    // The string is rewritten in place through its reference.
    tools->convertPathSeparators(path);
    QCOMPARE(path, expected);
}

// The surface-map colour table runs red to yellow, then blue to green; new
// meshes copy the default curvature colours.
void TestLXSTCore::colourTables()
{
    LXSTCore core;
    auto entry = [&core](int i) {
        return QList<int>{core.mapColorTable[i][0], core.mapColorTable[i][1],
                          core.mapColorTable[i][2]};
    };
    // Entries 0 to 9 raise green by 20 a step: 75 + 20 * 5 = 175 and 75 + 20 * 9 = 255. Entries 10
    // to 19 raise green the same way while blue falls by 20 a step, from 255 to 75.
    QCOMPARE(entry(0), (QList<int>{255, 75, 0}));
    QCOMPARE(entry(5), (QList<int>{255, 175, 0}));
    QCOMPARE(entry(9), (QList<int>{255, 255, 0}));
    QCOMPARE(entry(10), (QList<int>{0, 75, 255}));
    QCOMPARE(entry(19), (QList<int>{0, 255, 75}));
    // QCOMPARE on floats is fuzzy, so 0.7f and 0.3f need not be exact.
    QCOMPARE(core.defaultConvexColor[0], 1.0f);
    QCOMPARE(core.defaultConvexColor[1], 0.7f);
    QCOMPARE(core.defaultConvexColor[2], 0.3f);
    for (float c : core.defaultConcaveColor)
        QCOMPARE(c, 0.3f);
    QVERIFY(!core.byteOrderFlag);
}

void TestLXSTCore::pathTools()
{
    // A null folder gives the file name alone. A folder with or without a trailing slash gets
    // exactly one separator.
    QCOMPARE(LXSTCore::joinPath(QString(), "a.vmr"), QStringLiteral("a.vmr"));
    QCOMPARE(LXSTCore::joinPath("/data/", "a.vmr"), QStringLiteral("/data/a.vmr"));
    QCOMPARE(LXSTCore::joinPath("/data", "a.vmr"), QStringLiteral("/data/a.vmr"));
    // Only the trailing slash is checked, because the current directory varies from run to run.
    QVERIFY(LXSTCore::currentDirWithSlash().endsWith('/'));
    // The suffix comes back lower-cased. A dot in a folder name does not count, so a file name
    // without a dot gives an empty string.
    QCOMPARE(LXSTCore::fileSuffix("/x/Maps.VMP"), QStringLiteral("vmp"));
    QCOMPARE(LXSTCore::fileSuffix("/my.data/brain"), QString());
}

// QTEST_GUILESS_MAIN uses a QCoreApplication, which is enough because no widget is built here.
QTEST_GUILESS_MAIN(TestLXSTCore)
#include "tst_lxstcore.moc"
