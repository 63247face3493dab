/*
 * Qt GUI test of ImageOGLViewer. It loads picture files into the viewer and checks the decoded
 * image, the reset pose, the size and flag entries written to the cover strip's lists, and the
 * rendered frames. It also drives the wheel, keys, mouse, touch and gesture handlers and their
 * animations. initTestCase writes every fixture once into a temporary directory, which it also
 * makes the current directory, and creates one LumiViewer shared by all tests. Each test then
 * builds a fresh view with makeView, which also resets the strip to three empty covers. cleanup
 * destroys that view and clears any fake time source installed through ViewClock, so tests can run
 * in any order.
 */
#include "pngbytes.h"

#include "guitestmain.h"

#include "coverflowbrowser.h"
#include "exiffixtures.h"
#include "gifwriter.h"
#include "guichecks.h"
#include "lumiviewer.h"
#include "viewers/imageoglviewer.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimeLine>
#include <QWheelEvent>

#include <cmath>

using namespace exiffixture;

namespace {

// Time returned by fakeClock once a test installs it as the view clock. Tests set it before each
// event, so time gaps are exact: a release at 1000 + 99 still counts as a glide, and one at 1000 +
// 100 does not.
qint64 fakeNow = 0;
qint64 fakeClock()
{
    return fakeNow;
}

// Sorts a pixel into a coarse name by thresholding each channel at 128, so filtering and blending
// do not break exact comparisons. For example, qRgb(200, 100, 30) gives "red" because only red
// exceeds 128. qRgb(30, 30, 30) matches none of the four colours and falls under 64 everywhere, so
// it is "none", the dark background. qRgb(200, 200, 0) gives "other ffc8c800".
QString colourName(QRgb c)
{
    const bool r = qRed(c) > 128, g = qGreen(c) > 128, b = qBlue(c) > 128;
    if (r && g && b) return "white";
    if (r && !g && !b) return "red";
    if (!r && g && !b) return "green";
    if (!r && !g && b) return "blue";
    if (qRed(c) < 64 && qGreen(c) < 64 && qBlue(c) < 64) return "none";
    return QString("other %1").arg(c, 8, 16);
}

// A PNG whose header claims a picture far too large to decode.
QByteArray hugePng()
{
    // That is 900 million pixels, about 3.6 GB at four bytes each. This is far above the roughly
    // 400 MB allocation limit asserted in failedLoadShowsNothing, so the reader must refuse it.
    return pngWithPixelData(30000, 30000, QByteArray(16, 'x'));
}

// Delivers the event synchronously through sendEvent, so the view's state can be checked on the
// next line. The separate button and buttons arguments let a move carry no triggering button while
// a button is still held.
void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// Test class. The slots pair each data-driven test with its _data table, and the private members
// hold the fixtures, the shared window and the view under test.
class TestViewerPicture : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void loadsUpright_data();
    void loadsUpright();
    void failedLoadShowsNothing();
    void frames_data();
    void frames();
    void collapsedView();
    void wheel();
    void keys_data();
    void keys();
    void inertiaOnlyRightAfterAMove_data();
    void inertiaOnlyRightAfterAMove();
    void doubleClickZoomsToThePointAndBack();
    void gestures();
    void oneFingerTouchPans();
    void newPictureStopsTheAnimations_data();
    void newPictureStopsTheAnimations();
    void onePixelWidePicturesShow_data();
    void onePixelWidePicturesShow();
    void magnifiedBordersShowTheirOwnEdge();

private:
    // Builds the view under test and reports whether it could be shown.
    ImageOGLViewer *makeView(const QSize &size, bool show = true);
    QString file(const QString &name) const { return m_dir.filePath(name); }
    void writeFile(const QString &name, const QByteArray &bytes);

    // Holds all fixture files; also made the current directory in initTestCase.
    QTemporaryDir m_dir;
    // Created once in initTestCase and deleted in cleanupTestCase; its cover strip is shared by
    // every view.
    LumiViewer *m_window = nullptr;
    // Reset after each test, so no view or running animation survives into the next one.
    QScopedPointer<ImageOGLViewer> m_view;
};

// A failed QVERIFY here returns only from this helper; the failure is still recorded for the test
// case.
void TestViewerPicture::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(file(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void TestViewerPicture::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    m_window = new LumiViewer;

    // The tests expect these quadrants to be red at top-left, green at top-right, blue at
    // bottom-left and white at bottom-right.
    const QImage wide = quadrants(40, 20);
    const QByteArray jpeg = plainJpeg(wide);
    // One JPEG per orientation value, all holding the same pixels, so the upright result can be
    // compared across orientations.
    for (int o : {1, 2, 3, 6, 8})
        writeFile(QString("o%1.jpg").arg(o), withSegments(jpeg, orientationSegment(o)));
    // Identical bytes under three names. Whether orientation 6 is honoured therefore depends only
    // on how the file name is judged.
    const QByteArray turned = withSegments(jpeg, orientationSegment(6, true));
    writeFile("upper.JPG", turned);
    writeFile("dotlessjpeg", turned);
    writeFile("disguised.png", turned);
    QVERIFY(wide.save(file("wide.png")));
    QVERIFY(quadrants(60, 20).save(file("wide60.png")));
    QVERIFY(quadrants(20, 40).save(file("tall.png")));
    QVERIFY(quadrants(64, 48).save(file("edges.png")));
    QVERIFY(writeGif(wide, file("wide.gif")));
    writeFile("corrupt.png", damagedPng());
    writeFile("huge.png", hugePng());
    // A 1 x 1 picture and a 1 x 500 picture, both solid red, for onePixelWidePicturesShow.
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::red);
    QVERIFY(dot.save(file("dot.png")));
    QImage thin(1, 500, QImage::Format_RGB32);
    thin.fill(Qt::red);
    QVERIFY(thin.save(file("thin.png")));
}

// The view goes first because it holds pointers into the window and its strip.
void TestViewerPicture::cleanupTestCase()
{
    m_view.reset();
    delete m_window;
}

// Runs after every test function. Clearing the time source keeps a fake clock from leaking into
// later tests.
void TestViewerPicture::cleanup()
{
    m_view.reset();
    ViewClock::setTimeSource(nullptr);
}

// Returns nullptr if the window is never exposed, so callers that show the view must QVERIFY the
// result. Tests that only inspect state pass show = false and skip the wait.
ImageOGLViewer *TestViewerPicture::makeView(const QSize &size, bool show)
{
    m_view.reset(new ImageOGLViewer);
    ImageOGLViewer *view = m_view.data();
    view->mainWindow = m_window;
    view->browser = m_window->coverFlowBrowser;
    view->resize(size);
    if (show) {
        view->show();
        if (!QTest::qWaitForWindowExposed(view)) return nullptr;
    }
    // Three empty covers with widths and heights of -1 and flags of 0 let a test see exactly which
    // index a load wrote. Three covers also mean every browse step changes the current index.
    CoverFlowBrowser *strip = m_window->coverFlowBrowser;
    strip->clearCoverStore();
    for (int i = 0; i < 3; ++i)
        strip->addEmptyCover(file(QString("cover%1.png").arg(i)));
    strip->imageWidths = {-1, -1, -1};
    strip->imageHeights = {-1, -1, -1};
    strip->imageFlags = {0, 0, 0};
    return view;
}

// Pictures of every kind load; JPEG files (by a name ending in jpg or jpeg,
// any case) are turned upright for orientations 3, 6 and 8; the upright size
// and the orientation reach the strip's lists for the cover.
void TestViewerPicture::loadsUpright_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("topLeft");
    QTest::addColumn<QString>("topRight");

    // Expected rows: upright size, stored orientation flag, and the colour names at the centres of
    // the top two quadrants.
    QTest::newRow("orientation 1") << "o1.jpg" << QSize(40, 20) << 1 << "red"
                                   << "green";
    // Orientation 2 keeps the stored pixels but still records flag 2.
    QTest::newRow("mirrored 2 as stored") << "o2.jpg" << QSize(40, 20) << 2 << "red"
                                          << "green";
    // Orientation 3 turns the picture half round: white from bottom-right reaches top-left.
    QTest::newRow("orientation 3") << "o3.jpg" << QSize(40, 20) << 3 << "white"
                                   << "blue";
    // Orientation 6 swaps width and height and turns clockwise: blue from bottom-left becomes
    // top-left and red moves to top-right. Orientation 8 turns the other way, giving green then
    // white.
    QTest::newRow("orientation 6") << "o6.jpg" << QSize(20, 40) << 6 << "blue"
                                   << "red";
    QTest::newRow("orientation 8") << "o8.jpg" << QSize(20, 40) << 8 << "green"
                                   << "white";
    QTest::newRow("upper-case JPG") << "upper.JPG" << QSize(20, 40) << 6 << "blue"
                                    << "red";
    QTest::newRow("jpeg without a dot") << "dotlessjpeg" << QSize(20, 40) << 6 << "blue"
                                        << "red";
    // JPEG bytes flagged 6, but a .png name keeps them as stored, 40 x 20 with flag 1.
    QTest::newRow("png never examined") << "disguised.png" << QSize(40, 20) << 1 << "red"
                                        << "green";
    QTest::newRow("png") << "wide.png" << QSize(40, 20) << 1 << "red"
                         << "green";
    QTest::newRow("gif") << "wide.gif" << QSize(40, 20) << 1 << "red"
                         << "green";
}

void TestViewerPicture::loadsUpright()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(int, flag);
    QFETCH(QString, topLeft);
    QFETCH(QString, topRight);

    // Not shown, since only the decoded image and the strip lists are checked.
    ImageOGLViewer *view = makeView(QSize(300, 200), false);
    // A non-zero pose, so the load has to reset every part of it.
    view->panX = 4;
    view->zoom = 3;
    view->zoomSteps = 200;
    view->rotationAngle = 10;
    view->newImageForInspection(1, file(name));

    QCOMPARE(view->image.size(), size);
    QCOMPARE(QSize(view->imageWidth, view->imageHeight), size);
    const int w = size.width(), h = size.height();
    // Samples the centres of the top quadrants. For a 20 x 40 picture these are (5, 10) and (15,
    // 10).
    QCOMPARE(colourName(view->image.pixel(w / 4, h / 4)), topLeft);
    QCOMPARE(colourName(view->image.pixel(3 * w / 4, h / 4)), topRight);
    QCOMPARE(view->panX, 0.0);
    QCOMPARE(view->zoom, 1.0);
    QCOMPARE(view->zoomSteps, 0.0);
    QCOMPARE(view->rotationAngle, 0.0);

    CoverFlowBrowser *strip = view->browser;
    // Only index 1, the cover passed to the load, changes.
    QCOMPARE(strip->imageWidths, QVector<int>({-1, w, -1}));
    QCOMPARE(strip->imageHeights, QVector<int>({-1, h, -1}));
    QCOMPARE(strip->imageFlags, QVector<quint8>({0, quint8(flag), 0}));

    // A cover index the lists do not hold changes nothing there.
    view->newImageForInspection(7, file(name));
    // The lists keep their three entries.
    QCOMPARE(strip->imageWidths.size(), 3);
}

// An unreadable file resets the pose and drops the picture: the view shows
// only the background and the file's name, and the strip's lists keep their
// values; the reader accepts a 100-megapixel photo and nothing much larger.
void TestViewerPicture::failedLoadShowsNothing()
{
    // allocationLimit() is in megabytes. The bounds pin it between 400 MB and 400 MB plus one
    // megabyte, which is 100 megapixels at four bytes per pixel.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    QVERIFY(limit >= 100'000'000LL * 4);
    QVERIFY(limit < 100'000'000LL * 4 + 1024 * 1024);

    ImageOGLViewer *view = makeView(QSize(300, 200));
    QVERIFY(view);
    // Each bad file follows a good load, so the test sees the switch from a shown picture to
    // nothing.
    for (const char *bad : {"missing.png", "corrupt.png", "huge.png"}) {
        view->newImageForInspection(0, file("wide60.png"));
        QVERIFY(view->hasDocument());
        // wide60 fills the 300-wide view at scale 5, which puts it at y 50 to 150; (75, 75) lies
        // in its red quadrant.
        QCOMPARE(colourName(view->grabFramebuffer().pixel(75, 75)), QString("red"));
        view->panX = 5;
        view->zoom = 2;
        view->newImageForInspection(1, file(bad));
        QVERIFY(!view->hasDocument());
        QCOMPARE(view->nothingOnShowText(), QString("%1 could not be read").arg(bad));
        QVERIFY(view->image.isNull());
        QCOMPARE(view->panX, 0.0);
        QCOMPARE(view->zoom, 1.0);
        // Index 0 keeps the good load's width of 60, and index 1 stays -1 after the failure.
        QCOMPARE(view->browser->imageWidths, QVector<int>({60, -1, -1}));
        const QImage frame = view->grabFramebuffer();
        QVERIFY(!view->hasTexture);
        // The four points where the wide60 quadrants were drawn are now background.
        for (const QPoint &p : {QPoint(75, 55), QPoint(225, 55), QPoint(75, 145), QPoint(225, 145)})
            QCOMPARE(colourName(frame.pixel(p)), QString("none"));
    }
}

// Rendered frames: the picture fills the width when it is wider than the
// view, else the height; in native pixel size it is drawn one to one whatever
// the zoom. The picture is upright and centred; the rest stays background.
void TestViewerPicture::frames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("native");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QStringList>("colours");

    // wide60 at scale 5 covers 300 x 100 at y 50 to 150, so y 45 and y 155 fall outside it.
    QTest::newRow("wide fits the width")
        << "wide60.png" << false
        << QList<QPoint>{{75, 55}, {225, 55}, {75, 145}, {225, 145}, {150, 45}, {150, 155}}
        << QStringList{"red", "green", "blue", "white", "none", "none"};
    // tall is 20 x 40, fitted to the height at scale 5, so it covers x 100 to 200 and x 95 and x
    // 205 are background.
    QTest::newRow("tall fits the height")
        << "tall.png" << false
        << QList<QPoint>{{105, 50}, {195, 50}, {105, 150}, {195, 150}, {95, 100}, {205, 100}}
        << QStringList{"red", "green", "blue", "white", "none", "none"};
    // Drawn one to one, wide60 covers x 120 to 180 and y 90 to 110; (118, 100) and (150, 88) lie
    // just outside.
    QTest::newRow("native pixel size")
        << "wide60.png" << true
        << QList<QPoint>{{122, 92}, {178, 92}, {122, 108}, {178, 108}, {118, 100}, {150, 88}}
        << QStringList{"red", "green", "blue", "white", "none", "none"};
    // The turned 20 x 40 picture fits the height like tall, with blue at top-left.
    QTest::newRow("exif 6 turned")
        << "o6.jpg" << false
        << QList<QPoint>{{110, 20}, {190, 20}, {110, 180}, {190, 180}, {95, 100}, {205, 100}}
        << QStringList{"blue", "red", "white", "green", "none", "none"};
}

void TestViewerPicture::frames()
{
    QFETCH(QString, name);
    QFETCH(bool, native);
    QFETCH(QList<QPoint>, points);
    QFETCH(QStringList, colours);

    ImageOGLViewer *view = makeView(QSize(300, 200));
    QVERIFY(view);
    view->newImageForInspection(0, file(name));
    if (native) {
        QTest::keyClick(view, Qt::Key_N);
        QVERIFY(view->nativePixelSize);
        // The zoom changes the pan speed only.
        view->wheel(-240);
        QCOMPARE(view->zoom, 1.2);
    }
    const QImage frame = view->grabFramebuffer();
    QCOMPARE(frame.size(), QSize(300, 200));
    for (int i = 0; i < points.size(); ++i)
        QVERIFY2(colourName(frame.pixel(points[i])) == colours[i],
                 qPrintable(QString("at %1,%2: %3")
                                .arg(points[i].x())
                                .arg(points[i].y())
                                .arg(colourName(frame.pixel(points[i])))));

    // The instruction overlay is a dark band across the middle.
    if (!native) {
        // The overlay must leave the first sample point, in the picture, unchanged.
        view->showInstruction();
        const QImage shown = view->grabFramebuffer();
        const QRgb middle = shown.pixel(150, 100);
        QVERIFY(qRed(middle) < 100 && qGreen(middle) < 100 && qBlue(middle) < 100);
        QCOMPARE(shown.pixel(points[0]), frame.pixel(points[0]));
    }
}

// A view collapsed to no height keeps a usable projection and draws again
// when it opens.
void TestViewerPicture::collapsedView()
{
    // The view is a child of a plain widget, so only the box is shown and exposed.
    QWidget box;
    box.resize(300, 200);
    m_view.reset(new ImageOGLViewer(&box));
    ImageOGLViewer *view = m_view.data();
    view->browser = m_window->coverFlowBrowser;
    view->setGeometry(0, 0, 300, 200);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    view->newImageForInspection(0, file("wide60.png"));
    QCOMPARE(colourName(view->grabFramebuffer().pixel(75, 75)), QString("red"));
    // Zero height would make width over height undefined; the projection must still keep a finite
    // positive aspect.
    view->resize(300, 0);
    // The short waits let the resize events reach the view before drawing.
    QTest::qWait(20);
    view->grabFramebuffer();
    QVERIFY(std::isfinite(view->aspect) && view->aspect > 0);
    view->resize(300, 200);
    QTest::qWait(20);
    QCOMPARE(colourName(view->grabFramebuffer().pixel(75, 75)), QString("red"));
    // box is a local whose destructor deletes its children. Deleting the view first stops
    // cleanup() from deleting it a second time.
    m_view.reset();
}

// The vertical wheel zooms; a horizontal one is taken but does nothing; during
// a two-finger touch the wheel is left to others.
void TestViewerPicture::wheel()
{
    ImageOGLViewer *view = makeView(QSize(300, 200), false);
    view->newImageForInspection(1, file("wide60.png"));
    struct Case
    {
        QPoint angle;
        int twoFinger;
        double zoom;
        bool accepted;
    };
    // Each case lists the angle delta, the two-finger flag, the expected zoom and whether the
    // event ends accepted. A positive 60 leaves the zoom at 1.0 and is still accepted.
    const Case cases[] = {{{0, -240}, 0, 1.2, true},
                          {{120, 0}, 0, 1.0, true},
                          {{0, -240}, 1, 1.0, false},
                          {{0, 60}, 0, 1.0, true}};
    for (const Case &c : cases) {
        view->resetPose();
        view->twoFingerTouch = c.twoFinger;
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), c.angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        // Starting unaccepted means the final state reflects only the handler.
        e.ignore();
        // Called through QObject, where event() is public, to reach the widget's protected
        // override directly.
        static_cast<QObject *>(view)->event(&e);
        QCOMPARE(view->zoom, c.zoom);
        QCOMPARE(e.isAccepted(), c.accepted);
    }
}

// N toggles native pixel size and resets the zoom (not the pan); C toggles
// the touch flag; I shows the overlay; the browse keys hide it and go to the
// strip.
void TestViewerPicture::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("native");
    QTest::addColumn<bool>("touchUsed");
    QTest::addColumn<bool>("instructionVisible");
    QTest::addColumn<bool>("toStrip");

    QTest::newRow("N") << int(Qt::Key_N) << true << false << false << false;
    QTest::newRow("C") << int(Qt::Key_C) << false << true << false << false;
    QTest::newRow("I") << int(Qt::Key_I) << false << false << true << false;
    // U changes none of the checked fields.
    QTest::newRow("U") << int(Qt::Key_U) << false << false << false << false;
    for (int k : {Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp,
                  Qt::Key_PageDown})
        QTest::addRow("browse %s", qPrintable(QKeySequence(k).toString()))
            << k << false << false << false << true;
    QTest::newRow("other") << int(Qt::Key_X) << false << false << false << false;
}

void TestViewerPicture::keys()
{
    QFETCH(int, key);
    QFETCH(bool, native);
    QFETCH(bool, touchUsed);
    QFETCH(bool, instructionVisible);
    QFETCH(bool, toStrip);

    ImageOGLViewer *view = makeView(QSize(300, 200), false);
    view->newImageForInspection(1, file("wide60.png"));
    view->zoom = 2;
    view->zoomSteps = 100;
    view->panX = 7;
    view->instructionVisible = key != Qt::Key_I && !toStrip ? false : !instructionVisible;
    CoverFlowBrowser *strip = view->browser;
    const int coverBefore = strip->currentCoverIndex;
    QTest::keyClick(view, Qt::Key(key));

    QCOMPARE(view->nativePixelSize, native);
    // Only N resets zoom and zoomSteps. No key moves the pan.
    QCOMPARE(view->zoom, native ? 1.0 : 2.0);
    QCOMPARE(view->zoomSteps, native ? 0.0 : 100.0);
    QCOMPARE(view->panX, 7.0);
    QCOMPARE(view->touchUsed, touchUsed);
    QCOMPARE(view->instructionVisible, instructionVisible);
    // A browse key steps the strip (three covers, so every step moves).
    QCOMPARE(strip->currentCoverIndex != coverBefore, toStrip);
}

// The picture glides on only when the left button is released within 100 ms
// of the last panning move, and not during a two-finger touch.
void TestViewerPicture::inertiaOnlyRightAfterAMove_data()
{
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("twoFinger");
    QTest::addColumn<bool>("glides");

    QTest::newRow("left at once") << 0 << int(Qt::LeftButton) << 0 << true;
    QTest::newRow("left after 99 ms") << 99 << int(Qt::LeftButton) << 0 << true;
    // At exactly 100 ms the glide no longer starts, so the gap must be below 100 ms.
    QTest::newRow("left after 100 ms") << 100 << int(Qt::LeftButton) << 0 << false;
    QTest::newRow("right drag") << 0 << int(Qt::RightButton) << 0 << false;
    QTest::newRow("two-finger touch") << 0 << int(Qt::LeftButton) << 1 << false;
}

void TestViewerPicture::inertiaOnlyRightAfterAMove()
{
    QFETCH(int, after);
    QFETCH(int, button);
    QFETCH(int, twoFinger);
    QFETCH(bool, glides);

    // The clock is faked before the view exists, so all its timestamps come from fakeNow.
    fakeNow = 0;
    ViewClock::setTimeSource(&fakeClock);
    ImageOGLViewer *view = makeView(QSize(300, 200));
    QVERIFY(view);
    // wide60 fitted to 300 pixels gives 0.2 picture units per screen pixel, so the 50-pixel drag
    // below pans by 10.
    view->newImageForInspection(0, file("wide60.png")); // fit ratio 0.2
    view->twoFingerTouch = twoFinger;
    const auto b = Qt::MouseButton(button);
    fakeNow = 1000;
    sendMouse(view, QEvent::MouseButtonPress, {100, 100}, b, b);
    sendMouse(view, QEvent::MouseMove, {150, 100}, Qt::NoButton, b);
    QCOMPARE(view->panX, twoFinger ? 0.0 : 10.0);
    fakeNow += after;
    sendMouse(view, QEvent::MouseButtonRelease, {150, 100}, b, Qt::NoButton);
    // Checked right after the release, before any event loop runs.
    QCOMPARE(view->translationTimeLine->state() == QTimeLine::Running, glides);
    if (glides) {
        QTRY_COMPARE(view->translationTimeLine->state(), QTimeLine::NotRunning);
        // The glide carries the pan more than 50 beyond the dragged 10. The drag was purely
        // horizontal, so panY stays 0.
        QVERIFY(view->panX > 10.0 + 50);
        QCOMPARE(view->panY, 0.0);
    }
}

// A double-click at rest zooms to 2.5 around the clicked point in 250 ms; the
// next one zooms back to rest, undoing the rotation too. resetView() on a view
// that is only rotated does nothing.
void TestViewerPicture::doubleClickZoomsToThePointAndBack()
{
    ImageOGLViewer *view = makeView(QSize(300, 200));
    QVERIFY(view);
    view->newImageForInspection(0, file("wide60.png")); // projection ratio 0.2
    // The click is (100, 50) pixels from the view's centre, which is (20, 10) picture units at
    // ratio 0.2. The resulting pan of (-12, -6) equals that offset times (1 - 1 / 2.5), which
    // keeps the clicked point in place.
    QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(250, 150));
    QTRY_COMPARE(view->zoomTimeLine->state(), QTimeLine::NotRunning);
    QCOMPARE(view->zoom, 2.5);
    QCOMPARE(view->zoomSteps, 150.0);
    QCOMPARE(view->panX, -12.0);
    QCOMPARE(view->panY, -6.0);

    // A second double-click away from rest zooms back, and this rotation must be undone along with
    // it.
    view->rotationAngle = 30;
    QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_COMPARE(view->zoomTimeLine->state(), QTimeLine::NotRunning);
    QVERIFY(view->atRest());
    QCOMPARE(view->rotationAngle, 0.0);
    QCOMPARE(view->zoomSteps, 0.0);

    view->rotationAngle = 30;
    view->resetView();
    QCOMPARE(view->zoomTimeLine->state(), QTimeLine::NotRunning);
    QCOMPARE(view->rotationAngle, 30.0);
}

// Pinch gain grows with the view's width beyond 500 pixels; a pan within
// 300 ms of a pinch step is ignored, a later one pans like a drag and a
// finished one glides on; a finished swipe writes its direction and angle,
// and an upward one zooms back.
void TestViewerPicture::gestures()
{
    fakeNow = 0;
    ViewClock::setTimeSource(&fakeClock);
    // 1000 pixels wide, so pinch gain is above its base; not shown because nothing is rendered.
    ImageOGLViewer *view = makeView(QSize(1000, 300), false);
    view->twoFingerTouch = 1;
    // 60 over 1000 gives 0.06 picture units per pixel.
    view->newImageForInspection(0, file("wide60.png")); // fit ratio 0.06
    PinchStep pinch;
    pinch.changeFlags = QPinchGesture::ScaleFactorChanged;
    pinch.lastScaleFactor = 1.0;
    pinch.scaleFactor = 1.1;
    fakeNow = 500;
    // The same 1.1 pinch step raises the zoom by 0.2 at width 1000 and by 0.1 at width 400.
    view->pinchTriggered(pinch);
    QCOMPARE(view->zoom, 1.2);
    view->resize(400, 300);
    view->pinchTriggered(pinch);
    // A tolerance, because 1.2 plus 0.1 is not exact in floating point.
    QVERIFY(std::abs(view->zoom - 1.3) < 1e-9);

    PanStep pan;
    pan.delta = QPointF(13, -30);
    // 299 ms after the pinch at 500 the pan is dropped; at 800, exactly 300 ms later, it is taken.
    fakeNow = 799;
    view->panTriggered(pan);
    QCOMPARE(view->panX, 0.0);
    QCOMPARE(view->panUpdateCount, 0);
    fakeNow = 800;
    view->panTriggered(pan);
    // After the resize to 400 pixels, one pixel is 60/400 units. The pan delta is divided by the
    // zoom of 1.3.
    const double f = 60.0 / 400;
    QCOMPARE(view->panX, 13 / 1.3 * f);
    QCOMPARE(view->panY, -30 / 1.3 * f);
    QCOMPARE(view->velocityX, 1);
    QCOMPARE(view->velocityY, -3);
    QCOMPARE(view->panUpdateCount, 1);
    QCOMPARE(view->cursor().shape(), Qt::SizeAllCursor);
    QCOMPARE(view->translationTimeLine->state(), QTimeLine::NotRunning);
    // Finishing the pan restores the arrow cursor and starts the glide. The glide is then stopped
    // so it cannot disturb the swipe checks.
    pan.state = Qt::GestureFinished;
    view->panTriggered(pan);
    QCOMPARE(view->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(view->translationTimeLine->state(), QTimeLine::Running);
    view->translationTimeLine->stop();

    SwipeStep swipe;
    swipe.horizontal = QSwipeGesture::NoDirection;
    swipe.vertical = QSwipeGesture::Up;
    swipe.angle = 90;
    // The debug lines are the horizontal direction as its enum value (NoDirection is 0, Left is 1)
    // and then the angle.
    QTest::ignoreMessage(QtDebugMsg, "0");
    QTest::ignoreMessage(QtDebugMsg, "90");
    view->swipeTriggered(swipe);
    QCOMPARE(view->zoomTimeLine->state(), QTimeLine::Running);
    QTRY_VERIFY(view->atRest());

    swipe.horizontal = QSwipeGesture::Left;
    swipe.vertical = QSwipeGesture::NoDirection;
    swipe.angle = 180;
    QTest::ignoreMessage(QtDebugMsg, "1");
    QTest::ignoreMessage(QtDebugMsg, "180");
    // With three covers, a left swipe from cover 0 lands on cover 2.
    view->browser->setCurrentCoverIndex(0);
    view->swipeTriggered(swipe);
    QCOMPARE(view->browser->currentCoverIndex, 2);
}

// A one-finger drag on a touch screen moves the picture like the mouse.
void TestViewerPicture::oneFingerTouchPans()
{
    ImageOGLViewer *view = makeView(QSize(300, 200));
    QVERIFY(view);
    // At 0.2 units per pixel, the touch move of (50, -10) pans by (10, -2).
    view->newImageForInspection(0, file("wide60.png")); // fit ratio 0.2
    QPointingDevice *screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    QTest::touchEvent(view, screen).press(0, QPoint(100, 100));
    QTest::touchEvent(view, screen).move(0, QPoint(150, 90));
    QTest::touchEvent(view, screen).release(0, QPoint(150, 90));
    QCOMPARE(view->panX, 10.0);
    QCOMPARE(view->panY, -2.0);
    // The touch also switches the window's input mode to the touch-screen value.
    QCOMPARE(m_window->inputDeviceMode, int(TouchScreenInput));
}

// A new picture starts at rest: the glide and the zoom animation of the
// previous picture stop with their velocity instead of moving the new one.
void TestViewerPicture::newPictureStopsTheAnimations_data()
{
    QTest::addColumn<QString>("animation");
    QTest::newRow("glide") << "glide";
    QTest::newRow("zoom to a point") << "zoom in";
    QTest::newRow("zoom back") << "zoom back";
}

void TestViewerPicture::newPictureStopsTheAnimations()
{
    QFETCH(QString, animation);
    ImageOGLViewer *view = makeView(QSize(300, 200));
    QVERIFY(view);
    view->newImageForInspection(0, file("wide60.png"));
    // The glide is started by hand with a velocity, with no drag needed.
    if (animation == "glide") {
        view->velocityX = 30;
        view->translationTimeLine->start();
    } else {
        // Away from rest, the double-click zooms back instead of in.
        if (animation == "zoom back") view->zoom = 3.0;
        QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(250, 150));
        QCOMPARE(view->zoomTimeLine->state(), QTimeLine::Running);
    }
    // Lets the animation run partway before the new picture arrives.
    QTest::qWait(30);
    view->newImageForInspection(1, file("tall.png"));
    QCOMPARE(view->translationTimeLine->state(), QTimeLine::NotRunning);
    QCOMPARE(view->zoomTimeLine->state(), QTimeLine::NotRunning);
    QCOMPARE(view->velocityX, 0);
    // Longer than the 250 ms zoom animation, so any animation left running would have moved the
    // new picture by now.
    QTest::qWait(300);
    QVERIFY(view->atRest());
    QCOMPARE(view->zoomSteps, 0.0);
}

// A picture one pixel wide is shown like any other (zoomed in to be seen).
void TestViewerPicture::onePixelWidePicturesShow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("zoom");
    // The square dot fits the height as 200 x 200 around the centre, so x 20 stays background. The
    // 1 x 500 picture fitted to 200 pixels is only 0.4 pixel wide; zoom 10 widens it to 4 pixels
    // across the centre.
    QTest::newRow("1 x 1") << "dot.png" << 1.0;
    QTest::newRow("1 x 500") << "thin.png" << 10.0;
}

void TestViewerPicture::onePixelWidePicturesShow()
{
    QFETCH(QString, name);
    QFETCH(double, zoom);
    ImageOGLViewer *view = makeView(QSize(300, 200));
    QVERIFY(view);
    view->newImageForInspection(0, file(name));
    QCOMPARE(view->imageWidth, 1);
    view->zoom = zoom;
    const QImage frame = view->grabFramebuffer();
    QCOMPARE(colourName(frame.pixel(150, 100)), QString("red"));
    QCOMPARE(colourName(frame.pixel(20, 100)), QString("none"));
}

// A magnified picture's borders show its own edge pixels, never a band of
// the opposite edge.
void TestViewerPicture::magnifiedBordersShowTheirOwnEdge()
{
    // 64 x 48 pixels, five times magnified: the frame is the picture.
    ImageOGLViewer *view = makeView(QSize(320, 240));
    QVERIFY(view);
    view->newImageForInspection(0, file("edges.png"));
    // Converted to RGB32 so every pixel has alpha 255 and compares exactly with qRgb values.
    const QImage frame = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
               white = qRgb(255, 255, 255);
    // Pixels on each edge, in each half of it, and one pixel in from each corner, paired with the
    // colour of the picture's own edge there.
    const QList<QPair<QPoint, QRgb>> borders = {
        {{0, 60}, red}, {{0, 180}, blue},  {{319, 60}, green}, {{319, 180}, white},
        {{80, 0}, red}, {{240, 0}, green}, {{80, 239}, blue},  {{240, 239}, white},
        {{1, 1}, red},  {{318, 1}, green}, {{1, 238}, blue},   {{318, 238}, white}};
    for (const auto &[at, colour] : borders)
        QVERIFY2(frame.pixel(at) == colour,
                 qPrintable(
                     QString("at %1,%2: %3").arg(at.x()).arg(at.y()).arg(frame.pixel(at), 8, 16)));
}

LX_GUI_TEST_MAIN(TestViewerPicture)
#include "tst_viewerpicture.moc"
