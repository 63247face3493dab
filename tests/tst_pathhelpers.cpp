/*
 * Tests the string helpers for paths and the wait cursor. The helpers cover joining, dropping or
 * reading a suffix, turning backslashes into slashes, and taking the folder or the file name.
 * helpers_data builds a table of rows; each row holds a helper's key, one or two inputs and the
 * expected text. helpers picks the helper by that key and compares its result. The two other tests
 * check a null string through the slash conversion and the nesting of wait cursors.
 */
#include "guitestmain.h"
#include "pathhelpers.h"

#include <QGuiApplication>

class TestPathHelpers : public QObject
{
    Q_OBJECT
private slots:
    // Column b is read only by the "join" rows; the other rows leave it empty.
    void helpers_data();
    void helpers();
    void forwardSlashesLeaveNullAlone();
    void waitCursorNests();
};

void TestPathHelpers::helpers_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected");

    QTest::newRow("join empty folder") << "join" << "" << "a.vmr" << "a.vmr";
    QTest::newRow("join folder with slash") << "join" << "C:/data/" << "a.vmr" << "C:/data/a.vmr";
    QTest::newRow("join folder") << "join" << "C:/data" << "a.vmr" << "C:/data/a.vmr";
    QTest::newRow("join drive") << "join" << "C:" << "a" << "C:/a";
    // A trailing backslash is not taken as a separator, so a slash is still appended: "C:\data\"
    // plus "a" gives "C:\data\/a".
    QTest::newRow("join backslash folder") << "join" << "C:\\data\\" << "a" << "C:\\data\\/a";
    QTest::newRow("join name with slash") << "join" << "/data" << "/a" << "/data//a";

    // The cut falls at the last dot anywhere in the path, even inside a folder name:
    // "C:/my.data/brain" gives "C:/my".
    QTest::newRow("nosuffix dot in folder") << "nosuffix" << "C:/my.data/brain" << "" << "C:/my";
    QTest::newRow("nosuffix no dot") << "nosuffix" << "brain" << "" << "brain";
    QTest::newRow("nosuffix trailing dot") << "nosuffix" << "brain." << "" << "brain";
    QTest::newRow("nosuffix only suffix") << "nosuffix" << ".srf" << "" << "";
    QTest::newRow("nosuffix mesh") << "nosuffix" << "/d/brain.srf" << "" << "/d/brain";

    QTest::newRow("suffix capitals") << "suffix" << "C:/x/Brain.SRF" << "" << "srf";
    QTest::newRow("suffix double") << "suffix" << "a.tar.gz" << "" << "gz";
    QTest::newRow("suffix dot in folder") << "suffix" << "C:/my.data/brain" << "" << "";
    QTest::newRow("suffix hidden") << "suffix" << ".hidden" << "" << "hidden";

    QTest::newRow("slashes") << "slashes" << "C:\\a\\b" << "" << "C:/a/b";
    QTest::newRow("slashes empty") << "slashes" << "" << "" << "";

    QTest::newRow("folder bare") << "folder" << "brain.vmr" << "" << "";
    // A root keeps its slash ("C:/", "/"), while a deeper folder loses the separator ("C:/data").
    QTest::newRow("folder root") << "folder" << "C:/brain.vmr" << "" << "C:/";
    QTest::newRow("folder deep") << "folder" << "C:/data/brain.vmr" << "" << "C:/data";
    QTest::newRow("folder trailing") << "folder" << "C:/data/" << "" << "C:/data";
    QTest::newRow("folder backslashes") << "folder" << "C:\\data\\b.vmr" << "" << "";
    QTest::newRow("folder unix root") << "folder" << "/brain.vmr" << "" << "/";

    QTest::newRow("name bare") << "name" << "brain.vmr" << "" << "brain.vmr";
    QTest::newRow("name deep") << "name" << "C:/data/brain.vmr" << "" << "brain.vmr";
    QTest::newRow("name trailing") << "name" << "C:/data/" << "" << "";
    QTest::newRow("name backslashes") << "name" << "C:\\d\\b.vmr" << "" << "C:\\d\\b.vmr";
}

// The path helpers know only the slash; the table pins every case that
// tells the helpers apart.
void TestPathHelpers::helpers()
{
    QFETCH(QString, function);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    QString result;
    if (function == "join")
        result = joinPath(a, b);
    else if (function == "nosuffix")
        result = pathWithoutSuffix(a);
    else if (function == "suffix")
        result = lowerCaseSuffix(a);
    else if (function == "slashes") {
        // toForwardSlashes changes its argument in place, so the input is copied first.
        result = a;
        toForwardSlashes(result);
    } else if (function == "folder")
        result = folderOfPath(a);
    else if (function == "name")
        result = fileNameOfPath(a);
    QCOMPARE(result, expected);
}

void TestPathHelpers::forwardSlashesLeaveNullAlone()
{
    // QString compares a null string equal to an empty one, so the "slashes empty" row cannot tell
    // them apart; this test checks isNull directly.
    QString s;
    toForwardSlashes(s);
    QVERIFY(s.isNull());
}

// Wait cursors stack; each restore removes one level, and the scoped form
// restores on every way out.
void TestPathHelpers::waitCursorNests()
{
    // The test relies on starting with no override cursor, so that the final check sees the stack
    // fully unwound.
    QVERIFY(!QGuiApplication::overrideCursor());
    setWaitCursor();
    {
        WaitCursor inner;
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // Leaving the scope removed only the inner level; the level from setWaitCursor remains until
    // restoreCursor.
    QVERIFY(QGuiApplication::overrideCursor());
    restoreCursor();
    QVERIFY(!QGuiApplication::overrideCursor());
}

LX_GUI_TEST_MAIN(TestPathHelpers)
#include "tst_pathhelpers.moc"
