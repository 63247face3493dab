/*
 * Checks that DocRawData reads a DICOM slice from a file written by the test's DICOM writer into a
 * FixtureFolder. The cases cover byte orders, explicit and implicit VRs, with and without a
 * preamble, header texts and numbers, pixel statistics, damaged files, and the LXSTCore wrapper.
 * Each case builds a DicomContent from fourPixelSlice, patches elements with setElement or
 * removeElement, and serialises it with writeDicom. It then loads the result through load() into a
 * fresh DocRawData owned by a local LXSTCore. Data-driven slots pair with their _data functions
 * through QFETCH column names, so a column's name and type must match in both.
 */
#include "dicomwriter.h"
#include "docrawdata.h"
#include "lxstcore.h"
#include "vmrwriter.h"
#include "fixturefolder.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <clocale>
#include <cmath>
#include <cstdlib>

// Lets DicomElement be a QTest column type; without it addColumn<DicomElement> and QFETCH in
// headerTexts would not compile.
Q_DECLARE_METATYPE(DicomElement)

namespace {

// One negative value and two at or above 100, so the stored-as-0 rule and the statistics threshold
// both show in the default slice.
const QVector<qint16> FourPixels = {-5, 50, 100, 300};

DicomContent fourPixelSlice(bool bigEndian = false, bool explicitVR = false, bool preamble = true)
{
    // Two rows by two columns matches the four values, so rows times columns never exceeds the
    // pixels present.
    return dicomSlice(2, 2, FourPixels, bigEndian, explicitVR, preamble);
}

// Replaces the element with the given tag, or adds it before the pixels.
void setElement(DicomContent &d, const DicomElement &e)
{
    // Only the first element with a matching group and element is replaced; a tag added twice
    // beforehand keeps its second copy.
    for (DicomElement &old : d.elements) {
        if (old.group == e.group && old.element == e.element) {
            old = e;
            return;
        }
    }
    d.elements.append(e);
}

void removeElement(DicomContent &d, quint16 group, quint16 element)
{
    // Unlike setElement, this drops every element with the tag, not just the first.
    d.elements.removeIf(
        [=](const DicomElement &e) { return e.group == group && e.element == element; });
}

} // namespace

class TestDocRawData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void forms_data();
    void forms();
    void headerTexts_data();
    void headerTexts();
    void numbersIgnoreTheLocale();
    void statistics_data();
    void statistics();
    void headerEndsAtHighGroup();
    void obPixelDataTakenAsImplicit();
    void largeSliceLoads();
    void failures_data();
    void failures();
    void trimText_data();
    void trimText();
    void coreKeepsSliceOnFailure();

private:
    // Every call writes to the same name, so each load overwrites the previous fixture file.
    bool load(DocRawData &doc, const QByteArray &bytes);
    FixtureFolder m_dir;
};

void TestDocRawData::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

bool TestDocRawData::load(DocRawData &doc, const QByteArray &bytes)
{
    return doc.load(m_dir.write("t.dcm", bytes));
}

void TestDocRawData::forms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("dataOrder");
    QTest::addColumn<int>("metaOrder");
    QTest::addColumn<bool>("explicitVR");
    QTest::addColumn<QVector<qint16>>("pixels");

    // The -5 of FourPixels reads back as 0, since negative values are stored as 0.
    const QVector<qint16> stored = {0, 50, 100, 300};
    QTest::newRow("preamble, implicit little-endian")
        << writeDicom(fourPixelSlice(false, false, true)) << 1 << 1 << false << stored;
    QTest::newRow("preamble, explicit little-endian")
        << writeDicom(fourPixelSlice(false, true, true)) << 1 << 1 << true << stored;
    QTest::newRow("bare, implicit little-endian")
        << writeDicom(fourPixelSlice(false, false, false)) << 1 << 1 << false << stored;
    // Byte order is reported as 1 for little-endian and 2 for big-endian, and both orders come out
    // the same for the data set and the meta group when there is no preamble.
    QTest::newRow("bare, explicit big-endian")
        << writeDicom(fourPixelSlice(true, true, false)) << 2 << 2 << true << stored;
    QTest::newRow("bare, implicit big-endian")
        << writeDicom(fourPixelSlice(true, false, false)) << 2 << 2 << false << stored;
    // The meta group is little-endian, the data set big-endian.
    QTest::newRow("preamble, explicit big-endian")
        << writeDicom(fourPixelSlice(true, true, true)) << 2 << 1 << true << stored;
}

// Every form is found by the pixel-data scan and parsed in its byte order.
void TestDocRawData::forms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, dataOrder);
    QFETCH(int, metaOrder);
    QFETCH(bool, explicitVR);
    QFETCH(QVector<qint16>, pixels);
    LXSTCore core;
    DocRawData doc(&core);
    QVERIFY(load(doc, bytes));
    QCOMPARE(doc.dataByteOrder, dataOrder);
    QCOMPARE(doc.metaByteOrder, metaOrder);
    QCOMPARE(doc.explicitVR, explicitVR);
    QCOMPARE(doc.rows, 2);
    QCOMPARE(doc.columns, 2);
    QCOMPARE(doc.bitsAllocated, 16);
    QCOMPARE(QByteArray(doc.modality), QByteArray("MR"));
    QCOMPARE(QByteArray(doc.patientName), QByteArray("Phantom^Head"));
    QCOMPARE(QByteArray(doc.imagePositionPatient), QByteArray("-120\\-130\\1.5 "));
    QCOMPARE(doc.sliceThickness, 1.2f);
    QCOMPARE(doc.spacingBetweenSlices, 1.5f);
    QCOMPARE(doc.sliceDistance, 1.5f);
    QCOMPARE(doc.rowSpacing, 0.9375f);
    QCOMPARE(doc.seriesNumber, 4);
    QCOMPARE(doc.instanceNumber, 1);
    QCOMPARE(doc.acquisitionNumber, 1);
    // Only the first four values are compared, because the slice holds exactly 2 x 2 pixels.
    QCOMPARE(QVector<qint16>(doc.pixels, doc.pixels + 4), pixels);
}

void TestDocRawData::headerTexts_data()
{
    QTest::addColumn<DicomElement>("element");
    QTest::addColumn<QByteArray>("modality");
    QTest::addColumn<float>("rowSpacing");
    QTest::addColumn<float>("columnSpacing");
    QTest::addColumn<float>("sliceDistance");
    auto modality = [](const QByteArray &v) { return DicomElement{0x0008, 0x0060, "CS", v}; };
    auto spacing = [](const QByteArray &v) { return DicomElement{0x0028, 0x0030, "DS", v}; };
    QTest::newRow("modality of 10 bytes kept with its blank")
        << modality("ABCDEFGHI ") << QByteArray("ABCDEFGHI ") << 0.9375f << 0.9375f << 1.5f;
    QTest::newRow("modality of 12 bytes skipped")
        << modality("ABCDEFGHIJK ") << QByteArray("<skipped>") << 0.9375f << 0.9375f << 1.5f;
    QTest::newRow("pixel spacing with backslash")
        << spacing("0.5\\0.7 ") << QByteArray("MR") << 0.5f << 0.7f << 1.5f;
    QTest::newRow("pixel spacing without backslash")
        << spacing(" 0.8\r\n") << QByteArray("MR") << 0.8f << 0.8f << 1.5f;
    QTest::newRow("pixel spacing not a number")
        << spacing("abc\\0.25") << QByteArray("MR") << 0.0f << 0.25f << 1.5f;
    QTest::newRow("long numeric text")
        << DicomElement{0x0018, 0x0088, "DS", "2.25" + QByteArray(300, ' ')} << QByteArray("MR")
        << 0.9375f << 0.9375f << 2.25f;
    QTest::newRow("negative slice thickness keeps the slice distance")
        << DicomElement{0x0018, 0x0050, "DS", "-1.0"} << QByteArray("MR") << 0.9375f << 0.9375f
        << -1.0f;
    // The modality tag carries an undefined-length sequence here; the loader steps over it, leaves
    // modality empty and still reads the patient name after it.
    QTest::newRow("sequence of undefined length")
        << DicomElement{0x0008, 0x0060, "SQ",
                        QByteArray("\xfe\xff\x00\xe0\x04\x00\x00\x00MR  ", 12), true}
        << QByteArray() << 0.9375f << 0.9375f << 1.5f;
}

// Texts within their limit keep their bytes; longer ones read "<skipped>";
// pixel spacing splits at its backslash.
void TestDocRawData::headerTexts()
{
    QFETCH(DicomElement, element);
    QFETCH(QByteArray, modality);
    QFETCH(float, rowSpacing);
    QFETCH(float, columnSpacing);
    QFETCH(float, sliceDistance);
    // Each row runs under both the implicit and the explicit VR encoding, with the same
    // expectations.
    for (bool explicitVR : {false, true}) {
        DicomContent d = fourPixelSlice(false, explicitVR);
        setElement(d, element);
        LXSTCore core;
        DocRawData doc(&core);
        QVERIFY(load(doc, writeDicom(d)));
        QCOMPARE(QByteArray(doc.modality), modality);
        QCOMPARE(doc.rowSpacing, rowSpacing);
        QCOMPARE(doc.columnSpacing, columnSpacing);
        QCOMPARE(doc.sliceDistance, sliceDistance);
        QCOMPARE(QByteArray(doc.patientName), QByteArray("Phantom^Head"));
    }
    // Without Spacing Between Slices the distance is 0.
    DicomContent d = fourPixelSlice();
    removeElement(d, 0x0018, 0x0088);
    LXSTCore core;
    DocRawData doc(&core);
    QVERIFY(load(doc, writeDicom(d)));
    QCOMPARE(doc.sliceDistance, 0.0f);
}

// Numeric texts are read with a point as the decimal separator whatever the
// process's locale says; the test makes a locale with a decimal comma of its
// own, so that it never depends on the machine's locales.
void TestDocRawData::numbersIgnoreTheLocale()
{
    const QString locales = m_dir.filePath("locales");
    QVERIFY(QDir().mkpath(locales));
    QProcess localedef;
    localedef.start("localedef",
                    {"-i", "de_DE", "-f", "UTF-8", QDir(locales).filePath("de_DE.UTF-8")});
    // Generating a locale can take a while; the wait is up to 120000 ms, and success is judged by
    // the file check below rather than by the exit code.
    localedef.waitForFinished(120000);
    QVERIFY2(QFile::exists(QDir(locales).filePath("de_DE.UTF-8/LC_NUMERIC")),
             "localedef could not make de_DE.UTF-8 (are the locales sources installed?)");

    // The current numeric locale is saved before anything changes, so the guard can put it back.
    const QByteArray before = std::setlocale(LC_NUMERIC, nullptr);
    const QByteArray locPath = qgetenv("LOCPATH");
    // Points the C library's locale search at the folder just filled, so de_DE.UTF-8 is found
    // there.
    qputenv("LOCPATH", QFile::encodeName(locales));
    // The scope guard restores the locale and LOCPATH even when a QVERIFY below returns early.
    const auto restore = qScopeGuard([&] {
        std::setlocale(LC_NUMERIC, before.constData());
        // A null result means the variable was unset to begin with, which differs from being set
        // to an empty value.
        if (locPath.isNull())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", locPath);
    });
    QVERIFY(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"));
    QCOMPARE(std::localeconv()->decimal_point, ",");
    // Shows that the locale really took effect: atof reads "2.75" as 2.0, so a parser relying on
    // it would fail the checks below.
    QCOMPARE(std::atof("2.75"), 2.0); // the C library now stops at the point

    DicomContent d = fourPixelSlice();
    // Leading blanks and a trailing unit, an exponent form, and a plus sign with blanks each test
    // the locale-free parser.
    setElement(d, dicomText(0x0018, 0x0050, "DS", " 2.75mm"));
    setElement(d, dicomText(0x0028, 0x0030, "DS", "0.5\\1e-1"));
    setElement(d, dicomText(0x0020, 0x0013, "IS", "  +17 "));
    LXSTCore core;
    DocRawData doc(&core);
    QVERIFY(load(doc, writeDicom(d)));
    QCOMPARE(doc.sliceThickness, 2.75f);
    QCOMPARE(doc.rowSpacing, 0.5f);
    QCOMPARE(doc.columnSpacing, 0.1f);
    QCOMPARE(doc.instanceNumber, 17);
}

void TestDocRawData::statistics_data()
{
    QTest::addColumn<QVector<qint16>>("values");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("stdDev");
    QTest::addColumn<QVector<qint16>>("stored");
    const double m = 400.0 / 3;
    QTest::newRow("-5 50 100 300")
        << FourPixels << m << std::sqrt(100000.0 / 3 - m * m) << QVector<qint16>{0, 50, 100, 300};
    QTest::newRow("unsigned values above 32767 become 0")
        << QVector<qint16>{qint16(40000 - 65536), 200, 200, 99} << 400.0 / 3
        << std::sqrt(80000.0 / 3 - (400.0 / 3) * (400.0 / 3)) << QVector<qint16>{0, 200, 200, 99};
    // All equal: with the count starting at 1 the mean is 4/5 of the value
    // and the spread is not 0.
    QTest::newRow("equal values") << QVector<qint16>{30001, 30001, 30001, 30001} << 24000.8
                                  << std::sqrt(30001.0 * 30001 * 4 / 5 - 24000.8 * 24000.8)
                                  << QVector<qint16>{30001, 30001, 30001, 30001};
}

// Mean and spread count the values of 100 and more with a count that starts
// at 1; negative values are stored as 0.
void TestDocRawData::statistics()
{
    QFETCH(QVector<qint16>, values);
    QFETCH(double, mean);
    QFETCH(double, stdDev);
    QFETCH(QVector<qint16>, stored);
    // The same statistics must come out whether the pixels are stored big- or little-endian.
    for (bool bigEndian : {false, true}) {
        LXSTCore core;
        DocRawData doc(&core);
        QVERIFY(load(doc, writeDicom(dicomSlice(2, 2, values, bigEndian, true, true))));
        // Float fields are compared with tolerances because the expected values are computed in
        // double.
        QVERIFY(std::fabs(doc.pixelMean - mean) < 1e-3);
        QVERIFY(std::fabs(doc.pixelStdDev - stdDev) < 1e-2);
        QCOMPARE(QVector<qint16>(doc.pixels, doc.pixels + 4), stored);
    }

    // Neither rows nor columns: one value that nothing reads, no statistics.
    DicomContent d = fourPixelSlice();
    removeElement(d, 0x0028, 0x0010);
    removeElement(d, 0x0028, 0x0011);
    LXSTCore core;
    DocRawData doc(&core);
    QVERIFY(load(doc, writeDicom(d)));
    // An absent rows or columns element leaves the field at -1.
    QCOMPARE(doc.rows, -1);
    QCOMPARE(doc.columns, -1);
    QCOMPARE(doc.pixelMean, 0.0f);
    QCOMPARE(doc.pixelStdDev, 0.0f);
}

// A group with a low byte of 0x29 or more ends the header; the pixels still
// come from the scanned offset.
void TestDocRawData::headerEndsAtHighGroup()
{
    DicomContent d = fourPixelSlice(false, true);
    // Inserted at index 2, ahead of the rows and columns, so parsing stops before reaching them
    // while modality, earlier in the list, is still read.
    d.elements.insert(2, dicomText(0x0040, 0x0244, "DA", "20260101"));
    LXSTCore core;
    DocRawData doc(&core);
    QVERIFY(load(doc, writeDicom(d)));
    QCOMPARE(QByteArray(doc.modality), QByteArray("MR"));
    QCOMPARE(QByteArray(doc.manufacturer), QByteArray());
    QCOMPARE(doc.rows, -1);
    // With rows unread, the -5 is never clamped to 0.
    QCOMPARE(doc.pixels[0], qint16(-5)); // nothing of rows x columns is processed
}

// "OB" pixel data count as implicit for the scan, so the pixels are taken from
// 4 bytes after the tag, where an explicit value's length field lies.
void TestDocRawData::obPixelDataTakenAsImplicit()
{
    DicomContent d;
    d.explicitVR = true;
    d.pixelVR = "OB";
    // 0x7f bytes would read as 0x7f7f if the pixels were taken from the value; the first value of
    // 8 is the low half of the 8-byte length instead.
    d.pixelBytes = QByteArray(8, '\x7f');
    LXSTCore core;
    DocRawData doc(&core);
    QVERIFY(load(doc, writeDicom(d)));
    QVERIFY(!doc.explicitVR);
    QCOMPARE(doc.pixels[0], qint16(8));
}

// The pixel data's own length is above the header's value limit.
void TestDocRawData::largeSliceLoads()
{
    // 1024 x 1024 pixels at 2 bytes each is 2097152 bytes, about twice the 1050000-byte value
    // limit that applies to header elements.
    const QVector<qint16> pixels = syntheticHeadSlice(1024, 0);
    LXSTCore core;
    DocRawData doc(&core);
    QVERIFY(load(doc, writeDicom(dicomSlice(1024, 1024, pixels, false, true, true))));
    QCOMPARE(doc.rows, 1024);
    // The centre pixel is compared against the source value clamped at 0, because negatives are
    // stored as 0.
    QCOMPARE(doc.pixels[512 * 1024 + 512], qMax<qint16>(pixels[512 * 1024 + 512], 0));
    QVERIFY(doc.pixelMean > 100);
}

void TestDocRawData::failures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = writeDicom(fourPixelSlice());
    QTest::newRow("no pixel-data tag")
        << QByteArray(good).replace("\xe0\x7f\x10\x00", "\xe0\x7f\x11\x00");
    QTest::newRow("shorter than 128 bytes")
        << writeDicom(DicomContent{false, false, false, {}, "OW", "ab"});
    {
        QByteArray b = good;
        // Offset 132 follows the 128-byte preamble and the 4-byte prefix, so this changes the
        // first meta element's group away from 0002.
        b[132] = 0x08;
        QTest::newRow("meta group not 0002") << b;
    }
    {
        DicomContent d = fourPixelSlice();
        // One byte over the 1050000-byte value limit.
        setElement(d, {0x0010, 0x0010, "PN", QByteArray(1050001, 'x')});
        QTest::newRow("value above 1050000 bytes") << writeDicom(d);
    }
    {
        DicomContent d = fourPixelSlice();
        // Rows written as 4 bytes rather than the 2 a US value of one number takes.
        setElement(d, {0x0028, 0x0010, "US", QByteArray(4, '\1')});
        QTest::newRow("rows of 4 bytes") << writeDicom(d);
        d = fourPixelSlice();
        setElement(d, dicomUS(0x0028, 0x0100, 8, false));
        QTest::newRow("8 bits allocated") << writeDicom(d);
        d = fourPixelSlice();
        removeElement(d, 0x0028, 0x0011);
        QTest::newRow("columns missing") << writeDicom(d);
        d = fourPixelSlice();
        // 600 rows times 2 columns asks for 1200 pixels, but only 4 are present.
        setElement(d, dicomUS(0x0028, 0x0010, 600, false));
        QTest::newRow("fewer pixels than rows x columns") << writeDicom(d);
    }
    {
        // A skipped value that claims to run past the end of the file.
        QByteArray b = good;
        // The fixture is implicit little-endian, so the 4 bytes after the tag are the length; the
        // new length is 983040, under the value limit but past the end of this small file.
        const int at = int(b.indexOf(QByteArray("\x08\x00\x70\x00", 4)));
        b.replace(at + 4, 4, QByteArray("\x00\x00\x0f\x00", 4));
        QTest::newRow("skip beyond the file") << b;
    }
    {
        // An undefined length without a delimiter runs into the end.
        DicomContent d = fourPixelSlice();
        // An undefined-length sequence is inserted near the start, so the missing delimiter leaves
        // the rest of the file unparsed.
        d.elements.insert(1, {0x0008, 0x1140, "SQ", QByteArray(), true});
        QByteArray b = writeDicom(d);
        b.replace(QByteArray("\xfe\xff\xdd\xe0", 4), QByteArray("\xfe\xff\xdc\xe0", 4));
        QTest::newRow("undefined length without delimiter") << b;
    }
    // The first 300 bytes cut the header, and an appended pixel-data tag lets the scan succeed, so
    // the failure must come from the header parse.
    QTest::newRow("cut inside the header") << good.left(300) + QByteArray("\xe0\x7f\x10\x00", 4);
}

// Damaged files fail cleanly.
void TestDocRawData::failures()
{
    QFETCH(QByteArray, bytes);
    LXSTCore core;
    DocRawData doc(&core);
    QVERIFY(!load(doc, bytes));
}

void TestDocRawData::trimText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blanks");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both ends") << "  0.5 \r\n" << true << "0.5";
    QTest::newRow("keep trailing blanks") << "  0.5 \r\n" << false << "0.5 ";
    QTest::newRow("stops at other characters") << " a\n b \n" << true << "a\n b";
    QTest::newRow("only blanks") << "   " << true << "";
    // Only spaces and line-end characters count as blanks; tabs stay at both ends.
    QTest::newRow("tab is not a blank") << "\t1\t" << true << "\t1\t";
}

void TestDocRawData::trimText()
{
    QFETCH(QString, text);
    QFETCH(bool, blanks);
    QFETCH(QString, expected);
    // trimText is called on the class without a document, so it depends on no loaded state.
    QCOMPARE(DocRawData::trimText(text, blanks), expected);
}

// A slice that fails to load leaves the current one in place.
void TestDocRawData::coreKeepsSliceOnFailure()
{
    LXSTCore core;
    const QString good = m_dir.filePath("good.dcm");
    QVERIFY(writeFileBytes(good, writeDicom(fourPixelSlice())));
    // Keeps a pointer to the first document so the failed load can be checked to leave the very
    // same object in place.
    QVERIFY(core.loadRawData(good));
    DocRawData *first = core.getRawData();
    const QString bad = m_dir.filePath("bad.dcm");
    QVERIFY(writeFileBytes(bad, QByteArray(200, 'x')));
    QVERIFY(!core.loadRawData(bad));
    QCOMPARE(core.getRawData(), first);
}

// Provides main() without creating a GUI application, since nothing here draws.
QTEST_GUILESS_MAIN(TestDocRawData)
#include "tst_docrawdata.moc"
