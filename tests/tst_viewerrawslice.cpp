// The raw slice view: its grey window, the slice it renders, what a file it
// cannot show leaves on screen, and its pan gesture's report on standard
// output.

#include "guitestmain.h"
#include "stdoutcapture.h"

#include "coverflowbrowser.h"
#include "dicomwriter.h"
#include "lumiviewer.h"
#include "lxpropertybrowser.h"
#include "viewers/planargl.h"
#include "viewers/rawmridataoglviewer.h"
#include "viewers/rawslicewindow.h"
#include "viewers/viewclock.h"
#include "viewers/volumecolortable.h"
#include "vmrwriter.h"

#include <QTemporaryDir>
#include <QTimeLine>

#include <cmath>
#include <limits>

namespace {

using Steps = QList<QPair<int, int>>; // pixel value, grey step

qint64 manualTime = 0;
qint64 manualNow()
{
    return manualTime;
}

// Two rows of six pixels: 0, 0, 400, 400, 600, 600. The values of 100 and
// more give mean 4000 / 9 = 444.4 (the count starts at 1) and sigma 183.2,
// so the window is 444 - 458 .. 444 + 458: 0 -> step 3, grey 3; 400 -> step
// 97, grey 115; 600 -> step 144, grey 170.
QVector<qint16> threeLevels()
{
    QVector<qint16> p;
    for (int row = 0; row < 2; ++row)
        p << 0 << 0 << 400 << 400 << 600 << 600;
    return p;
}

QRgb grey(int v)
{
    return qRgb(v, v, v);
}

QStringList headerTexts(const LumiViewer &w)
{
    QStringList texts;
    for (const LxProperty *p : w.dicomHeaderProperties)
        texts << p->valueText();
    return texts;
}

} // namespace

class TestViewerRawSlice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void windowFromStatistics_data();
    void windowFromStatistics();
    void pictureMatchesTheFormula_data();
    void pictureMatchesTheFormula();
    void rendersTheWindowedSlice();
    void sliceNotShownShowsNothing_data();
    void sliceNotShownShowsNothing();
    void sliceWithoutRowsShowsNothing();
    void panGestureReports();

private:
    RawMRIDataOGLViewer *makeView();
    QString file(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    LumiViewer *m_window = nullptr;
    QScopedPointer<RawMRIDataOGLViewer> m_view;
};

void TestViewerRawSlice::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    m_window = new LumiViewer;
    // Raw MRI mode, on a folder that is still empty.
    QVERIFY(QMetaObject::invokeMethod(m_window, "toggleShowRawMRIData"));
    QVERIFY(m_window->showRawMRIData);

    // Rows 0.5 mm apart, columns 0.7 mm.
    DicomContent levels = dicomSlice(2, 6, threeLevels(), false, true, true, 1);
    for (DicomElement &e : levels.elements)
        if (e.group == 0x0028 && e.element == 0x0030)
            e = dicomText(0x0028, 0x0030, "DS", "0.5\\0.7");
    QVERIFY(writeFileBytes(file("levels.dcm"), writeDicom(levels)));
    QVERIFY(writeFileBytes(file("other.dcm"),
                           writeDicom(dicomSlice(2, 6, threeLevels(), true, false, true, 9))));
    QByteArray truncated = writeDicom(dicomSlice(2, 6, threeLevels(), false, true, true, 9));
    truncated.chop(4);
    QVERIFY(writeFileBytes(file("truncated.dcm"), truncated));

    // One pixel wider than GL takes; the view must not hand it over.
    const int largest = planargl::largestTextureSize();
    QVERIFY(largest > 0);
    QVERIFY(writeFileBytes(file("too-wide.dcm"),
                           writeDicom(dicomSlice(1, largest + 1, QVector<qint16>(largest + 1, 500),
                                                 false, true, true, 9))));

    DicomContent noSize = dicomSlice(2, 6, threeLevels(), false, true, true, 9);
    noSize.elements.removeIf([](const DicomElement &e) {
        return e.group == 0x0028 && (e.element == 0x0010 || e.element == 0x0011);
    });
    QVERIFY(writeFileBytes(file("no-size.dcm"), writeDicom(noSize)));
}

void TestViewerRawSlice::cleanupTestCase()
{
    m_view.reset();
    delete m_window;
}

void TestViewerRawSlice::cleanup()
{
    m_view.reset();
    ViewClock::setTimeSource(nullptr);
}

RawMRIDataOGLViewer *TestViewerRawSlice::makeView()
{
    m_view.reset(new RawMRIDataOGLViewer);
    RawMRIDataOGLViewer *view = m_view.data();
    view->mainWindow = m_window;
    view->browser = m_window->coverFlowBrowser;
    view->resize(300, 200);
    view->show();
    if (!QTest::qWaitForWindowExposed(view)) return nullptr;
    return view;
}

// The window is mean -/+ 2.5 sigma (both truncated), widened by 100 at the
// top when narrower than 50; statistics that are not finite give m .. m +
// 100. Values below the window get step 0, above it step 215.
void TestViewerRawSlice::windowFromStatistics_data()
{
    QTest::addColumn<float>("mean");
    QTest::addColumn<float>("sigma");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<Steps>("steps");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("mean 400, sigma 100")
        << 400.0f << 100.0f << 150 << 650
        << Steps{{400, 107}, {150, 0}, {149, 0}, {0, 0}, {649, 214}, {650, 215}, {65535, 215}};
    QTest::newRow("sigma 9 widened")
        << 400.0f << 9.0f << 378 << 522 << Steps{{377, 0}, {378, 0}, {450, 107}, {522, 215}};
    QTest::newRow("spread of exactly 50 kept") << 400.0f << 10.0f << 375 << 425 << Steps{};
    QTest::newRow("both truncated") << 400.9f << 9.99f << 376 << 524 << Steps{};
    QTest::newRow("sigma not a number")
        << 400.7f << nan << 400 << 500 << Steps{{450, 107}, {0, 0}, {501, 215}};
    QTest::newRow("sigma infinite") << 400.0f << inf << 400 << 500 << Steps{};
    QTest::newRow("mean not a number") << nan << 100.0f << 0 << 100 << Steps{{50, 107}};
    QTest::newRow("mean infinite") << -inf << 5.0f << 0 << 100 << Steps{};
    QTest::newRow("sigma far too large")
        << 400.0f << 1e30f << 400 - (1 << 28) << 400 + (1 << 28) << Steps{{0, 107}, {65535, 107}};
}

void TestViewerRawSlice::windowFromStatistics()
{
    QFETCH(float, mean);
    QFETCH(float, sigma);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(Steps, steps);

    const RawSliceWindow window = RawSliceWindow::fromStatistics(mean, sigma);
    QCOMPARE(window.low, low);
    QCOMPARE(window.high, high);
    for (const auto &[value, step] : steps)
        QCOMPARE(window.stepOf(quint16(value)), step);
}

// The picture colours every 16-bit value exactly as the formula does, in
// every version the processor runs, for windows inside, across, above and
// below the value range and for windows of no or negative width.
void TestViewerRawSlice::pictureMatchesTheFormula_data()
{
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");

    QTest::newRow("150 .. 650") << 150 << 650;
    QTest::newRow("378 .. 522") << 378 << 522;
    QTest::newRow("0 .. 100") << 0 << 100;
    QTest::newRow("odd width") << 1001 << 1218;
    QTest::newRow("width 1") << 1000 << 1001;
    QTest::newRow("width 215") << 5000 << 5215;
    QTest::newRow("width 4095") << 20000 << 24095;
    QTest::newRow("width 4096") << 20000 << 24096;
    QTest::newRow("width 65535") << -30000 << 35535;
    QTest::newRow("width 65536") << -30000 << 35536;
    QTest::newRow("across the range") << -20000 << 90000;
    QTest::newRow("top of the range") << 65400 << 65535;
    QTest::newRow("above the range") << 70000 << 70100;
    QTest::newRow("far above the range") << 2000000000 << 2000000100;
    QTest::newRow("below the range") << -500 << -400;
    QTest::newRow("far below the range") << -2000000000 << -1999990000;
    QTest::newRow("no width") << 300 << 300;
    QTest::newRow("negative width") << 500 << 100;
    QTest::newRow("widest") << -(1 << 28) << (1 << 28);
}

void TestViewerRawSlice::pictureMatchesTheFormula()
{
    QFETCH(int, low);
    QFETCH(int, high);

    RawSliceWindow window;
    window.low = low;
    window.high = high;
    // Every 16-bit value once, in 256 rows of 256.
    QVector<qint16> pixels(65536);
    for (int v = 0; v < 65536; ++v)
        pixels[v] = qint16(quint16(v));

    // The volume view's grey ramp, whose greys differ from step to step,
    // and a colour of its own for every step.
    const VolumeColorTable table;
    QRgb ramp[216];
    QRgb own[216];
    for (int i = 0; i < 216; ++i) {
        ramp[i] = qRgb(table.entries[i][0], table.entries[i][1], table.entries[i][2]);
        own[i] = qRgb(i, 255 - i, (i * 7) % 256);
    }
    // The view's greys are the ramp that the versions beyond Plain compute;
    // they take every window of width 1 to 65535.
    using Version = RawSliceWindow::Version;
    const qint64 width = qint64(high) - low;
    QCOMPARE(window.computesPixels(ramp),
             RawSliceWindow::activeVersion() != Version::Plain && width >= 1 && width <= 65535);
    QVERIFY(!window.computesPixels(own));
    QVERIFY(RawSliceWindow::hasVersion(Version::Plain));
    QVERIFY(RawSliceWindow::hasVersion(RawSliceWindow::activeVersion()));
    for (const Version version : {Version::Plain, Version::Avx2, Version::Avx512}) {
        if (!RawSliceWindow::hasVersion(version)) continue;
        const QString name = version == Version::Plain  ? QStringLiteral("plain")
                             : version == Version::Avx2 ? QStringLiteral("AVX2")
                                                        : QStringLiteral("AVX-512");
        for (const QRgb *steps : {ramp, own}) {
            const QImage picture = window.picture(pixels.constData(), 256, 256, steps, version);
            QCOMPARE(picture.size(), QSize(256, 256));
            QCOMPARE(picture.format(), QImage::Format_RGB32);
            for (int v = 0; v < 65536; ++v) {
                const QRgb got = picture.pixel(v % 256, v / 256);
                if (got != steps[window.stepOf(quint16(v))])
                    QFAIL(qPrintable(
                        QStringLiteral("%1, %2: value %3: step %4 expected, colour %5 drawn")
                            .arg(name, steps == ramp ? "grey ramp" : "own colours")
                            .arg(v)
                            .arg(window.stepOf(quint16(v)))
                            .arg(got, 8, 16)));
            }
        }
        // A row length that is not a multiple of 16 (nor of 8).
        const QImage odd = window.picture(pixels.constData(), 4099, 3, ramp, version);
        for (int i = 0; i < 4099 * 3; ++i)
            if (odd.pixel(i % 4099, i / 4099) != ramp[window.stepOf(quint16(i))])
                QFAIL(qPrintable(QStringLiteral("%1: pixel %2 of odd rows").arg(name).arg(i)));
    }
}

// The slice is windowed onto the grey steps of the volume view's table and
// drawn, fitted to the view, on a (12, 12, 12) background; the panel gets
// the slice's header.
void TestViewerRawSlice::rendersTheWindowedSlice()
{
    RawMRIDataOGLViewer *view = makeView();
    QVERIFY(view);
    QCOMPARE(view->grabFramebuffer().pixel(150, 100), grey(12));

    view->newRawMRIFileForInspection(0, file("levels.dcm"));
    QCOMPARE(view->image.size(), QSize(6, 2));
    QCOMPARE(view->image.format(), QImage::Format_RGB32);
    const QList<int> levels = {3, 3, 115, 115, 170, 170};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            QCOMPARE(view->image.pixel(x, y), grey(levels[x]));
    // The rows describe the window's own view.
    m_window->rawMRIViewer->newRawMRIFileForInspection(0, file("levels.dcm"));
    const QStringList header = headerTexts(*m_window);
    QCOMPARE(header.at(2), QStringLiteral("0.5\\0.7")); // row spacing first
    QCOMPARE(header.at(9), QStringLiteral("1"));

    // Six texels over 300 pixels, two rows over 100 in the middle: between
    // two texels of the same grey the filtered colour is exact, also at the
    // borders, which show their own edge and not the opposite one.
    const QImage frame = view->grabFramebuffer();
    QCOMPARE(frame.pixel(50, 100), grey(3));
    QCOMPARE(frame.pixel(150, 100), grey(115));
    QCOMPARE(frame.pixel(250, 100), grey(170));
    QCOMPARE(frame.pixel(0, 100), grey(3));
    QCOMPARE(frame.pixel(299, 100), grey(170));
    QCOMPARE(frame.pixel(150, 30), grey(12));
    QCOMPARE(frame.pixel(150, 170), grey(12));
}

// A file that does not load, and a slice wider than GL's largest texture,
// leave nothing on show but the background and the file's name, at rest;
// the panel's header rows are emptied and the cover gets no thumbnail.
void TestViewerRawSlice::sliceNotShownShowsNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << "missing.dcm";
    QTest::newRow("truncated") << "truncated.dcm";
    QTest::newRow("wider than a texture") << "too-wide.dcm";
}

void TestViewerRawSlice::sliceNotShownShowsNothing()
{
    QFETCH(QString, name);
    RawMRIDataOGLViewer *view = makeView();
    QVERIFY(view);
    view->newRawMRIFileForInspection(0, file("levels.dcm"));
    QVERIFY(view->hasDocument());
    // The rows describe the window's own view.
    RawMRIDataOGLViewer *windowView = m_window->rawMRIViewer;
    windowView->newRawMRIFileForInspection(0, file("levels.dcm"));
    QCOMPARE(headerTexts(*m_window).at(0), QStringLiteral("2"));

    CoverFlowBrowser *strip = m_window->coverFlowBrowser;
    strip->clearCoverStore();
    strip->addEmptyCover(file(name));
    const qint64 placeholder = strip->coverImages.at(0).cacheKey();

    view->panX = 5;
    view->zoom = 2;
    view->newRawMRIFileForInspection(0, file(name));
    QVERIFY(!view->hasDocument());
    QCOMPARE(view->nothingOnShowText(), name + QStringLiteral(" could not be read"));
    QVERIFY(view->image.isNull());
    QCOMPARE(view->panX, 0.0);
    QCOMPARE(view->zoom, 1.0);
    const QImage frame = view->grabFramebuffer();
    for (const QPoint &p : {QPoint(50, 40), QPoint(150, 40), QPoint(250, 160)})
        QCOMPARE(frame.pixel(p), grey(12));
    windowView->newRawMRIFileForInspection(0, file(name));
    QCOMPARE(headerTexts(*m_window), QStringList(23, QString()));
    QCOMPARE(strip->thumbnailState.at(0), 0);
    QCOMPARE(strip->coverImages.at(0).cacheKey(), placeholder);
}

// A slice without rows and columns loads but has no pixels: the previous
// slice goes and only the background is drawn.
void TestViewerRawSlice::sliceWithoutRowsShowsNothing()
{
    RawMRIDataOGLViewer *view = makeView();
    QVERIFY(view);
    view->newRawMRIFileForInspection(0, file("levels.dcm"));
    view->newRawMRIFileForInspection(0, file("no-size.dcm"));
    QVERIFY(view->image.isNull());
    QVERIFY(view->hasDocument());
    // The rows describe the window's own view.
    m_window->rawMRIViewer->newRawMRIFileForInspection(0, file("no-size.dcm"));
    QCOMPARE(headerTexts(*m_window).at(9), QStringLiteral("9"));
    const QImage frame = view->grabFramebuffer();
    for (const QPoint &p : {QPoint(50, 100), QPoint(150, 100), QPoint(250, 100)})
        QCOMPARE(frame.pixel(p), grey(12));
}

// A two-finger pan reports each step on its own line of standard output and
// moves the slice by the fingers' travel in widget pixels, whatever the
// zoom, without a glide; a pan right after a pinch step reports nothing.
void TestViewerRawSlice::panGestureReports()
{
    RawMRIDataOGLViewer *view = makeView();
    QVERIFY(view);
    view->newRawMRIFileForInspection(0, file("levels.dcm"));
    ViewClock::setTimeSource(&manualNow);
    manualTime = ViewClock::now() + 100000;
    view->gestureClock.restart();
    manualTime += 1000;
    view->twoFingerTouch = 1;
    view->zoom = 2.0;

    QList<Qt::CursorShape> cursors;
    StdoutCapture out;
    view->panTriggered({Qt::GestureStarted, QPointF(4, 1)});
    cursors << view->cursor().shape();
    view->panTriggered({Qt::GestureUpdated, QPointF(10, -3)});
    cursors << view->cursor().shape();
    view->panTriggered({Qt::GestureUpdated, QPointF(6, 0)});
    view->panTriggered({Qt::GestureFinished, QPointF(0, 0)});
    cursors << view->cursor().shape();
    QCOMPARE(out.take(), QByteArray("Pan started\nPan updated\nPan updated\nPan finished\n"));
    QCOMPARE(cursors,
             (QList<Qt::CursorShape>{Qt::ArrowCursor, Qt::SizeAllCursor, Qt::ArrowCursor}));
    QCOMPARE(view->panX, 20.0);
    QCOMPARE(view->panY, -2.0);
    QCOMPARE(view->velocityX, 0);
    QCOMPARE(view->translationTimeLine->state(), QTimeLine::NotRunning);

    PinchStep pinch;
    pinch.changeFlags = QPinchGesture::ScaleFactorChanged;
    pinch.scaleFactor = 1.5;
    view->pinchTriggered(pinch);
    QCOMPARE(view->zoom, 2.5); // gain 1
    manualTime += 299;
    StdoutCapture quiet;
    view->panTriggered({Qt::GestureUpdated, QPointF(10, 0)});
    QCOMPARE(quiet.take(), QByteArray());
    QCOMPARE(view->panX, 20.0);
}

LX_GUI_TEST_MAIN(TestViewerRawSlice)
#include "tst_viewerrawslice.moc"
