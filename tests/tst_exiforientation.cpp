/*
 * Checks jpegExifOrientation on JPEG bytes read through a QBuffer, on a missing path and on a null
 * device. initTestCase encodes a small picture once with plainJpeg; each row then splices an APP1
 * segment, built with orientationSegment, exifSegment, tiff or segment, in after the start marker
 * or elsewhere. Valid orientations 1 to 8 are expected back in either byte order; every malformed,
 * truncated or out-of-range input is expected to give 1.
 */
#include "exiffixtures.h"
#include "exiforientation.h"

#include <QBuffer>
#include <QTest>

using namespace exiffixture;

class TestExifOrientation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void orientation_data();
    void orientation();
    void everyTruncationGivesOne();
    void missingFile();

private:
    QByteArray m_jpeg;
};

void TestExifOrientation::initTestCase()
{
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    m_jpeg = plainJpeg(picture);
    // Because the picture starts with APP0 and then the image data, "no APP1" rows really have
    // none, and mid(2) begins at APP0.
    QVERIFY(m_jpeg.startsWith("\xff\xd8\xff\xe0")); // Qt writes a JFIF APP0 first
}

// The orientation of the first APP1 segment in either byte order; 1 for
// everything that is not a well-formed Exif orientation in range.
void TestExifOrientation::orientation_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("expected");

    const QByteArray body = m_jpeg.mid(2); // JFIF APP0 and the picture
    const QByteArray soi("\xff\xd8", 2);
    // The usual rotations, each in big- and little-endian form.
    for (int o : {1, 3, 6, 8}) {
        QTest::addRow("big-endian %d", o) << soi + orientationSegment(o) + body << o;
        QTest::addRow("little-endian %d", o) << soi + orientationSegment(o, true) + body << o;
    }
    QTest::newRow("mirrored 2") << soi + orientationSegment(2) + body << 2;
    QTest::newRow("mirrored 7 little-endian") << soi + orientationSegment(7, true) + body << 7;
    QTest::newRow("after other segments")
        << m_jpeg.left(20) + orientationSegment(6) + m_jpeg.mid(20) << 6;
    QTest::newRow("after other tags")
        << soi + exifSegment(tiff({{0x010f, 5}, {0x0110, 9}, {0x0112, 8}}, true)) + body << 8;
    // The third tiff argument moves the directory further into the TIFF data, per the row name.
    QTest::newRow("directory further on")
        << soi + exifSegment(tiff({{0x0112, 3}}, false, 20)) + body << 3;

    QTest::newRow("no APP1") << m_jpeg << 1;
    QTest::newRow("no orientation tag")
        << soi + exifSegment(tiff({{0x010f, 6}}, false)) + body << 1;
    // Only the first APP1 counts: an XMP segment before the Exif one gives 1.
    QTest::newRow("first APP1 is not Exif")
        << soi + segment(0xe1, "http://ns.adobe.com/xap/1.0/\0<x/>") + orientationSegment(6) + body
        << 1;
    QTest::newRow("value 0") << soi + orientationSegment(0) + body << 1;
    QTest::newRow("value 9") << soi + orientationSegment(9) + body << 1;
    QTest::newRow("unknown byte order")
        << soi + exifSegment("MI" + tiff({{0x0112, 6}}, false).mid(2)) + body << 1;
    QTest::newRow("magic not 42") << soi + exifSegment(tiff({{0x0112, 6}}, false, 8, 43)) + body
                                  << 1;
    QTest::newRow("directory past the end")
        << soi + exifSegment(tiff({{0x0112, 6}}, false, 0x7fffff00)) + body << 1;
    // Lengths 0 and 1 are smaller than the two bytes the length field takes itself, so the walk
    // must stop there.
    QTest::newRow("segment length 0")
        << soi + QByteArray("\xff\xe0\x00\x00", 4) + orientationSegment(6) + body << 1;
    QTest::newRow("segment length 1")
        << soi + QByteArray("\xff\xe0\x00\x01", 4) + orientationSegment(6) + body << 1;
    QTest::newRow("segment longer than the file")
        << soi + QByteArray("\xff\xe0\xff\xf0", 4) + orientationSegment(6) << 1;
    QTest::newRow("end of image first")
        << soi + QByteArray("\xff\xd9", 2) + orientationSegment(6) + body << 1;
    // A stray byte where the next marker should be ends the search.
    QTest::newRow("no marker after a segment")
        << soi + segment(0xe0, "abc") + "x" + orientationSegment(6) + body << 1;
    QTest::newRow("not a JPEG") << QByteArray("\x89PNG\r\n\x1a\n", 8) + orientationSegment(6) << 1;
    QTest::newRow("empty") << QByteArray() << 1;
    QTest::newRow("start marker only") << soi << 1;

    QByteArray manyEntries = tiff({}, false);
    // Bytes 8 and 9 of the TIFF data are the entry count. 65535 entries of 12 bytes each cannot
    // fit, so the result must be 1 without reading past the end.
    manyEntries[8] = char(0xff);
    manyEntries[9] = char(0xff); // 65535 entries, none present
    QTest::newRow("entry count beyond the file") << soi + exifSegment(manyEntries) << 1;
}

void TestExifOrientation::orientation()
{
    QFETCH(QByteArray, file);
    QFETCH(int, expected);
    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(jpegExifOrientation(&buffer), expected);
}

// A file cut anywhere before the end of the orientation entry gives 1; from
// there on the value is found.
void TestExifOrientation::everyTruncationGivesOne()
{
    // The little-endian orientation 6 segment goes right after SOI. By the sum below, the value
    // ends at byte 34.
    const QByteArray file = m_jpeg.left(2) + orientationSegment(6, true) + m_jpeg.mid(2);
    // SOI 2, marker and length 4, "Exif\0\0" 6, TIFF header 8, count 2,
    // tag, type and count 8, value field 4.
    const int valueEnd = 2 + 4 + 6 + 8 + 2 + 8 + 4;
    // Every prefix length up to 64 is tried, then lengths in steps of 97 up to the full file.
    for (int n = 0; n <= file.size(); n += n < 64 ? 1 : 97) {
        QByteArray prefix = file.left(n);
        QBuffer buffer(&prefix);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(jpegExifOrientation(&buffer), n < valueEnd ? 1 : 6);
    }
}

void TestExifOrientation::missingFile()
{
    QCOMPARE(jpegExifOrientation(QStringLiteral("/nonexistent/folder/photo.jpg")), 1);
    // A null device also falls back to 1.
    QCOMPARE(jpegExifOrientation(static_cast<QIODevice *>(nullptr)), 1);
}

QTEST_GUILESS_MAIN(TestExifOrientation)
#include "tst_exiforientation.moc"
