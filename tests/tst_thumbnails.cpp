// Thumbnails of the strip's covers: their geometry, the picture-mode timer,
// the thumbnails the views hand over, where a late one lands, and their way
// through the store folder and back.

#include "guitestmain.h"
#include "pngbytes.h"

#include "coverflowbrowser.h"
#include "dicomwriter.h"
#include "exiffixtures.h"
#include "guichecks.h"
#include "lumiviewer.h"
#include "srfwriter.h"
#include "storefiles.h"
#include "thumbnailpictures.h"
#include "tst_meshfixtures.h"
#include "viewers/imageoglviewer.h"
#include "viewers/meshoglviewer.h"
#include "viewers/rawmridataoglviewer.h"
#include "viewers/volumeoglviewer.h"
#include "vmrwriter.h"

#include <QAction>
#include <QBuffer>
#include <QColor>
#include <QFileSystemModel>
#include <QImageReader>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace exiffixture;

namespace {

// Black and white checks of side cell.
QImage checks(int w, int h, int cell)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, (x / cell + y / cell) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return img;
}

// The mean difference of grey between neighbouring pixels of a row.
double sharpness(const QImage &picture)
{
    double sum = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 1; x < picture.width(); ++x)
            sum += qAbs(qGray(picture.pixel(x, y)) - qGray(picture.pixel(x - 1, y)));
    return sum / (picture.height() * (picture.width() - 1));
}

QString colourName(QRgb c)
{
    if (qAlpha(c) == 0) return "empty";
    const bool r = qRed(c) > 160, g = qGreen(c) > 160, b = qBlue(c) > 160;
    const bool r0 = qRed(c) < 90, g0 = qGreen(c) < 90, b0 = qBlue(c) < 90;
    if (r && g && b) return "white";
    if (r && g0 && b0) return "red";
    if (r0 && g && b0) return "green";
    if (r0 && g0 && b) return "blue";
    return QString("other %1").arg(c, 8, 16);
}

// The part of a thumbnail that is not empty band.
QRect opaqueBounds(const QImage &thumbnail)
{
    QRect bounds;
    for (int y = 0; y < thumbnail.height(); ++y)
        for (int x = 0; x < thumbnail.width(); ++x)
            if (qAlpha(thumbnail.pixel(x, y)) != 0) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

bool framed(const QImage &thumbnail, QRgb colour)
{
    for (int k = 0; k < 4; ++k)
        for (const QPoint &p : {QPoint(k, 128), QPoint(255 - k, 128), QPoint(128, k),
                                QPoint(128, 255 - k), QPoint(k, k), QPoint(255 - k, 255 - k)})
            if (thumbnail.pixel(p) != colour) return false;
    return true;
}

const QRgb kPictureFrame = qRgb(64, 64, 64);
const QRgb kMeshFrame = qRgb(128, 128, 128);

} // namespace

class TestThumbnails : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void geometry_data();
    void geometry();
    void reducedDecodeLooksLikeAFullOne_data();
    void reducedDecodeLooksLikeAFullOne();
    void pictureTimerOneFileATick();
    void viewsMakeTheirCoversThumbnail_data();
    void viewsMakeTheirCoversThumbnail();
    void lateMeshThumbnail_data();
    void lateMeshThumbnail();
    void madeThumbnailsComeBackAfterARestart();
    void storedThumbnailsDecodeWhenShown();

private:
    std::unique_ptr<LumiViewer> openWindow(const QString &store = {});
    void clickFolder(LumiViewer &w, const QString &folder);
    QString path(const QString &relative) const { return m_root.filePath(relative); }
    void write(const QString &relative, const QByteArray &bytes)
    {
        QVERIFY(writeFileBytes(path(relative), bytes));
    }

    QTemporaryDir m_root;
};

void TestThumbnails::initTestCase()
{
    QVERIFY(m_root.isValid());
    QDir root(m_root.path());
    for (const char *dir : {"start", "shapes", "pics", "dcm", "vol", "mesh", "meshes", "badvol"})
        QVERIFY(root.mkpath(dir));

    QVERIFY(quadrants(400, 300).save(path("shapes/wide.png")));
    QVERIFY(quadrants(300, 400).save(path("shapes/tall.png")));
    QVERIFY(quadrants(500, 500).save(path("shapes/square.png")));
    QVERIFY(quadrants(200, 100).save(path("shapes/small.png")));
    write("shapes/turned.jpg", withSegments(plainJpeg(quadrants(400, 300)), orientationSegment(6)));
    write("shapes/upside-down.JPEG",
          withSegments(plainJpeg(quadrants(1600, 1200)), orientationSegment(3, true)));
    write("shapes/large.jpg", plainJpeg(quadrants(1600, 1200)));
    write("shapes/checks4.jpg", plainJpeg(checks(1024, 768, 4)));
    write("shapes/checks9.jpg", plainJpeg(checks(1200, 900, 9)));
    write("shapes/checks23.jpg", plainJpeg(checks(3000, 2000, 23)));
    write("shapes/corrupt.png", damagedPng());

    QVERIFY(quadrants(400, 300).save(path("pics/a.png")));
    write("pics/b.png", damagedPng());
    write("pics/c.jpg", withSegments(plainJpeg(quadrants(400, 300)), orientationSegment(6)));

    QVector<qint16> pixels(64 * 64);
    for (int i = 0; i < pixels.size(); ++i)
        pixels[i] = qint16(i % 64 < 32 ? 200 : 900);
    write("dcm/s.dcm", writeDicom(dicomSlice(64, 64, pixels, false, true, true)));
    VmrContent vmr;
    vmr.dimX = vmr.dimY = vmr.dimZ = 16;
    vmr.voxels = QByteArray(16 * 16 * 16, char(120));
    write("vol/v.vmr", writeVmr(vmr));
    const QByteArray sphere = writeSrf(viewerSphere(12, 16, 50.0f));
    write("mesh/m.srf", sphere);
    for (const char *name : {"meshes/a.srf", "meshes/b.srf", "meshes/c.srf"})
        write(name, sphere);
    write("meshes/z.dcm", "not a slice");
    write("badvol/x.vmr", "not a volume");
}

std::unique_ptr<LumiViewer> TestThumbnails::openWindow(const QString &store)
{
    QDir::setCurrent(path("start"));
    auto w = std::make_unique<LumiViewer>();
    w->storeFolder = store;
    w->resize(900, 700);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
    return w;
}

void TestThumbnails::clickFolder(LumiViewer &w, const QString &folder)
{
    const QModelIndex index = w.fileSystemModel->index(folder);
    QVERIFY(index.isValid());
    QVERIFY(QMetaObject::invokeMethod(&w, "clickedFolder", Q_ARG(QModelIndex, index)));
}

// A thumbnail is 256 x 256: the picture scaled until its longer side is
// 256, a wide one at the bottom below an empty band, a tall one centred
// between two; JPEG files are turned upright by their Exif orientation
// first; an unreadable file gives a null thumbnail.
void TestThumbnails::geometry_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QRect>("picture");
    QTest::addColumn<QString>("topLeft");
    QTest::addColumn<QString>("bottomRight");

    QTest::newRow("400 x 300") << "wide.png" << QRect(0, 64, 256, 192) << "red"
                               << "white";
    QTest::newRow("300 x 400") << "tall.png" << QRect(32, 0, 192, 256) << "red"
                               << "white";
    QTest::newRow("500 x 500") << "square.png" << QRect(0, 0, 256, 256) << "red"
                               << "white";
    QTest::newRow("200 x 100, scaled up") << "small.png" << QRect(0, 128, 256, 128) << "red"
                                          << "white";
    QTest::newRow("Exif 6, turned then centred") << "turned.jpg" << QRect(32, 0, 192, 256) << "blue"
                                                 << "green";
    QTest::newRow("Exif 3, decoded small")
        << "upside-down.JPEG" << QRect(0, 64, 256, 192) << "white"
        << "red";
    QTest::newRow("unreadable") << "corrupt.png" << QRect() << ""
                                << "";
}

void TestThumbnails::geometry()
{
    QFETCH(QString, file);
    QFETCH(QRect, picture);
    QFETCH(QString, topLeft);
    QFETCH(QString, bottomRight);

    const QImage thumbnail = ThumbnailPictures::fromFile(path("shapes/" + file), nullptr);
    if (picture.isNull()) {
        QVERIFY(thumbnail.isNull());
        return;
    }
    QCOMPARE(thumbnail.size(), QSize(256, 256));
    QCOMPARE(opaqueBounds(thumbnail), picture);
    const QPoint quarter(picture.width() / 4, picture.height() / 4);
    QCOMPARE(colourName(thumbnail.pixel(picture.topLeft() + quarter)), topLeft);
    QCOMPARE(colourName(thumbnail.pixel(picture.bottomRight() - quarter)), bottomRight);

    // The frame, when asked for, is drawn over the band and the picture.
    const QColor frameColour(kPictureFrame);
    const QImage withFrame = ThumbnailPictures::fromFile(path("shapes/" + file), &frameColour);
    QVERIFY(framed(withFrame, kPictureFrame));
    QCOMPARE(withFrame.pixel(128, 128), thumbnail.pixel(128, 128));
    QCOMPARE(withFrame.pixel(4, 4), thumbnail.pixel(4, 4));
}

// A JPEG decoded at a reduced size gives the thumbnail of a full decode, up
// to small differences of its pixels: as sharp, also where the picture has
// detail down to the thumbnail's pixels.
void TestThumbnails::reducedDecodeLooksLikeAFullOne_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("largestMeanDifference");
    // Detail from pixel to pixel in the full decode's thumbnail (a mean
    // difference of grey above 20 between neighbours), which the reduced
    // decode must keep.
    QTest::addColumn<bool>("fineDetail");
    QTest::newRow("quadrants") << "large.jpg" << 2.0 << false;
    QTest::newRow("checks of one thumbnail pixel") << "checks4.jpg" << 6.0 << true;
    QTest::newRow("checks of about two thumbnail pixels") << "checks9.jpg" << 6.0 << true;
    QTest::newRow("checks of about two thumbnail pixels, 6 megapixels")
        << "checks23.jpg" << 6.0 << true;
}

void TestThumbnails::reducedDecodeLooksLikeAFullOne()
{
    QFETCH(QString, name);
    QFETCH(double, largestMeanDifference);
    QFETCH(bool, fineDetail);
    const QString file = path("shapes/" + name);
    QVERIFY(QImageReader(file).supportsOption(QImageIOHandler::ScaledSize));
    const QImage reduced = ThumbnailPictures::fromFile(file, nullptr);
    const QImage full = ThumbnailPictures::fromPicture(
        QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied), nullptr);
    QCOMPARE(reduced.size(), full.size());
    QCOMPARE(reduced.format(), full.format());
    QCOMPARE(opaqueBounds(reduced), opaqueBounds(full));
    qint64 difference = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const QRgb a = reduced.pixel(x, y), b = full.pixel(x, y);
            difference +=
                qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        }
    const double mean = difference / (256.0 * opaqueBounds(full).height() * 3);
    QVERIFY2(mean < largestMeanDifference, qPrintable(QString::number(mean)));
    // Fine detail keeps its contrast from pixel to pixel.
    const double sharp = sharpness(reduced), fullSharp = sharpness(full);
    QVERIFY2((fullSharp > 20) == fineDetail, qPrintable(QString::number(fullSharp)));
    if (fineDetail)
        QVERIFY2(sharp > 0.9 * fullSharp,
                 qPrintable(QString("%1, full decode %2").arg(sharp).arg(fullSharp)));
}

// In picture mode the timer makes one thumbnail a tick, for the first cover
// in cover order that has none (an unreadable file gets a null one), framed
// while the strip draws frames, and stops once every cover has one.
void TestThumbnails::pictureTimerOneFileATick()
{
    auto w = openWindow();
    QVERIFY(w);
    w->imagesAction->trigger();
    clickFolder(*w, path("pics"));
    QTimer *timer = w->thumbnailTimer;
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 300);
    CoverFlowBrowser *strip = w->coverFlowBrowser;
    // The first picture was inspected, and the view made its thumbnail.
    QCOMPARE(strip->thumbnailState, (QVector<int>{1, 0, 0}));
    w->thumbnailFileMissing = false;
    strip->drawThumbnailFrame = true;

    QVERIFY(QMetaObject::invokeMethod(w.get(), "cycleThroughImagesToGetThumbnails"));
    QCOMPARE(strip->thumbnailState, (QVector<int>{1, 1, 0}));
    QVERIFY(strip->coverImages.at(1).isNull());
    QVERIFY(w->thumbnailFileMissing);
    QVERIFY(timer->isActive());

    QVERIFY(QMetaObject::invokeMethod(w.get(), "cycleThroughImagesToGetThumbnails"));
    QCOMPARE(strip->thumbnailState, (QVector<int>{1, 1, 1}));
    const QImage turned = strip->coverImages.at(2);
    QVERIFY(framed(turned, kPictureFrame));
    QCOMPARE(colourName(turned.pixel(80, 64)), QString("blue"));
    QCOMPARE(colourName(turned.pixel(20, 64)), QString("empty"));
    QVERIFY(timer->isActive());

    QVERIFY(QMetaObject::invokeMethod(w.get(), "cycleThroughImagesToGetThumbnails"));
    QVERIFY(!timer->isActive());
    QCOMPARE(strip->coverImages.at(2), turned);
}

// The view that shows a cover's file gives it a thumbnail made from its
// picture (the mesh view from its frame, 150 ms after the load); showing the
// file again keeps it, the key U remakes it. Its frame follows the strip's
// setting, grey 64 for pictures, slices and volumes and 128 for meshes.
void TestThumbnails::viewsMakeTheirCoversThumbnail_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("page");
    QTest::addColumn<QRgb>("frame");
    QTest::addColumn<bool>("frameOnKeyU");

    const struct
    {
        const char *name;
        int mode;
        const char *folder;
        int page;
        QRgb frame;
    } views[] = {{"picture", 1, "pics", 0, kPictureFrame},
                 {"raw slice", 2, "dcm", 3, kPictureFrame},
                 {"volume", 3, "vol", 2, kPictureFrame},
                 {"mesh", 3, "mesh", 1, kMeshFrame}};
    for (const auto &v : views)
        for (bool frameOn : {true, false})
            QTest::addRow("%s, %s", v.name, frameOn ? "framed" : "no frame")
                << v.mode << v.folder << v.page << v.frame << frameOn;
}

void TestThumbnails::viewsMakeTheirCoversThumbnail()
{
    QFETCH(int, mode);
    QFETCH(QString, folder);
    QFETCH(int, page);
    QFETCH(QRgb, frame);
    QFETCH(bool, frameOnKeyU);

    auto w = openWindow();
    QVERIFY(w);
    QAction *actions[3] = {w->imagesAction, w->mriDataAction, w->lxDataAction};
    actions[mode - 1]->trigger();
    clickFolder(*w, path(folder));
    w->thumbnailTimer->stop();
    QCOMPARE(w->viewerStack->currentIndex(), page);
    auto *view = static_cast<OGLViewerBase *>(w->viewerStack->currentWidget());
    CoverFlowBrowser *strip = w->coverFlowBrowser;

    QTRY_COMPARE(strip->thumbnailState.value(0), 1);
    QImage thumbnail = strip->coverImages.at(0);
    QCOMPARE(thumbnail.size(), QSize(256, 256));
    // Pictures are framed only once the user asks for it (key F).
    QCOMPARE(framed(thumbnail, frame), mode != 1);
    QVERIFY(w->thumbnailFileMissing);

    // Shown again: the thumbnail stays.
    const qint64 key = thumbnail.cacheKey();
    strip->emitCurrentItemChangedForInspection();
    QTest::qWait(w->meshViewer->thumbnailDelay + 100);
    QCOMPARE(strip->coverImages.at(0).cacheKey(), key);

    strip->drawThumbnailFrame = frameOnKeyU;
    QTest::keyClick(view, Qt::Key_U);
    thumbnail = strip->coverImages.at(0);
    QVERIFY(thumbnail.cacheKey() != key);
    QCOMPARE(thumbnail.size(), QSize(256, 256));
    QCOMPARE(framed(thumbnail, frame), frameOnKeyU);
}

// The mesh view hands its frame over 150 ms after the load: it goes to the
// cover that was inspected even when the strip was flicked on meanwhile (the
// key U too), and nowhere once the folder or the mode changed, since the
// cover then holds another file.
void TestThumbnails::lateMeshThumbnail_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QVector<int>>("states");
    QTest::newRow("flick") << "flick" << QVector<int>{1, 0, 0};
    QTest::newRow("folder change") << "folder" << QVector<int>{0};
    QTest::newRow("mode switch") << "mode" << QVector<int>{0};
}

void TestThumbnails::lateMeshThumbnail()
{
    QFETCH(QString, change);
    QFETCH(QVector<int>, states);

    auto w = openWindow();
    QVERIFY(w);
    clickFolder(*w, path("meshes"));
    CoverFlowBrowser *strip = w->coverFlowBrowser;
    QCOMPARE(strip->coverFilePaths.size(), 3);
    QCOMPARE(w->viewerStack->currentIndex(), 1);
    QCOMPARE(strip->thumbnailState, (QVector<int>{0, 0, 0}));

    if (change == "flick")
        strip->setCurrentCoverIndex(2);
    else if (change == "folder")
        clickFolder(*w, path("badvol"));
    else
        w->mriDataAction->trigger();
    QCOMPARE(strip->coverFilePaths.size(), states.size());

    QTest::qWait(w->meshViewer->thumbnailDelay + 150);
    QCOMPARE(strip->thumbnailState, states);
    if (change != "flick") return;
    const qint64 key = strip->coverImages.at(0).cacheKey();
    QVERIFY(framed(strip->coverImages.at(0), kMeshFrame));
    QTest::keyClick(w->meshViewer, Qt::Key_U);
    QCOMPARE(strip->thumbnailState, states);
    QVERIFY(strip->coverImages.at(0).cacheKey() != key);
}

// Thumbnails the timer made are written to the store when the folder is
// left, and come back into their covers when it is entered again after a
// restart.
void TestThumbnails::madeThumbnailsComeBackAfterARestart()
{
    QTemporaryDir store;
    QList<QImage> made;
    {
        auto w = openWindow(store.path());
        QVERIFY(w);
        w->loadVisitedFolders();
        w->imagesAction->trigger();
        clickFolder(*w, path("pics"));
        for (int tick = 0; tick < 3; ++tick)
            QVERIFY(QMetaObject::invokeMethod(w.get(), "cycleThroughImagesToGetThumbnails"));
        QVERIFY(!w->thumbnailTimer->isActive());
        CoverFlowBrowser *strip = w->coverFlowBrowser;
        QCOMPARE(strip->thumbnailState, (QVector<int>{1, 1, 1}));
        made = strip->coverImages;
        clickFolder(*w, path("dcm"));
        QVERIFY(w->visitedFolders[0].contains(path("pics")));
    }

    auto w = openWindow(store.path());
    QVERIFY(w);
    w->loadVisitedFolders();
    w->imagesAction->trigger();
    clickFolder(*w, path("pics"));
    CoverFlowBrowser *strip = w->coverFlowBrowser;
    QCOMPARE(strip->thumbnailState, (QVector<int>{1, 1, 1}));
    QVERIFY(!w->thumbnailFileMissing);
    QVERIFY(strip->coverPicture(1).isNull());
    for (int i : {0, 2})
        QCOMPARE(strip->coverPicture(i).convertToFormat(QImage::Format_ARGB32),
                 made.at(i).convertToFormat(QImage::Format_ARGB32));
    // Nothing is left to make: the first tick stops the timer.
    QVERIFY(QMetaObject::invokeMethod(w.get(), "cycleThroughImagesToGetThumbnails"));
    QVERIFY(!w->thumbnailTimer->isActive());
}

// A folder's stored thumbnails fill their covers on entering and are decoded
// when the covers are shown; one that turns out not to decode leaves its
// cover the placeholder, without a thumbnail, so that one is made anew.
void TestThumbnails::storedThumbnailsDecodeWhenShown()
{
    QTemporaryDir store;
    QImage red(256, 192, QImage::Format_ARGB32_Premultiplied);
    red.fill(qRgb(255, 0, 0));
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    QVERIFY(storefiles::writeThumbnails(
        &file, {{"a.png", red, {}},
                {"b.png", QImage(), pngWithPixelData(8, 8, "not deflate data")},
                {"c.jpg", QImage(), {}}}));
    QVERIFY(writeFileBytes(store.filePath("pics_1.lxi"), file.data()));

    auto w = openWindow(store.path());
    QVERIFY(w);
    w->visitedFolders[0].insert(path("pics"), "pics_1.lxi");
    w->imagesAction->trigger();
    clickFolder(*w, path("pics"));
    w->thumbnailTimer->stop();
    QVERIFY(!w->thumbnailFileMissing);
    CoverFlowBrowser *strip = w->coverFlowBrowser;
    // Shown: every cover has been drawn once.
    QTRY_COMPARE(strip->thumbnailState, (QVector<int>{1, 0, 1}));
    QCOMPARE(strip->coverPicture(0).pixel(10, 100), qRgb(255, 0, 0));
    QCOMPARE(strip->coverPicture(1), strip->placeholderPictures.value("PNG"));
    QVERIFY(strip->coverPicture(2).isNull());
}

LX_GUI_TEST_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
