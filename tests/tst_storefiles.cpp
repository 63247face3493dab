// The store files' byte layouts, checked against bytes built here from the
// layouts alone (the pictures are PNG files assembled chunk by chunk).

#include "pngbytes.h"

#include "readaheadfile.h"
#include "storefiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using storefiles::ThumbnailEntry;

namespace {

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A string as the 4.6 stream format lays it out: byte count, UTF-16LE.
QByteArray str(const QString &s)
{
    QByteArray b = le32(quint32(s.size() * 2));
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xff));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

// An 8-bit RGBA PNG file; idat replaces the pixel data when given.
QByteArray png(int width, int height, QRgb colour, const QByteArray &idat = {})
{
    return idat.isNull() ? solidPng(width, height, colour)
                         : pngWithPixelData(quint32(width), quint32(height), idat);
}

QByteArray picture(int width, int height, QRgb colour)
{
    return le32(1) + png(width, height, colour);
}

bool samePixels(const QImage &a, const QImage &b)
{
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

QImage filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A thumbnail file of four entries: two small pictures, a null one and one
// of a cover's full size.
QByteArray fourThumbnails()
{
    return le32(1) + le32(4) + str("a.png") + picture(2, 3, qRgba(255, 0, 0, 255)) + str("b.png") +
           le32(0) + str("c.png") + picture(1, 1, qRgba(0, 0, 255, 128)) + str("cover.png") +
           picture(256, 256, qRgb(0, 9, 0));
}

// A PNG whose pixel data is stored uncompressed, so that its one data chunk
// is about as large as the pixels: width x height RGBA of a few shades.
QByteArray uncompressedPng(int width, int height)
{
    QByteArray raw;
    for (int y = 0; y < height; ++y) {
        raw.append('\0');
        for (int x = 0; x < width; ++x)
            raw.append(char(x)).append(char(y)).append(char(x ^ y)).append(char(255));
    }
    return pngWithPixelData(quint32(width), quint32(height), qCompress(raw, 0).mid(4));
}

// Eight entries whose pictures' data chunks are each longer than a far
// jump of the file's read-ahead, and a null picture.
QByteArray largeThumbnails()
{
    QByteArray bytes = le32(1) + le32(9) + str("null.png") + le32(0);
    for (int i = 0; i < 8; ++i)
        bytes += str(QStringLiteral("large %1.png").arg(i)) + le32(1) +
                 uncompressedPng(100 + i, 90 + 2 * i);
    return bytes;
}

// The types of a PNG file's chunks, in order.
QList<QByteArray> chunkTypes(const QByteArray &png)
{
    QList<QByteArray> types;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        types << png.mid(at + 4, 4);
        at += 12 + qFromBigEndian<quint32>(png.constData() + at);
    }
    return types;
}

struct Located
{
    bool sound = false;
    QList<storefiles::ThumbnailPlace> places;
    qint64 bytesRead = 0; // from a file
};

// Locates the thumbnails in bytes, from a buffer (maxBlock 0) or from a file
// read ahead in blocks of at most maxBlock bytes.
Located locate(const QByteArray &bytes, int maxBlock)
{
    Located located;
    if (maxBlock == 0) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        located.sound = storefiles::locateThumbnails(&buffer, &located.places);
        return located;
    }
    QTemporaryDir dir;
    QFile file(dir.filePath("t.lxi"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return located;
    file.close();
    ReadAheadFile blocks(&file, maxBlock);
    if (!file.open(QIODevice::ReadOnly) || !blocks.open(QIODevice::ReadOnly)) return located;
    located.sound = storefiles::locateThumbnails(&blocks, &located.places);
    located.bytesRead = blocks.bytesRead();
    return located;
}

QStringList describe(const QList<storefiles::ThumbnailPlace> &places)
{
    QStringList out;
    for (const storefiles::ThumbnailPlace &place : places)
        out << QStringLiteral("%1@%2+%3").arg(place.fileName).arg(place.offset).arg(place.length);
    return out;
}

using Maps = QMap<QString, QString>[3];

// "mode:key=value" per entry, maps in mode order.
QStringList describe(const Maps &maps)
{
    QStringList out;
    for (int m = 0; m < 3; ++m)
        for (auto it = maps[m].cbegin(); it != maps[m].cend(); ++it)
            out << QStringLiteral("%1:%2=%3").arg(m + 1).arg(it.key(), it.value());
    return out;
}

} // namespace

class TestStoreFiles : public QObject
{
    Q_OBJECT
private slots:
    void favoritesLayout();
    void visitedFoldersLayout();
    void thumbnailsRead();
    void thumbnailsWrite();
    void thumbnailsLocated_data();
    void thumbnailsLocated();
    void thumbnailsLocatedInParts_data();
    void thumbnailsLocatedInParts();
    void corruptFiles_data();
    void corruptFiles();
    void thumbnailFileNames_data();
    void thumbnailFileNames();
    void longFolderNames_data();
    void longFolderNames();
    void safeThumbnailNames_data();
    void safeThumbnailNames();
    void failedSaveKeepsWhatWasThere_data();
    void failedSaveKeepsWhatWasThere();
};

// Favourites: version 1, count, then path and mode per entry, in list order.
void TestStoreFiles::favoritesLayout()
{
    const QStringList folders{"/data/scans", QString::fromUtf8("/home/u/Bilder Ü")};
    const QList<int> modes{1, 3};
    const QByteArray golden =
        le32(1) + le32(2) + str(folders[0]) + le32(1) + str(folders[1]) + le32(3);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(storefiles::writeFavorites(&out, folders, modes));
    QCOMPARE(out.data(), golden);

    QBuffer in;
    in.setData(golden);
    in.open(QIODevice::ReadOnly);
    QStringList readFolders;
    QList<int> readModes;
    QVERIFY(storefiles::readFavorites(&in, &readFolders, &readModes));
    QCOMPARE(readFolders, folders);
    QCOMPARE(readModes, modes);
}

// Visited folders: three maps, each written from the largest key down, as
// the older generation wrote them; either order reads back.
void TestStoreFiles::visitedFoldersLayout()
{
    Maps maps;
    maps[0] = {{"/a", "a_1_t.lxi"}, {"/b", "b_1_t.lxi"}};
    maps[2] = {{"/c", "c_3_t.lxi"}};
    const QByteArray descending = le32(2) + str("/b") + str("b_1_t.lxi") + str("/a") +
                                  str("a_1_t.lxi") + le32(0) + le32(1) + str("/c") +
                                  str("c_3_t.lxi");
    const QByteArray ascending = le32(2) + str("/a") + str("a_1_t.lxi") + str("/b") +
                                 str("b_1_t.lxi") + le32(0) + le32(1) + str("/c") +
                                 str("c_3_t.lxi");

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(storefiles::writeVisitedFolders(&out, maps));
    QCOMPARE(out.data(), descending);

    for (const QByteArray &bytes : {descending, ascending}) {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        Maps read;
        read[1] = {{"stale", "x.lxi"}};
        QVERIFY(storefiles::readVisitedFolders(&in, read));
        QCOMPARE(describe(read), describe(maps));
    }
}

// A thumbnail file holds name and picture per entry; a picture is a marker
// followed by a PNG file without a length of its own, or 0 for none.
void TestStoreFiles::thumbnailsRead()
{
    const QByteArray bytes = fourThumbnails();
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QList<ThumbnailEntry> entries;
    QVERIFY(storefiles::readThumbnails(&in, &entries));
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries[0].fileName, QStringLiteral("a.png"));
    QVERIFY(samePixels(entries[0].picture, filled(2, 3, qRgba(255, 0, 0, 255))));
    QCOMPARE(entries[1].fileName, QStringLiteral("b.png"));
    QVERIFY(entries[1].picture.isNull());
    QCOMPARE(entries[2].fileName, QStringLiteral("c.png"));
    QCOMPARE(entries[2].picture.pixel(0, 0), qRgba(0, 0, 255, 128));
    // A cover's own size is the largest read.
    QCOMPARE(entries[3].picture.size(), QSize(256, 256));
}

void TestStoreFiles::thumbnailsWrite()
{
    const QImage image = filled(4, 2, qRgba(10, 200, 30, 255));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(storefiles::writeThumbnails(&out, {{"x.jpg", image, {}}, {"y.gif", QImage(), {}}}));
    const QByteArray bytes = out.data();

    const QByteArray head = le32(1) + le32(2) + str("x.jpg") + le32(1);
    QVERIFY(bytes.startsWith(head));
    // The PNG runs up to the end of its IEND chunk (empty body, 4-byte CRC).
    const qsizetype iend = bytes.indexOf("IEND", head.size());
    QVERIFY(iend > 0);
    const QByteArray pngBytes = bytes.mid(head.size(), iend + 8 - head.size());
    QVERIFY(pngBytes.startsWith("\x89PNG\r\n\x1a\n"));
    QVERIFY(samePixels(QImage::fromData(pngBytes, "PNG"), image));
    QCOMPARE(bytes.mid(iend + 8), str("y.gif") + le32(0));

    // A picture whose pixels the PNG writer spreads over several chunks is
    // stored with them in one.
    QImage busy(200, 150, QImage::Format_ARGB32);
    quint32 noise = 1;
    for (int y = 0; y < busy.height(); ++y)
        for (int x = 0; x < busy.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            busy.setPixel(x, y, qRgb(x, int(noise >> 24), y));
        }
    QByteArray written;
    QBuffer writer(&written);
    writer.open(QIODevice::WriteOnly);
    QVERIFY(QImageWriter(&writer, "png").write(busy));
    QVERIFY(chunkTypes(written).count("IDAT") > 1);
    const QByteArray stored = storefiles::thumbnailPng(busy);
    QList<QByteArray> joined = chunkTypes(written);
    joined.removeAll("IDAT");
    joined.insert(chunkTypes(written).indexOf("IDAT"), "IDAT");
    QCOMPARE(chunkTypes(stored), joined);
    QVERIFY(samePixels(storefiles::decodeThumbnail(stored), busy));
}

// Read through without decoding, a thumbnail file gives the place of every
// picture, from a buffer or from a file read ahead in blocks (here also
// smaller than a chunk); the bytes there decode to the pictures the full
// read gives, and written back as they are they make the same file. A file
// read ahead skips the large data chunks unread.
void TestStoreFiles::thumbnailsLocated_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxBlock"); // 0: a buffer
    for (const auto &[name, bytes] :
         {std::pair{"small pictures", fourThumbnails()}, std::pair{"large", largeThumbnails()}}) {
        QTest::addRow("%s, buffer", name) << bytes << 0;
        QTest::addRow("%s, file in blocks of 7 bytes", name) << bytes << 7;
        QTest::addRow("%s, file in blocks of 1 MiB", name) << bytes << (1 << 20);
    }
}

void TestStoreFiles::thumbnailsLocated()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxBlock);

    const Located located = locate(bytes, maxBlock);
    QVERIFY(located.sound);
    const QList<storefiles::ThumbnailPlace> &places = located.places;
    QBuffer full;
    full.setData(bytes);
    full.open(QIODevice::ReadOnly);
    QList<ThumbnailEntry> read;
    QVERIFY(storefiles::readThumbnails(&full, &read));
    QCOMPARE(places.size(), read.size());

    QList<ThumbnailEntry> stored;
    for (int i = 0; i < places.size(); ++i) {
        const storefiles::ThumbnailPlace &place = places[i];
        QCOMPARE(place.fileName, read[i].fileName);
        const QByteArray pngBytes = bytes.mid(place.offset, place.length);
        QCOMPARE(place.length == 0, read[i].picture.isNull());
        if (place.length > 0) {
            QVERIFY(pngBytes.startsWith("\x89PNG\r\n\x1a\n"));
            QVERIFY(pngBytes.endsWith(QByteArray("IEND", 4) + QByteArray::fromHex("ae426082")));
            QVERIFY(samePixels(storefiles::decodeThumbnail(pngBytes), read[i].picture));
        }
        stored.append({place.fileName, QImage(), pngBytes});
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(storefiles::writeThumbnails(&out, stored));
    QCOMPARE(out.data(), bytes);
    if (bytes == largeThumbnails() && maxBlock > ReadAheadFile::farJump)
        QVERIFY2(located.bytesRead * 20 < bytes.size(),
                 qPrintable(QString::number(located.bytesRead)));

    // A picture larger than a cover is not decoded from its bytes either.
    QVERIFY(storefiles::decodeThumbnail(png(257, 1, qRgb(7, 7, 7))).isNull());
    QVERIFY(storefiles::decodeThumbnail(QByteArray(40, 'x')).isNull());
}

void TestStoreFiles::thumbnailsLocatedInParts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray endChunk = pngChunk("IEND", {});
    const QByteArray a = str("a.png") + picture(2, 3, qRgb(255, 0, 0));
    const QByteArray b = str("b.png") + picture(3, 2, qRgb(0, 255, 0));
    const QByteArray none = str("none.png") + le32(0);
    QTest::newRow("small pictures") << fourThumbnails();
    QTest::newRow("large pictures") << largeThumbnails();
    QTest::newRow("null pictures in a row")
        << le32(1) + le32(7) + a + none + none + b + none + none + a;
    // Bytes that look like a picture's end where no entry follows.
    QTest::newRow("end chunk inside a name")
        << le32(1) + le32(4) + a + le32(16) + endChunk + QByteArray("x\0y\0", 4) + le32(0) + b + a;
    QTest::newRow("end chunk inside pixel data") << le32(1) + le32(4) + a + str("c") + le32(1) +
                                                        png(1, 1, 0, "ab" + endChunk + "cd") + b +
                                                        a;
    QTest::newRow("count smaller than the entries") << le32(1) + le32(2) + a + b + a + b;
    QTest::newRow("negative count") << le32(1) + le32(quint32(-1)) + a + b;
    QTest::newRow("picture wider than a cover")
        << le32(1) + le32(3) + a + str("w") + picture(257, 1, qRgb(7, 7, 7)) + b;
    QTest::newRow("odd name length after pictures")
        << le32(1) + le32(4) + a + b + le32(7) + "bbbbbbb" + le32(0) + a;
    QTest::newRow("truncated") << fourThumbnails().chopped(10);
    QTest::newRow("count too large") << le32(1) + le32(9) + a + b + a;
}

// Walked in parts side by side, a thumbnail file gives exactly the places
// and the verdict of one walk from the start, wherever the parts are cut.
void TestStoreFiles::thumbnailsLocatedInParts()
{
    QFETCH(QByteArray, bytes);
    const Located whole = locate(bytes, 0);
    QTemporaryDir dir;
    QFile file(dir.filePath("t.lxi"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint64 step = qMax<qint64>(1, bytes.size() / 200);
    for (qint64 partSize = 64; partSize < bytes.size() + 64; partSize += step) {
        QList<storefiles::ThumbnailPlace> places;
        const bool sound = storefiles::locateThumbnailsInParts(&file, &places, partSize);
        QCOMPARE(sound, whole.sound);
        QCOMPARE(describe(places), describe(whole.places));
    }
}

void TestStoreFiles::corruptFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("kept");

    const QByteArray fav = le32(1);
    QTest::newRow("favourites: count too large")
        << "favourites" << fav + le32(5) + str("/a") + le32(1) + str("/b") + le32(2)
        << QStringList{"/a:1", "/b:2"};
    QTest::newRow("favourites: odd string length")
        << "favourites"
        << fav + le32(3) + str("/a") + le32(1) + le32(3) + "xyz" + str("/c") + le32(3)
        << QStringList{"/a:1"};
    QTest::newRow("favourites: truncated mode")
        << "favourites" << fav + le32(2) + str("/a") + le32(2) + str("/b") + "\x01\x00"
        << QStringList{"/a:2"};
    QTest::newRow("favourites: string longer than the file")
        << "favourites" << fav + le32(1) + le32(0xfffffff0u) + "ab" << QStringList{};
    QTest::newRow("favourites: empty file") << "favourites" << QByteArray() << QStringList{};

    const QByteArray map1 = le32(1) + str("/p") + str("p.lxi");
    QTest::newRow("visited: count too large keeps that map's entries, not the later maps")
        << "visited"
        << map1 + le32(4) + str("/r") + str("r.lxi") + le32(1) + str("/s") + str("s.lxi")
        << QStringList{"1:/p=p.lxi", "2:/r=r.lxi"};
    QTest::newRow("visited: damaged second entry of the first map")
        << "visited"
        << le32(2) + str("/a") + str("a.lxi") + le32(5) + "abcde" + le32(0) + le32(1) + str("/s") +
               str("s.lxi")
        << QStringList{"1:/a=a.lxi"};
    QTest::newRow("visited: odd string length in the first map")
        << "visited" << le32(1) + le32(5) + "abcde" + le32(0) + le32(1) + str("/s") + str("s.lxi")
        << QStringList{};
    QTest::newRow("visited: truncated")
        << "visited" << map1 + le32(1) + str("/r") << QStringList{"1:/p=p.lxi"};

    const QByteArray thumbs = le32(1) + le32(3) + str("a") + picture(1, 1, qRgb(1, 2, 3));
    const QByteArray good = str("c") + picture(1, 1, qRgb(4, 5, 6));
    QTest::newRow("thumbnails: count too large")
        << "thumbnails" << le32(1) + le32(9) + str("a") + picture(1, 1, qRgb(1, 2, 3))
        << QStringList{"a"};
    QTest::newRow("thumbnails: odd string length")
        << "thumbnails" << thumbs + le32(7) + "bbbbbbb" + le32(0) + good << QStringList{"a"};
    QTest::newRow("thumbnails: undecodable picture drops only its entry")
        << "thumbnails"
        << thumbs + str("b") + le32(1) + png(1, 1, 0, QByteArray("not deflate data")) + good
        << QStringList{"a", "c"};
    QTest::newRow("thumbnails: picture wider than a cover")
        << "thumbnails" << thumbs + str("b") + picture(257, 1, qRgb(7, 7, 7)) + good
        << QStringList{"a", "c"};
    QTest::newRow("thumbnails: picture taller than a cover")
        << "thumbnails" << thumbs + str("b") + picture(1, 257, qRgb(7, 7, 7)) + good
        << QStringList{"a", "c"};
    QTest::newRow("thumbnails: picture without a header chunk")
        << "thumbnails"
        << thumbs + str("b") + le32(1) + QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IEND", {}) +
               good
        << QStringList{"a", "c"};
    QTest::newRow("thumbnails: picture without a PNG signature")
        << "thumbnails" << thumbs + str("b") + le32(1) + QByteArray(40, 'x') + good
        << QStringList{"a"};
    QTest::newRow("thumbnails: chunk longer than the file")
        << "thumbnails"
        << thumbs + str("b") + le32(1) + QByteArray("\x89PNG\r\n\x1a\n", 8) +
               pngBigEndian32(0x7ffffff0u) + "IDATxx"
        << QStringList{"a"};
    // The data chunk of these is skipped unread when the file is read ahead.
    const QByteArray head = QByteArray("\x89PNG\r\n\x1a\n", 8) +
                            uncompressedPng(1, 1).mid(8, 25); // signature, header chunk
    const QByteArray longData(3 * ReadAheadFile::farJump, 'p');
    QTest::newRow("thumbnails: file ends in a skipped chunk's CRC")
        << "thumbnails"
        << thumbs + str("b") + le32(1) + head + pngBigEndian32(quint32(longData.size())) + "IDAT" +
               longData + "\x01\x02"
        << QStringList{"a"};
    QTest::newRow("thumbnails: file ends after a skipped chunk")
        << "thumbnails" << thumbs + str("b") + le32(1) + head + pngChunk("IDAT", longData)
        << QStringList{"a"};
    QTest::newRow("thumbnails: truncated inside a picture")
        << "thumbnails" << thumbs + str("b") + le32(1) + png(2, 2, qRgb(9, 9, 9)).left(30)
        << QStringList{"a"};
}

// Readers keep what they read before a fault and never go on from a
// position they cannot trust; none of these files reads as sound.
void TestStoreFiles::corruptFiles()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, kept);

    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QStringList actual;
    bool sound = true;
    if (kind == "favourites") {
        QStringList folders;
        QList<int> modes;
        sound = storefiles::readFavorites(&in, &folders, &modes);
        QCOMPARE(folders.size(), modes.size());
        for (int i = 0; i < folders.size(); ++i)
            actual << folders[i] + ":" + QString::number(modes[i]);
    } else if (kind == "visited") {
        Maps maps;
        sound = storefiles::readVisitedFolders(&in, maps);
        actual = describe(maps);
    } else {
        QList<ThumbnailEntry> entries;
        sound = storefiles::readThumbnails(&in, &entries);
        for (const ThumbnailEntry &e : entries) {
            actual << e.fileName;
            QVERIFY(!e.picture.isNull());
        }
        // Read through without decoding: the same entries, once the pictures
        // that do not decode are left out; from a file read ahead, in small
        // blocks or large, the same places.
        const Located located = locate(bytes, 0);
        QStringList decodable;
        for (const storefiles::ThumbnailPlace &place : located.places)
            if (!storefiles::decodeThumbnail(bytes.mid(place.offset, place.length)).isNull())
                decodable << place.fileName;
        QCOMPARE(decodable, kept);
        for (const int maxBlock : {5, 1 << 20}) {
            const Located fromFile = locate(bytes, maxBlock);
            QCOMPARE(fromFile.sound, located.sound);
            QCOMPARE(describe(fromFile.places), describe(located.places));
            QVERIFY(fromFile.bytesRead <= bytes.size());
        }
    }
    QVERIFY(!sound);
    QCOMPARE(actual, kept);
}

void TestStoreFiles::thumbnailFileNames_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("serial");
    QTest::addColumn<QString>("name");
    QTest::newRow("folder") << "/data/Scan 3" << 1 << 1 << "Scan 3_1_2010-02-10T14-05-09.lxi";
    QTest::newRow("second of a second")
        << "/data/Scan 3" << 1 << 2 << "Scan 3_1_2010-02-10T14-05-09-2.lxi";
    QTest::newRow("drive root") << "C:/" << 3 << 1 << "C_3_2010-02-10T14-05-09.lxi";
    QTest::newRow("root") << "/" << 2 << 1 << "_2_2010-02-10T14-05-09.lxi";
    QTest::newRow("trailing slash")
        << "/data/scans/" << 1 << 1 << "scans_1_2010-02-10T14-05-09.lxi";
}

// "%1_%2_%3.lxi": last folder name, mode, local time with '-' for ':'.
void TestStoreFiles::thumbnailFileNames()
{
    QFETCH(QString, folder);
    QFETCH(int, mode);
    QFETCH(int, serial);
    QFETCH(QString, name);
    const QDateTime when(QDate(2010, 2, 10), QTime(14, 5, 9, 250));
    const QString made = storefiles::thumbnailFileName(folder, mode, when, serial);
    QCOMPARE(made, name);
    QVERIFY(storefiles::isThumbnailFileName(made));
}

void TestStoreFiles::longFolderNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");
    // The rest of the file name, "_1_2010-02-10T14-05-09.lxi", takes 26 bytes.
    QTest::newRow("fits exactly") << QString(222, 'a') << false;
    QTest::newRow("one byte too long") << QString(223, 'a') << true;
    QTest::newRow("longest folder name") << QString(255, 'a') << true;
    QTest::newRow("two-byte characters") << QString(127, QChar(0xdc)) << true;
    const QString clef = QString::fromUtf8("\xf0\x9d\x84\x9e"); // 4 bytes, 2 code units
    QTest::newRow("four-byte characters") << clef.repeated(60) << true;
    QTest::newRow("four-byte characters after one byte") << "x" + clef.repeated(60) << true;
}

// A folder name too long for a file name is cut at a whole character and
// tagged with a hash of the whole name: the name fits, keeps the pattern and
// differs from that of a folder whose name differs only at its end.
void TestStoreFiles::longFolderNames()
{
    QFETCH(QString, name);
    QFETCH(bool, cut);
    const QDateTime when(QDate(2010, 2, 10), QTime(14, 5, 9));
    const QString rest = QStringLiteral("_1_2010-02-10T14-05-09.lxi");
    for (int serial : {1, 12}) {
        const QString made = storefiles::thumbnailFileName("/data/" + name, 1, when, serial);
        QVERIFY(QFile::encodeName(made).size() <= storefiles::maxStoreFileNameBytes);
        QCOMPARE(QString::fromUtf8(made.toUtf8()), made); // no half character
        QVERIFY(storefiles::isThumbnailFileName(made));
        if (serial > 1) continue;
        QVERIFY(made.endsWith(rest));
        const QString part = made.chopped(rest.size());
        if (!cut) {
            QCOMPARE(part, name);
            continue;
        }
        // The cut leaves less room unused than one character takes.
        QVERIFY(QFile::encodeName(made).size() > storefiles::maxStoreFileNameBytes - 4);
        QVERIFY(part.contains(QRegularExpression("~[0-9a-f]{8}$")));
        QVERIFY(name.startsWith(part.chopped(9)));
        QString other = name;
        other[other.size() - 1] = QLatin1Char('b');
        QVERIFY(storefiles::thumbnailFileName("/data/" + other, 1, when) != made);
    }
}

void TestStoreFiles::safeThumbnailNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "Scan 3_1_2010-02-10T14-05-09.lxi" << true;
    QTest::newRow("parent folder") << "../sentinel.lxi" << false;
    QTest::newRow("absolute") << "/etc/x.lxi" << false;
    QTest::newRow("backslash") << "..\\x.lxi" << false;
    QTest::newRow("other suffix") << "FavoriteFolders.lxf" << false;
    QTest::newRow("suffix in capitals") << "x.LXI" << false;
    QTest::newRow("NUL") << QString("a") + QChar(0) + ".lxi" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot dot") << ".." << false;
}

// Only bare ".lxi" names of the store folder may be opened or deleted.
void TestStoreFiles::safeThumbnailNames()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(storefiles::isThumbnailFileName(name), safe);
}

void TestStoreFiles::failedSaveKeepsWhatWasThere_data()
{
    QTest::addColumn<bool>("commitFails");
    QTest::newRow("write fails") << false;
    QTest::newRow("final rename fails") << true;
}

// A save that fails, in its write or in replacing the file at the end, is
// reported; what stood at the path stays as it was and no temporary file is
// left.
void TestStoreFiles::failedSaveKeepsWhatWasThere()
{
    QFETCH(bool, commitFails);
    QTemporaryDir dir;
    const QString path = dir.filePath("VisitedFolders.lxv");
    QVERIFY(storefiles::saveFileSafely(path, [](QIODevice *d) { return d->write("old") == 3; }));
    const bool saved = storefiles::saveFileSafely(path, [&](QIODevice *d) {
        if (!commitFails) {
            d->write("half");
            return false;
        }
        // The file is open; the path now names a folder that no rename may
        // replace.
        QFile::remove(path);
        QDir().mkpath(path + "/inside");
        return d->write("new") == 3;
    });
    QVERIFY(!saved);
    QStringList expected{"VisitedFolders.lxv"};
    if (commitFails) {
        QVERIFY(QFileInfo(path + "/inside").isDir());
        expected.clear();
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old"));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), expected);
}

QTEST_GUILESS_MAIN(TestStoreFiles)
#include "tst_storefiles.moc"
