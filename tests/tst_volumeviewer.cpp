#include "guitestmain.h"

#include "browsingmode.h"
#include "coverflowbrowser.h"
#include "lumiviewer.h"
#include "viewers/viewclock.h"
#include "viewers/volumeoglviewer.h"
#include "vmrwriter.h"

#include <QCursor>
#include <QHash>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimeLine>
#include <QWheelEvent>

#include <GL/gl.h>

#include <functional>

namespace {

qint64 manualTime = 0;
qint64 manualNow()
{
    return manualTime;
}

// The small fixture: 4 x 8 x 6 voxels, each a value of its own from 11 up,
// so every voxel shows a grey of its own and a frame pixel tells which voxel
// it shows.
const int smallX = 4, smallY = 8, smallZ = 6;

struct Voxel
{
    int x = -1, y = -1, z = -1;
    bool operator==(const Voxel &o) const { return x == o.x && y == o.y && z == o.z; }
};

char *toString(const Voxel &v)
{
    return QTest::toString(QStringLiteral("(%1, %2, %3)").arg(v.x).arg(v.y).arg(v.z));
}

Voxel crossOf(const VolumeOGLViewer &view)
{
    return {view.crossX, view.crossY, view.crossZ};
}

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)), button, buttons,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}

void sendWheel(QWidget *widget, int delta)
{
    const QPointF pos(widget->width() / 2, widget->height() / 2);
    QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestVolumeViewer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void loadShowsThePlanesInTheWindow();
    void renderedFrame();
    void magnifiedBordersShowTheirOwnEdge();
    void sampleHeadLooksLikeEachPlane();
    void loadWhileHiddenAndTextureReuse();
    void failedLoadShowsNothing();
    void inputBeforeAnyLoadDoesNothing();
    void volumeTooLargeToShow();
    void clickPicksTheVoxelUnderThePointer_data();
    void clickPicksTheVoxelUnderThePointer();
    void arrowKeys_data();
    void arrowKeys();
    void continuousCrossMovement();
    void dragTranslatesWithInertia_data();
    void dragTranslatesWithInertia();
    void zoomByWheelDragAndKeyN();
    void touchModesAndSwipes();
    void pinchAndPanGestures();

private:
    VolumeOGLViewer *makeView(int width, int height, bool show = true);
    bool load(VolumeOGLViewer *view, const QString &name);
    QString writeVolume(const QString &name, int dimX, int dimY, int dimZ);

    QTemporaryDir m_dir;
    LumiViewer *m_window = nullptr;
    QHash<QRgb, Voxel> m_voxelOfColour;
};

void TestVolumeViewer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    m_window = new LumiViewer;
    writeVolume(QStringLiteral("small.vmr"), smallX, smallY, smallZ);
    writeVolume(QStringLiteral("cube10.vmr"), 10, 10, 10);
    writeVolume(QStringLiteral("cube100.vmr"), 100, 100, 100);
    VmrContent white;
    white.dimX = white.dimY = white.dimZ = 8;
    white.voxels = QByteArray(8 * 8 * 8, char(225));
    QVERIFY(writeFileBytes(m_dir.filePath(QStringLiteral("white8.vmr")), writeVmr(white)));
    VmrContent broken;
    broken.version = 5;
    broken.dimX = broken.dimY = broken.dimZ = 4;
    broken.voxels = QByteArray(64, 'x');
    QVERIFY(writeFileBytes(m_dir.filePath(QStringLiteral("broken.vmr")), writeVmr(broken)));

    const VolumeColorTable table;
    for (int i = 0; i < smallX * smallY * smallZ; ++i) {
        const Voxel v{i % smallX, (i / smallX) % smallY, i / (smallX * smallY)};
        QVERIFY(!m_voxelOfColour.contains(table.voxelRgb(uchar(11 + i))));
        m_voxelOfColour.insert(table.voxelRgb(uchar(11 + i)), v);
    }
}

void TestVolumeViewer::cleanupTestCase()
{
    ViewClock::setTimeSource(nullptr);
    delete m_window;
}

void TestVolumeViewer::init()
{
    ViewClock::setTimeSource(&manualNow);
    manualTime = 100000;
}

QString TestVolumeViewer::writeVolume(const QString &name, int dimX, int dimY, int dimZ)
{
    VmrContent vmr;
    vmr.dimX = qint16(dimX);
    vmr.dimY = qint16(dimY);
    vmr.dimZ = qint16(dimZ);
    vmr.voxels.resize(dimX * dimY * dimZ);
    for (int i = 0; i < vmr.voxels.size(); ++i)
        vmr.voxels[i] = char(11 + i % 200);
    vmr.voxelSize[0] = -1.0f;
    const QString path = m_dir.filePath(name);
    writeFileBytes(path, writeVmr(vmr));
    return path;
}

VolumeOGLViewer *TestVolumeViewer::makeView(int width, int height, bool show)
{
    auto *view = new VolumeOGLViewer;
    view->mainWindow = m_window;
    view->browser = m_window->coverFlowBrowser;
    view->resize(width, height);
    if (show) {
        view->show();
        if (!QTest::qWaitForWindowExposed(view)) {
            delete view;
            return nullptr;
        }
    }
    return view;
}

bool TestVolumeViewer::load(VolumeOGLViewer *view, const QString &name)
{
    view->newVolumeItemForInspection(0, m_dir.filePath(name));
    return view->dimX > 0;
}

// A volume the strip settles on in suite-file mode turns the stack to the
// volume page and shows its planes, the cross at the volume's centre.
void TestVolumeViewer::loadShowsThePlanesInTheWindow()
{
    emit m_window->coverFlowBrowser->LXFileForInspectionChanged(
        0, m_dir.filePath(QStringLiteral("cube10.vmr")));
    VolumeOGLViewer *view = m_window->volumeViewer;
    QCOMPARE(m_window->viewerStack->currentIndex(), 2);
    QCOMPARE(view->dimX, 10);
    QCOMPARE(crossOf(*view), (Voxel{5, 5, 5}));
    QCOMPARE(view->sliceImage.size(), QSize(20, 20));
    QCOMPARE(view->imageWidth, 20);
    // The file gives no voxel size on x: the view takes 1.
    QCOMPARE(view->voxelSizeX, 1.0f);
    QCOMPARE(view->leftRightConvention, 1);
}

// The frame shows the picture centred and fitted to the widget over the
// (12, 12, 12) background, each picture pixel where the projection puts it:
// the empty bottom-left tile black, the separators white.
void TestVolumeViewer::renderedFrame()
{
    QScopedPointer<VolumeOGLViewer> view(makeView(400, 300));
    QVERIFY(view);
    view->smoothTexture = false;
    QVERIFY(load(view.data(), QStringLiteral("small.vmr")));
    QTest::keyClick(view.data(), Qt::Key_L); // labels off
    QVERIFY(!view->showLabels);
    const QImage picture = view->sliceImage;
    QCOMPARE(picture.size(), QSize(16, 16));
    QCOMPARE(picture.pixel(8, 3), qRgb(255, 255, 255)); // separator column
    QCOMPARE(picture.pixel(3, 8), qRgb(255, 255, 255)); // separator row
    QCOMPARE(picture.pixel(3, 12), qRgb(0, 0, 0));      // empty tile

    const QImage frame = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(frame.size(), QSize(400, 300));
    // The 300 x 300 picture sits in the middle, 50 pixels from each side.
    const double scale = 300.0 / 16.0;
    for (int fy = 0; fy < 300; ++fy) {
        for (int fx = 0; fx < 400; ++fx) {
            const QRgb seen = frame.pixel(fx, fy);
            if (fx < 50 || fx >= 350) {
                QVERIFY2(seen == qRgb(12, 12, 12), qPrintable(QString("%1,%2").arg(fx).arg(fy)));
                continue;
            }
            const double px = (fx - 50 + 0.5) / scale;
            const double py = (fy + 0.5) / scale;
            // Pixel centres on a texel border may go either way.
            if (std::abs(px - std::round(px)) < 0.02 || std::abs(py - std::round(py)) < 0.02)
                continue;
            QVERIFY2(seen == picture.pixel(int(px), int(py)),
                     qPrintable(QString("%1,%2").arg(fx).arg(fy)));
        }
    }
    QCOMPARE(frame.pixel(50 + 75, 225), qRgb(0, 0, 0));
}

// Magnified, the picture's borders show their own edge, never the opposite
// one: the empty tile's black along the left and bottom borders, the
// planes' white along the others.
void TestVolumeViewer::magnifiedBordersShowTheirOwnEdge()
{
    QScopedPointer<VolumeOGLViewer> view(makeView(320, 320));
    QVERIFY(view);
    QVERIFY(load(view.data(), QStringLiteral("white8.vmr")));
    QTest::keyClick(view.data(), Qt::Key_L); // labels off
    QTest::keyClick(view.data(), Qt::Key_X); // cross lines off
    QVERIFY(!view->showLabels && !view->showCrossLines);
    // 16 x 16 pixels, twenty times magnified: the frame is the picture.
    const QImage frame = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    const QList<QPair<QPoint, QRgb>> borders = {
        {{0, 60}, white}, {{0, 260}, black}, {{319, 60}, white}, {{319, 260}, white},
        {{60, 0}, white}, {{260, 0}, white}, {{60, 319}, black}, {{260, 319}, white}};
    for (const auto &[at, colour] : borders)
        QVERIFY2(frame.pixel(at) == colour,
                 qPrintable(
                     QString("at %1,%2: %3").arg(at.x()).arg(at.y()).arg(frame.pixel(at), 8, 16)));
}

// The sample head as the build writes it shows each plane as its tile is
// labelled: from the side (sagittal) longer front to back; from the front
// (coronal) and from above (transversal) its two ventricles side by side,
// from above each longer front to back; and the first contrast map's two
// positive blobs at the back of both sides.
void TestVolumeViewer::sampleHeadLooksLikeEachPlane()
{
    const QString folder = QStringLiteral(LX_SAMPLE_DIR);
    QScopedPointer<VolumeOGLViewer> view(makeView(512, 512));
    QVERIFY(view);
    view->newVolumeItemForInspection(0, folder + QStringLiteral("/head_synthetic.vmr"));
    QCOMPARE(view->dimX, 256);
    QCOMPARE(view->dimY, 256);
    QCOMPARE(view->dimZ, 256);
    QCOMPARE(crossOf(*view), (Voxel{128, 128, 128}));
    QTest::keyClick(view.data(), Qt::Key_L); // labels off
    QTest::keyClick(view.data(), Qt::Key_X); // cross lines off
    // 512 x 512 pixels drawn one to one; tiles of 256, the voxel 128 on each
    // axis (the head's middle lies between 127 and 128) in each tile's
    // column and row 128.
    QImage frame = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(frame.size(), QSize(512, 512));

    QRect head; // sagittal: where anything is drawn
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (qGray(frame.pixel(x, y)) > 30) head |= QRect(x, y, 1, 1);
    QVERIFY2(head.width() > head.height() + 10,
             qPrintable(QString("%1 x %2").arg(head.width()).arg(head.height())));

    // The ventricles, dark inside the brain near the middle, left and right
    // of the midline (columns 126 to 129 between them) at the same height.
    struct Sides
    {
        int left = 0, right = 0, middle = 0;
        QRect leftBounds, rightBounds;
    };
    const auto sidesOf = [&frame](QPoint tile, int radius,
                                  const std::function<bool(QRgb)> &counts) {
        Sides s;
        for (int y = qMax(0, 128 - radius); y <= qMin(255, 128 + radius); ++y)
            for (int x = qMax(0, 128 - radius); x <= qMin(255, 128 + radius); ++x) {
                if ((x - 128) * (x - 128) + (y - 128) * (y - 128) > radius * radius ||
                    !counts(frame.pixel(tile.x() + x, tile.y() + y)))
                    continue;
                if (x < 126) {
                    ++s.left;
                    s.leftBounds |= QRect(x, y, 1, 1);
                } else if (x > 129) {
                    ++s.right;
                    s.rightBounds |= QRect(x, y, 1, 1);
                } else {
                    ++s.middle;
                }
            }
        return s;
    };
    const auto dark = [](QRgb c) { return qGray(c) < 60; };
    for (const QPoint tile : {QPoint(256, 0), QPoint(256, 256)}) {
        const Sides v = sidesOf(tile, 48, dark);
        const QString where =
            QString(tile.y() == 0 ? "coronal: " : "transversal: ") +
            QString("%1 left, %2 right, %3 between").arg(v.left).arg(v.right).arg(v.middle);
        QVERIFY2(v.left > 100 && v.right > 100 && v.middle == 0, qPrintable(where));
        QVERIFY2(qAbs(v.left - v.right) < v.left / 10, qPrintable(where));
        QVERIFY2(qAbs(v.leftBounds.center().y() - v.rightBounds.center().y()) <= 2,
                 qPrintable(where));
        if (tile.y() == 256) {
            QVERIFY2(v.leftBounds.height() > 2 * v.leftBounds.width(), qPrintable(where));
            QVERIFY2(v.rightBounds.height() > 2 * v.rightBounds.width(), qPrintable(where));
        }
    }

    // Seen from above, the back is at the bottom.
    view->loadMapFile(folder + QStringLiteral("/head_synthetic_contrasts.vmp"));
    frame = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const auto positive = [](QRgb c) { return qRed(c) == 255 && qBlue(c) == 0; };
    const Sides blobs = sidesOf(QPoint(256, 256), 128, positive);
    QVERIFY2(blobs.left > 20 && blobs.right > 20,
             qPrintable(QString("%1 left, %2 right").arg(blobs.left).arg(blobs.right)));
    QVERIFY(blobs.leftBounds.top() > 128 && blobs.rightBounds.top() > 128);
}

// A volume loaded while the page is hidden (no GL context yet) shows once
// the page appears. A cross step refreshes the same texture and list; a
// picture of another size gets new ones and the old list is released.
void TestVolumeViewer::loadWhileHiddenAndTextureReuse()
{
    QScopedPointer<VolumeOGLViewer> view(makeView(300, 300, false));
    view->smoothTexture = false;
    QVERIFY(load(view.data(), QStringLiteral("cube10.vmr")));
    QVERIFY(!view->hasTexture);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.data()));
    QImage frame = view->grabFramebuffer();
    QVERIFY(view->hasTexture);
    QVERIFY(view->displayList > 0);
    QCOMPARE(QColor(frame.pixel(82, 82)).rgb(), view->sliceImage.pixel(5, 5));

    const unsigned int texture = view->sliceTexture;
    const int list = view->displayList;
    QTest::keyClick(view.data(), Qt::Key_Down);
    QCOMPARE(view->crossY, 6);
    frame = view->grabFramebuffer();
    QCOMPARE(view->sliceTexture, texture);
    QCOMPARE(view->displayList, list);
    // The frame shows the new plane: the transversal tile holds y = 6.
    QCOMPARE(QColor(frame.pixel(15 * 15 + 7, 15 * 15 + 7)).rgb(), view->sliceImage.pixel(15, 15));

    QVERIFY(load(view.data(), QStringLiteral("small.vmr")));
    frame = view->grabFramebuffer();
    QVERIFY(view->hasTexture);
    view->makeCurrent();
    if (view->displayList != list) QVERIFY(!glIsList(GLuint(list)));
    GLint textureWidth = 0;
    glBindTexture(GL_TEXTURE_2D, view->sliceTexture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
    view->doneCurrent();
    QCOMPARE(textureWidth, 16);
}

// A file the core cannot read drops the picture, with pan and zoom reset:
// the view shows only the background and the file's name, and it hands out
// no volume although the core keeps the one before.
void TestVolumeViewer::failedLoadShowsNothing()
{
    QScopedPointer<VolumeOGLViewer> view(makeView(300, 300));
    for (const char *bad : {"broken.vmr", "missing.vmr"}) {
        QVERIFY(load(view.data(), QStringLiteral("small.vmr")));
        QVERIFY(view->currentVolume());
        view->panX = 4;
        view->zoom = 2.0;
        view->zoomSteps = 100;
        view->newVolumeItemForInspection(0, m_dir.filePath(QString::fromLatin1(bad)));
        QCOMPARE(view->panX, 0.0);
        QCOMPARE(view->zoom, 1.0);
        QCOMPARE(view->zoomSteps, 0.0);
        QVERIFY(!view->hasDocument());
        QCOMPARE(view->nothingOnShowText(), QString("%1 could not be read").arg(bad));
        QVERIFY(!view->hasVolume());
        QVERIFY(view->sliceImage.isNull());
        QVERIFY(!view->currentVolume());
        const QImage frame = view->grabFramebuffer();
        QVERIFY(!view->hasTexture);
        for (const QPoint &p : {QPoint(75, 75), QPoint(225, 75), QPoint(225, 225)})
            QCOMPARE(frame.pixel(p), qRgb(12, 12, 12));
    }
}

// Before any volume has loaded, clicks, drags, keys and the cross animation
// change nothing.
void TestVolumeViewer::inputBeforeAnyLoadDoesNothing()
{
    QScopedPointer<VolumeOGLViewer> view(makeView(300, 300));
    QTest::mouseClick(view.data(), Qt::LeftButton, {}, QPoint(60, 60));
    sendMouse(view.data(), QEvent::MouseButtonPress, QPoint(60, 60), Qt::LeftButton,
              Qt::LeftButton);
    sendMouse(view.data(), QEvent::MouseMove, QPoint(90, 80), Qt::NoButton, Qt::LeftButton);
    sendMouse(view.data(), QEvent::MouseButtonRelease, QPoint(90, 80), Qt::LeftButton,
              Qt::NoButton);
    for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        QTest::keyClick(view.data(), Qt::Key(key));
        QTest::keyClick(view.data(), Qt::Key(key), Qt::ControlModifier);
    }
    QTest::keyClick(view.data(), Qt::Key_X);
    view->animateCrossMovement(1);
    QCOMPARE(crossOf(*view), (Voxel{0, 0, 0}));
    QVERIFY(view->sliceImage.isNull());
    view->grabFramebuffer();
    QVERIFY(!view->hasTexture);
}

// A volume whose picture would be far too large (a small file can declare
// 5000 x 1 x 1 voxels) loads but shows nothing; input stays harmless.
void TestVolumeViewer::volumeTooLargeToShow()
{
    QScopedPointer<VolumeOGLViewer> view(makeView(300, 300));
    QVERIFY(load(view.data(), QStringLiteral("small.vmr")));
    view->grabFramebuffer();
    writeVolume(QStringLiteral("line.vmr"), 5000, 1, 1);
    QVERIFY(load(view.data(), QStringLiteral("line.vmr")));
    QCOMPARE(view->dimX, 5000);
    QVERIFY(view->sliceImage.isNull());
    QCOMPARE(view->imageWidth, 1);
    QTest::mouseClick(view.data(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::keyClick(view.data(), Qt::Key_Up, Qt::ShiftModifier);
    QTest::mouseDClick(view.data(), Qt::LeftButton, {}, QPoint(100, 100));
    QTRY_COMPARE(view->zoomTimeLine->state(), QTimeLine::NotRunning);
    QCOMPARE(crossOf(*view), (Voxel{2499, 0, 0}));
    const QImage frame = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(frame.pixel(150, 150), qRgb(12, 12, 12));
    QCOMPARE(frame.pixel(10, 290), qRgb(12, 12, 12));
}

// A click picks the voxel drawn under the pointer, read from the rendered
// frame, in every tile, on wide and tall widgets, panned, zoomed, turned and
// at native pixel size; a click on black (empty tile, margins) or on the
// background leaves the cross where it is.
void TestVolumeViewer::clickPicksTheVoxelUnderThePointer_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPointF>("pan");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<bool>("native");

    QTest::newRow("wide") << QSize(400, 300) << QPointF() << 1.0 << 0.0 << false;
    QTest::newRow("tall") << QSize(300, 420) << QPointF() << 1.0 << 0.0 << false;
    QTest::newRow("panned") << QSize(400, 300) << QPointF(3.3, -2.6) << 1.0 << 0.0 << false;
    QTest::newRow("zoomed") << QSize(400, 300) << QPointF() << 1.7 << 0.0 << false;
    QTest::newRow("zoomed out and panned")
        << QSize(300, 420) << QPointF(-4.2, 5.0) << 0.6 << 0.0 << false;
    QTest::newRow("turned") << QSize(400, 300) << QPointF(1.0, 0.5) << 1.2 << 30.0 << false;
    // One picture pixel per widget pixel, whatever the zoom.
    QTest::newRow("native") << QSize(40, 40) << QPointF() << 1.0 << 0.0 << true;
    QTest::newRow("native zoomed and panned")
        << QSize(40, 40) << QPointF(3, -2) << 3.0 << 0.0 << true;
}

void TestVolumeViewer::clickPicksTheVoxelUnderThePointer()
{
    QFETCH(QSize, size);
    QFETCH(QPointF, pan);
    QFETCH(double, zoom);
    QFETCH(double, rotation);
    QFETCH(bool, native);

    QScopedPointer<VolumeOGLViewer> view(makeView(size.width(), size.height()));
    QVERIFY(view);
    view->smoothTexture = false;
    QVERIFY(load(view.data(), QStringLiteral("small.vmr")));
    QTest::keyClick(view.data(), Qt::Key_L);
    QCOMPARE(view->showCrossLines, true);
    QTest::keyClick(view.data(), Qt::Key_X);
    QVERIFY(!view->showLabels && !view->showCrossLines);
    if (native) {
        QTest::keyClick(view.data(), Qt::Key_N);
        QVERIFY(view->nativePixelSize);
    }
    view->zoom = zoom;
    view->panX = pan.x();
    view->panY = pan.y();
    view->rotationAngle = rotation;

    const int step = native ? 1 : 9;
    int hits[3] = {0, 0, 0}; // sagittal, coronal, transversal
    int misses = 0;
    QImage frame;
    for (int fy = 2; fy < size.height() - 2; fy += step) {
        for (int fx = 2; fx < size.width() - 2; fx += step) {
            if (frame.isNull())
                frame = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
            const QRgb seen = frame.pixel(fx, fy);
            // Away from 1:1, skip pointers next to a texel border.
            bool uniform = true;
            if (!native)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        uniform = uniform && frame.pixel(fx + dx, fy + dy) == seen;
            const bool isVoxel = m_voxelOfColour.contains(seen);
            const bool isNothing = seen == qRgb(0, 0, 0) || seen == qRgb(12, 12, 12);
            if (!uniform || (!isVoxel && !isNothing)) continue;

            const Voxel before = crossOf(*view);
            QTest::mouseClick(view.data(), Qt::LeftButton, {}, QPoint(fx, fy));
            const Voxel after = crossOf(*view);
            const QString where = QStringLiteral("at %1,%2").arg(fx).arg(fy);
            if (isNothing) {
                QVERIFY2(after == before, qPrintable(where));
                ++misses;
                continue;
            }
            const Voxel shown = m_voxelOfColour.value(seen);
            QVERIFY2(after == shown, qPrintable(where + " got " + QString(toString(after)) +
                                                " shown " + QString(toString(shown))));
            // Which tiles were hit, for the coverage of this row only.
            int x, y, z, column, row;
            if (view->voxelAtMousePosition(x, y, z, column, row)) ++hits[column + row];
            if (!(after == before)) frame = QImage();
        }
    }
    QVERIFY2(hits[0] > 0 && hits[1] > 0 && hits[2] > 0,
             qPrintable(QStringLiteral("%1 %2 %3").arg(hits[0]).arg(hits[1]).arg(hits[2])));
    QVERIFY(misses > 0);
}

// Arrow keys step the cross one voxel and rebuild the picture; a step that
// would leave the volume does nothing. Shift+Left and Shift+Right go to the
// strip.
void TestVolumeViewer::arrowKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<Voxel>("start");
    QTest::addColumn<Voxel>("expected");
    QTest::addColumn<bool>("toStrip");
    const Voxel mid{2, 4, 3};
    QTest::newRow("Left raises z") << int(Qt::Key_Left) << false << mid << Voxel{2, 4, 4} << false;
    QTest::newRow("Left at the last z")
        << int(Qt::Key_Left) << false << Voxel{2, 4, 5} << Voxel{2, 4, 5} << false;
    QTest::newRow("Right lowers z")
        << int(Qt::Key_Right) << false << mid << Voxel{2, 4, 2} << false;
    QTest::newRow("Right at z 0") << int(Qt::Key_Right) << false << Voxel{2, 4, 0} << Voxel{2, 4, 0}
                                  << false;
    QTest::newRow("Up lowers y") << int(Qt::Key_Up) << false << mid << Voxel{2, 3, 3} << false;
    QTest::newRow("Up at y 0") << int(Qt::Key_Up) << false << Voxel{2, 0, 3} << Voxel{2, 0, 3}
                               << false;
    QTest::newRow("Down raises y") << int(Qt::Key_Down) << false << mid << Voxel{2, 5, 3} << false;
    QTest::newRow("Down at the last y")
        << int(Qt::Key_Down) << false << Voxel{2, 7, 3} << Voxel{2, 7, 3} << false;
    QTest::newRow("Shift+Up lowers x") << int(Qt::Key_Up) << true << mid << Voxel{1, 4, 3} << false;
    QTest::newRow("Shift+Up at x 0")
        << int(Qt::Key_Up) << true << Voxel{0, 4, 3} << Voxel{0, 4, 3} << false;
    QTest::newRow("Shift+Down raises x")
        << int(Qt::Key_Down) << true << mid << Voxel{3, 4, 3} << false;
    QTest::newRow("Shift+Down at the last x")
        << int(Qt::Key_Down) << true << Voxel{3, 4, 3} << Voxel{3, 4, 3} << false;
    QTest::newRow("Shift+Left to the strip") << int(Qt::Key_Left) << true << mid << mid << true;
    QTest::newRow("Shift+Right to the strip") << int(Qt::Key_Right) << true << mid << mid << true;
}

void TestVolumeViewer::arrowKeys()
{
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(Voxel, start);
    QFETCH(Voxel, expected);
    QFETCH(bool, toStrip);

    QScopedPointer<VolumeOGLViewer> view(makeView(200, 200));
    QVERIFY(load(view.data(), QStringLiteral("small.vmr")));
    view->crossX = start.x;
    view->crossY = start.y;
    view->crossZ = start.z;
    view->rebuildSliceView(true, true, true);
    const qint64 picture = view->sliceImage.cacheKey();
    CoverFlowBrowser *strip = view->browser;
    strip->clearCoverStore();
    for (const char *name : {"a.vmr", "b.vmr", "c.vmr"})
        strip->addEmptyCover(m_dir.filePath(QLatin1String(name)));
    strip->setCurrentCoverIndex(1);
    const int coverBefore = strip->currentCoverIndex;
    QTest::keyClick(view.data(), Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);

    QCOMPARE(crossOf(*view), expected);
    QCOMPARE(view->sliceImage.cacheKey() != picture, !(expected == start));
    // A browse key steps the strip.
    QCOMPARE(view->browser->currentCoverIndex != coverBefore, toStrip);
    QVERIFY(view->crossTimeLine->state() != QTimeLine::Running);
}

// Ctrl+arrow starts a movement of one voxel per step that wraps at the
// volume's ends; a new Ctrl+arrow replaces it; Space stops it where it is
// without rebuilding the picture.
void TestVolumeViewer::continuousCrossMovement()
{
    QScopedPointer<VolumeOGLViewer> view(makeView(200, 200));
    QVERIFY(load(view.data(), QStringLiteral("small.vmr")));
    view->crossZ = 5;
    QTest::keyClick(view.data(), Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(view->crossVelocityZ, 1);
    QCOMPARE(view->crossTimeLine->state(), QTimeLine::Running);
    QCOMPARE(view->crossZ, 5);
    view->animateCrossMovement(0);
    QCOMPARE(view->crossZ, 0);
    view->animateCrossMovement(0);
    QCOMPARE(view->crossZ, 1);

    view->crossY = 0;
    QTest::keyClick(view.data(), Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(view->crossVelocityZ, 0);
    QCOMPARE(view->crossVelocityY, -1);
    view->animateCrossMovement(0);
    QCOMPARE(crossOf(*view), (Voxel{2, 7, 1}));

    view->crossX = 3;
    QTest::keyClick(view.data(), Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(view->crossVelocityY, 0);
    QCOMPARE(view->crossVelocityX, 1);
    view->animateCrossMovement(0);
    QCOMPARE(crossOf(*view), (Voxel{0, 7, 1}));

    // The time line drives it by itself.
    QTRY_VERIFY(view->crossX == 2);
    QTest::keyClick(view.data(), Qt::Key_Space);
    const Voxel stopped = crossOf(*view);
    const qint64 picture = view->sliceImage.cacheKey();
    QCOMPARE(view->crossTimeLine->state(), QTimeLine::NotRunning);
    QCOMPARE(view->crossTimeLine->currentTime(), 0);
    QCOMPARE(view->crossVelocityX, 0);
    QTest::qWait(120);
    QCOMPARE(crossOf(*view), stopped);
    QCOMPARE(view->sliceImage.cacheKey(), picture);
}

// A right drag and a Shift+left drag translate the picture and glide on
// when released within 100 ms of the last move; a plain left drag moves the
// cross, stops at the picture's edge and never glides.
void TestVolumeViewer::dragTranslatesWithInertia_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("releaseAfter");
    QTest::addColumn<bool>("translates");
    QTest::addColumn<bool>("glides");
    QTest::newRow("right") << int(Qt::RightButton) << false << 50 << true << true;
    QTest::newRow("right, slow release") << int(Qt::RightButton) << false << 150 << true << false;
    QTest::newRow("shift left") << int(Qt::LeftButton) << true << 20 << true << true;
    QTest::newRow("left") << int(Qt::LeftButton) << false << 10 << false << false;
}

void TestVolumeViewer::dragTranslatesWithInertia()
{
    QFETCH(int, button);
    QFETCH(bool, shift);
    QFETCH(int, releaseAfter);
    QFETCH(bool, translates);
    QFETCH(bool, glides);

    QScopedPointer<VolumeOGLViewer> view(makeView(320, 320));
    QVERIFY(load(view.data(), QStringLiteral("cube10.vmr")));
    const Qt::MouseButton b = Qt::MouseButton(button);
    const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
    // Start in the sagittal tile at voxel (2, 3, 5); 16 widget pixels per
    // voxel.
    QPoint p(2 * 16 + 8, 3 * 16 + 8);
    sendMouse(view.data(), QEvent::MouseButtonPress, p, b, b, mods);
    for (int i = 0; i < 3; ++i) {
        manualTime += 30;
        p += QPoint(16, 16);
        sendMouse(view.data(), QEvent::MouseMove, p, Qt::NoButton, b, mods);
    }
    const Voxel afterDrag = crossOf(*view);
    // Out of the picture: the cross stays where it was.
    sendMouse(view.data(), QEvent::MouseMove, QPoint(400, -30), Qt::NoButton, b, mods);
    manualTime += releaseAfter;
    sendMouse(view.data(), QEvent::MouseButtonRelease, QPoint(400, -30), b, Qt::NoButton, mods);

    if (translates) {
        QVERIFY(view->panX > 0 && view->panY < 0);
        QCOMPARE(crossOf(*view), (Voxel{5, 5, 5}));
    } else {
        QCOMPARE(view->panX, 0.0);
        QCOMPARE(afterDrag, (Voxel{5, 6, 5}));
        QCOMPARE(crossOf(*view), afterDrag);
    }
    QCOMPARE(view->translationTimeLine->state() == QTimeLine::Running, glides);
    if (glides) {
        const double panX = view->panX;
        QTRY_VERIFY(view->panX != panX);
    }
    view->translationTimeLine->stop();
}

// The wheel (whole notches, smaller deltas adding up) and a drag with both
// buttons (or Shift+Ctrl) zoom by steps; N switches native pixel size and
// resets the zoom.
void TestVolumeViewer::zoomByWheelDragAndKeyN()
{
    QScopedPointer<VolumeOGLViewer> view(makeView(300, 300));
    QVERIFY(load(view.data(), QStringLiteral("cube10.vmr")));
    sendWheel(view.data(), 120);
    QCOMPARE(view->zoom, 1.0 / 1.1);
    sendWheel(view.data(), -60);
    QCOMPARE(view->zoom, 1.0 / 1.1);
    // Half notches of a touch pad add up.
    sendWheel(view.data(), -60);
    QCOMPARE(view->zoom, 1.0);
    sendWheel(view.data(), 120);
    QCOMPARE(view->zoom, 1.0 / 1.1);
    const Voxel cross = crossOf(*view);
    sendMouse(view.data(), QEvent::MouseButtonPress, QPoint(40, 40), Qt::LeftButton, Qt::LeftButton,
              Qt::ShiftModifier | Qt::ControlModifier);
    sendMouse(view.data(), QEvent::MouseMove, QPoint(40, 70), Qt::NoButton, Qt::LeftButton,
              Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(view->zoomSteps, 20.0);
    QCOMPARE(view->zoom, 1.2);
    sendMouse(view.data(), QEvent::MouseMove, QPoint(40, 50), Qt::NoButton,
              Qt::LeftButton | Qt::RightButton);
    QCOMPARE(view->zoomSteps, 0.0);
    QCOMPARE(crossOf(*view), cross);
    sendMouse(view.data(), QEvent::MouseButtonRelease, QPoint(40, 50), Qt::LeftButton,
              Qt::NoButton);

    view->zoom = 3.0;
    QTest::keyClick(view.data(), Qt::Key_N);
    QVERIFY(view->nativePixelSize);
    QCOMPARE(view->zoom, 1.0);
    QTest::keyClick(view.data(), Qt::Key_N);
    QVERIFY(!view->nativePixelSize);
}

// Once touch input was seen the mode icons switch between moving the cross
// and translating; a one-finger touch-screen drag then follows the mode. A
// three-finger swipe down switches the mode too; a swipe up zooms back.
void TestVolumeViewer::touchModesAndSwipes()
{
    QScopedPointer<VolumeOGLViewer> view(makeView(320, 320));
    QVERIFY(load(view.data(), QStringLiteral("cube10.vmr")));
    // Before any touch the icon corner is part of the picture.
    QTest::mouseClick(view.data(), Qt::LeftButton, {}, QPoint(40, 10));
    QCOMPARE(view->panningMode, 0);
    QCOMPARE(crossOf(*view), (Voxel{2, 0, 5}));

    QPointingDevice *screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    QTest::touchEvent(view.data(), screen).press(0, QPoint(40, 10));
    QTest::touchEvent(view.data(), screen).release(0, QPoint(40, 10));
    QCOMPARE(view->seenInputDeviceMode, int(TouchScreenInput));
    QCOMPARE(view->panningMode, 1);
    // The icons are drawn top left and show the mode.
    const QRect icons(0, 0, 70, 36);
    const QImage translateIcons = view->grabFramebuffer().copy(icons);
    view->panningMode = 0;
    const QImage crossIcons = view->grabFramebuffer().copy(icons);
    view->seenInputDeviceMode = MouseInput;
    const QImage noIcons = view->grabFramebuffer().copy(icons);
    QVERIFY(translateIcons != crossIcons);
    QVERIFY(crossIcons != noIcons && translateIcons != noIcons);
    view->seenInputDeviceMode = TouchScreenInput;
    view->panningMode = 1;

    // Translate mode: a one-finger drag moves the picture, not the cross.
    const Voxel cross = crossOf(*view);
    QTest::touchEvent(view.data(), screen).press(0, QPoint(100, 100));
    QTest::touchEvent(view.data(), screen).move(0, QPoint(130, 110));
    QTest::touchEvent(view.data(), screen).release(0, QPoint(130, 110));
    QCOMPARE(crossOf(*view), cross);
    QVERIFY(view->panX > 0);

    view->instructionVisible = false;
    view->twoFingerTouch = 1;
    SwipeStep down;
    down.vertical = QSwipeGesture::Down;
    view->swipeTriggered(down);
    QCOMPARE(view->panningMode, 0);
    view->twoFingerTouch = 0;
    QTest::touchEvent(view.data(), screen).press(0, QPoint(10, 10));
    QTest::touchEvent(view.data(), screen).release(0, QPoint(10, 10));
    QCOMPARE(view->panningMode, 0);

    // Red-cross mode: the drag moves the cross.
    view->panX = view->panY = 0;
    QTest::touchEvent(view.data(), screen).press(0, QPoint(40, 40));
    QTest::touchEvent(view.data(), screen).move(0, QPoint(40, 72));
    QTest::touchEvent(view.data(), screen).release(0, QPoint(40, 72));
    QCOMPARE(crossOf(*view), (Voxel{2, 4, 5}));
    QCOMPARE(view->panX, 0.0);

    view->panX = 7;
    view->twoFingerTouch = 1;
    SwipeStep up;
    up.vertical = QSwipeGesture::Up;
    view->swipeTriggered(up);
    QVERIFY(view->zoomBackToRest);
    QCOMPARE(view->zoomTimeLine->state(), QTimeLine::Running);
    QTRY_COMPARE(view->zoomTimeLine->state(), QTimeLine::NotRunning);
    QCOMPARE(view->panX, 0.0);
}

// A pinch zooms by its scale change times width / 500 and turns only in
// the zoom-rotate mode. The two-finger pan translates in translate mode; in
// red-cross mode it moves the pointer and the cross under it, and the
// picture shows the last cross when the gesture ends. A pan right after a
// pinch step is ignored.
void TestVolumeViewer::pinchAndPanGestures()
{
    QScopedPointer<VolumeOGLViewer> view(makeView(1000, 500));
    QVERIFY(load(view.data(), QStringLiteral("cube10.vmr")));
    view->twoFingerTouch = 1;
    PinchStep pinch;
    pinch.changeFlags = QPinchGesture::ScaleFactorChanged | QPinchGesture::RotationAngleChanged;
    pinch.lastScaleFactor = 1.0;
    pinch.scaleFactor = 1.1;
    pinch.rotationAngle = 20;
    pinch.lastRotationAngle = 5;
    view->pinchTriggered(pinch);
    QVERIFY(qAbs(view->zoom - 1.2) < 1e-9);
    QCOMPARE(view->rotationAngle, 0.0);
    view->setZoomRotateMode();
    view->pinchTriggered(pinch);
    QCOMPARE(view->rotationAngle, 15.0);
    view->rotationAngle = 0;
    view->zoom = 1.0;

    PanStep pan;
    pan.delta = QPointF(50, 50);
    view->panTriggered(pan);
    QCOMPARE(view->panUpdateCount, 0); // within 300 ms of the pinch
    manualTime += 400;

    view->panningMode = 1;
    view->panTriggered(pan);
    QCOMPARE(view->panX, 50.0);
    view->panX = view->panY = 0;
    view->panningMode = 0;

    // 500 / 20 = 25 widget pixels per voxel; the picture starts at x 250.
    // Start over voxel (2, 2) of the sagittal tile.
    const QPoint start(250 + 2 * 25 + 12, 2 * 25 + 12);
    QCursor::setPos(view->mapToGlobal(start));
    view->panUpdateCount = 1;
    pan.state = Qt::GestureStarted;
    pan.delta = QPointF(25, 0);
    view->panTriggered(pan);
    QCOMPARE(view->crossX, 3);
    const qint64 picture = view->sliceImage.cacheKey();
    pan.state = Qt::GestureUpdated;
    pan.delta = QPointF(0, 50);
    view->panTriggered(pan);
    QCOMPARE(crossOf(*view), (Voxel{3, 4, 5}));
    QCOMPARE(view->sliceImage.cacheKey(), picture); // not every update rebuilds
    // The pointer went along with the fingers, and the cross is under it.
    QCOMPARE(QCursor::pos(), view->mapToGlobal(start + QPoint(25, 50)));
    QCOMPARE(QPoint(view->lastCrossMouseX, view->lastCrossMouseY), start + QPoint(25, 50));
    pan.state = Qt::GestureFinished;
    pan.delta = QPointF();
    view->panTriggered(pan);
    QVERIFY(view->sliceImage.cacheKey() != picture);
    QCOMPARE(view->panUpdateCount, 4);
}

LX_GUI_TEST_MAIN(TestVolumeViewer)
#include "tst_volumeviewer.moc"
