#include "guitestmain.h"

#include "viewers/slicepicture.h"
#include "viewers/slicetilelayout.h"
#include "viewers/volumecolortable.h"

#include <QVector>

namespace {

struct Volume
{
    int dimX, dimY, dimZ;
    QByteArray voxels;
    int at(int x, int y, int z) const { return quint8(voxels.at(x + dimX * (y + dimY * z))); }
};

// Every voxel a value of its own (11, 12, ...), so each shows a grey of its
// own.
Volume numberedVolume(int dimX, int dimY, int dimZ)
{
    Volume v{dimX, dimY, dimZ, QByteArray(dimX * dimY * dimZ, 0)};
    for (int i = 0; i < v.voxels.size(); ++i)
        v.voxels[i] = char(11 + i % 200);
    return v;
}

const uchar *bytes(const Volume &v)
{
    return reinterpret_cast<const uchar *>(v.voxels.constData());
}

bool isRed(QRgb p)
{
    return p == qRgb(255, 0, 0);
}

} // namespace

class TestVolumePicture : public QObject
{
    Q_OBJECT
private slots:
    void colorTable_data();
    void colorTable();
    void tilePlacement_data();
    void tilePlacement();
    void voxelAtPixel_data();
    void voxelAtPixel();
    void crossArmsStayInTheirTile_data();
    void crossArmsStayInTheirTile();
    void leftRightLetters();
    void overlayReplacesVoxelColours();
    void hugePictureIsNotMade();
};

// Voxel values become black, the grey ramp, the two map ramps and white.
void TestVolumePicture::colorTable_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("0 black") << 0 << QColor(0, 0, 0);
    QTest::newRow("9 black") << 9 << QColor(0, 0, 0);
    QTest::newRow("10 grey 0") << 10 << QColor(0, 0, 0);
    QTest::newRow("11 grey 1") << 11 << QColor(1, 1, 1);
    QTest::newRow("15 grey 5") << 15 << QColor(5, 5, 5);
    QTest::newRow("16 skips 6") << 16 << QColor(7, 7, 7);
    QTest::newRow("224 grey 253") << 224 << QColor(253, 253, 253);
    QTest::newRow("225 grey 255") << 225 << QColor(255, 255, 255);
    QTest::newRow("226 orange-red") << 226 << QColor(255, 75, 0);
    QTest::newRow("230") << 230 << QColor(255, 155, 0);
    QTest::newRow("235 yellow") << 235 << QColor(255, 255, 0);
    QTest::newRow("236 blue") << 236 << QColor(0, 75, 255);
    QTest::newRow("237") << 237 << QColor(0, 95, 235);
    QTest::newRow("245 green") << 245 << QColor(0, 255, 75);
    QTest::newRow("246 white") << 246 << QColor(255, 255, 255);
    QTest::newRow("255 white") << 255 << QColor(255, 255, 255);
}

void TestVolumePicture::colorTable()
{
    QFETCH(int, value);
    QFETCH(QColor, colour);
    const VolumeColorTable table;
    int r = -1, g = -1, b = -1;
    table.voxelColor(value, r, g, b);
    QCOMPARE(QColor(r, g, b), colour);
    QCOMPARE(table.voxelRgb(uchar(value)), colour.rgb());
    // The grey entries the raw slice view reads rise strictly.
    for (int i = 1; i < 216; ++i)
        QVERIFY(table.entries[i][0] > table.entries[i - 1][0]);
}

// Each plane lands in its tile with its axes as laid out, a non-cubic volume
// centred in the tiles, everything else black; a plane whose cross
// coordinate lies outside the volume stays black.
void TestVolumePicture::tilePlacement_data()
{
    QTest::addColumn<int>("crossX");
    QTest::addColumn<int>("crossY");
    QTest::addColumn<int>("crossZ");
    QTest::newRow("inside") << 1 << 5 << 3;
    QTest::newRow("corner voxel") << 0 << 0 << 0;
    QTest::newRow("far corner") << 3 << 7 << 5;
    QTest::newRow("z outside") << 2 << 2 << 6;
    QTest::newRow("x and y outside") << -1 << 8 << 2;
}

void TestVolumePicture::tilePlacement()
{
    QFETCH(int, crossX);
    QFETCH(int, crossY);
    QFETCH(int, crossZ);
    const Volume v = numberedVolume(4, 8, 6);
    const VolumeColorTable table;
    const SliceTileLayout layout(v.dimX, v.dimY, v.dimZ);
    QCOMPARE(layout.n, 8);
    QCOMPARE(layout.offX, 2);
    QCOMPARE(layout.offY, 0);
    QCOMPARE(layout.offZ, 1);

    QImage picture;
    SlicePicture::build(picture, layout, bytes(v), crossX, crossY, crossZ, table);
    QCOMPARE(picture.size(), QSize(16, 16));

    QVector<QRgb> expected(16 * 16, qRgb(0, 0, 0));
    const auto put = [&](int column, int row, int value) {
        expected[row * 16 + column] = table.voxelRgb(uchar(value));
    };
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 8; ++y)
            for (int z = 0; z < 6; ++z) {
                if (z == crossZ) put(2 + x, y, v.at(x, y, z));             // sagittal
                if (x == crossX) put(8 + 1 + z, y, v.at(x, y, z));         // coronal
                if (y == crossY) put(8 + 1 + z, 8 + 2 + x, v.at(x, y, z)); // transversal
            }
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column)
            QVERIFY2(picture.pixel(column, row) == expected[row * 16 + column],
                     qPrintable(QStringLiteral("pixel %1,%2").arg(column).arg(row)));

    // A second build writes into the same picture and leaves no trace of
    // the first.
    const Volume cube = numberedVolume(8, 8, 8);
    SlicePicture::build(picture, SliceTileLayout(8, 8, 8), bytes(cube), 0, 0, 0, table);
    SlicePicture::build(picture, layout, bytes(v), crossX, crossY, crossZ, table);
    for (int i = 0; i < 16 * 16; ++i)
        QCOMPARE(picture.pixel(i % 16, i / 16), expected[i]);
}

// A picture pixel picks the voxel it shows; the empty tile, the margins of a
// non-cubic volume, the outside and a layout without a volume pick nothing.
void TestVolumePicture::voxelAtPixel_data()
{
    QTest::addColumn<int>("ix");
    QTest::addColumn<int>("iy");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("z");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    // 4 x 8 x 6, cross (1, 5, 3): offX 2, offY 0, offZ 1, n 8.
    QTest::newRow("sagittal") << 3 << 6 << true << 1 << 6 << 3 << 0 << 0;
    QTest::newRow("sagittal last") << 5 << 7 << true << 3 << 7 << 3 << 0 << 0;
    QTest::newRow("sagittal margin") << 1 << 4 << false << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("sagittal right margin") << 6 << 4 << false << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("coronal") << 9 << 2 << true << 1 << 2 << 0 << 1 << 0;
    QTest::newRow("coronal last") << 14 << 7 << true << 1 << 7 << 5 << 1 << 0;
    QTest::newRow("coronal margin") << 8 << 2 << false << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("transversal") << 12 << 11 << true << 1 << 5 << 3 << 1 << 1;
    QTest::newRow("transversal margin") << 12 << 9 << false << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("empty tile") << 3 << 11 << false << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("left of picture") << -1 << 3 << false << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("below picture") << 12 << 16 << false << 0 << 0 << 0 << 0 << 0;
}

void TestVolumePicture::voxelAtPixel()
{
    QFETCH(int, ix);
    QFETCH(int, iy);
    QFETCH(bool, found);
    const SliceTileLayout layout(4, 8, 6);
    int x = -9, y = -9, z = -9, column = -9, row = -9;
    QCOMPARE(layout.voxelAtPixel(ix, iy, 1, 5, 3, x, y, z, column, row), found);
    if (found) {
        QTEST(x, "x");
        QTEST(y, "y");
        QTEST(z, "z");
        QTEST(column, "column");
        QTEST(row, "row");
    } else {
        QCOMPARE(x, -9);
    }
    // Before any volume has loaded nothing is picked (and nothing divides
    // by zero).
    const SliceTileLayout none(0, 0, 0);
    QVERIFY(none.isEmpty());
    QVERIFY(!none.voxelAtPixel(ix, iy, 0, 0, 0, x, y, z, column, row));
}

// The red arms reach 59 pixels left and up and 60 right and down, leave a
// gap of 5 around the centre's 3 x 3 box, and are cut at the tile's edge:
// nothing red enters the neighbouring tile.
void TestVolumePicture::crossArmsStayInTheirTile_data()
{
    QTest::addColumn<int>("crossX");
    QTest::addColumn<int>("crossY");
    QTest::addColumn<int>("crossZ");
    QTest::newRow("middle") << 50 << 50 << 50;
    QTest::newRow("near the far borders") << 97 << 98 << 96;
    QTest::newRow("near the near borders") << 2 << 1 << 3;
    QTest::newRow("on the borders") << 0 << 99 << 0;
}

void TestVolumePicture::crossArmsStayInTheirTile()
{
    QFETCH(int, crossX);
    QFETCH(int, crossY);
    QFETCH(int, crossZ);
    const int n = 100;
    const Volume black{n, n, n, QByteArray(n * n * n, 0)};
    const SliceTileLayout layout(n, n, n);
    QImage picture;
    SlicePicture::build(picture, layout, bytes(black), crossX, crossY, crossZ, VolumeColorTable());
    SlicePicture::drawCrossLines(picture, layout, crossX, crossY, crossZ);

    struct Tile
    {
        int cx, cy, xlo, ylo;
    };
    const Tile tiles[3] = {
        {crossX, crossY, 0, 0}, {n + crossZ, crossY, n, 0}, {n + crossZ, n + crossX, n, n}};
    QVector<bool> expectedRed(4 * n * n, false);
    for (const Tile &t : tiles) {
        const auto mark = [&](int x, int y) {
            if (x >= t.xlo && x < t.xlo + n && y >= t.ylo && y < t.ylo + n)
                expectedRed[y * 2 * n + x] = true;
        };
        for (int d = 6; d <= 60; ++d) {
            if (d <= 59) {
                mark(t.cx - d, t.cy);
                mark(t.cx, t.cy - d);
            }
            mark(t.cx + d, t.cy);
            mark(t.cx, t.cy + d);
        }
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dx != 0 || dy != 0) mark(t.cx + dx, t.cy + dy);
    }
    for (int y = 0; y < 2 * n; ++y)
        for (int x = 0; x < 2 * n; ++x)
            QVERIFY2(isRed(picture.pixel(x, y)) == expectedRed[y * 2 * n + x],
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
}

// The coronal and transversal tiles show "R" left and "L" right when the
// volume's convention is 1, the other way round otherwise; the sagittal
// letters do not change.
void TestVolumePicture::leftRightLetters()
{
    const int n = 128;
    const Volume black{n, n, n, QByteArray(n * n * n, 0)};
    const SliceTileLayout layout(n, n, n);
    QImage pictures[2];
    for (int convention = 0; convention < 2; ++convention) {
        SlicePicture::build(pictures[convention], layout, bytes(black), 0, 0, 0,
                            VolumeColorTable());
        SlicePicture::drawSliceLabels(pictures[convention], layout, convention);
    }
    // The lit part of a picture region, cut to its bounding box.
    const auto glyph = [](const QImage &image, const QRect &area) {
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) > 0) box |= QRect(x, y, 1, 1);
        return box.isNull() ? QImage() : image.copy(box);
    };
    const QRect coronalLeft(n + 1, n / 2 - 30, 30, 50);
    const QRect coronalRight(2 * n - 31, n / 2 - 30, 30, 50);
    const QRect transversalLeft(n + 1, 3 * n / 2 - 30, 30, 50);
    const QRect transversalRight(2 * n - 31, 3 * n / 2 - 30, 30, 50);
    const QRect sagittalLeft(1, n / 2 - 30, 30, 50);

    const QImage r = glyph(pictures[1], coronalLeft);
    const QImage l = glyph(pictures[1], coronalRight);
    QVERIFY(!r.isNull() && !l.isNull());
    QVERIFY(r != l);
    QCOMPARE(glyph(pictures[1], transversalLeft), r);
    QCOMPARE(glyph(pictures[1], transversalRight), l);
    QCOMPARE(glyph(pictures[0], coronalLeft), l);
    QCOMPARE(glyph(pictures[0], coronalRight), r);
    QCOMPARE(glyph(pictures[0], transversalLeft), l);
    QCOMPARE(glyph(pictures[0], transversalRight), r);
    QCOMPARE(glyph(pictures[0], sagittalLeft), glyph(pictures[1], sagittalLeft));
}

// A map overlay replaces the colour of the voxels it colours (channels
// clamped to 0..255) and leaves the others alone.
void TestVolumePicture::overlayReplacesVoxelColours()
{
    const Volume v = numberedVolume(4, 4, 4);
    const SliceTileLayout layout(4, 4, 4);
    const VolumeColorTable table;
    QImage plain, mapped;
    SlicePicture::build(plain, layout, bytes(v), 1, 1, 1, table);
    int calls = 0;
    SlicePicture::build(mapped, layout, bytes(v), 1, 1, 1, table,
                        [&](int x, int y, int z, int &r, int &g, int &b) {
                            ++calls;
                            QCOMPARE(QColor(r, g, b).rgb(), table.voxelRgb(uchar(v.at(x, y, z))));
                            if (x == 2) {
                                r = 300;
                                g = -5;
                                b = 40;
                            } else {
                                r = -1;
                            }
                        });
    QCOMPARE(calls, 3 * 16);
    for (int y = 0; y < 4; ++y) {
        // Sagittal column of x = 2, and the transversal row of x = 2.
        QCOMPARE(mapped.pixel(2, y), qRgb(255, 0, 40));
        QCOMPARE(mapped.pixel(4 + y, 4 + 2), qRgb(255, 0, 40));
        QCOMPARE(mapped.pixel(1, y), plain.pixel(1, y));
        QCOMPARE(mapped.pixel(4 + y, y), plain.pixel(4 + y, y));
    }
}

// A volume of 5000 x 1 x 1 voxels would need a 10000 x 10000 picture: none
// is made, and the previous one is dropped (it no longer matches the volume).
void TestVolumePicture::hugePictureIsNotMade()
{
    const Volume line{5000, 1, 1, QByteArray(5000, 100)};
    const SliceTileLayout layout(5000, 1, 1);
    QImage picture(8, 8, QImage::Format_RGB32);
    SlicePicture::build(picture, layout, bytes(line), 0, 0, 0, VolumeColorTable());
    QVERIFY(picture.isNull());
    SlicePicture::drawTileSeparators(picture);
    SlicePicture::drawCrossLines(picture, layout, 0, 0, 0);
    SlicePicture::drawSliceLabels(picture, layout, 1);
    QVERIFY(picture.isNull());
}

LX_GUI_TEST_MAIN(TestVolumePicture)
#include "tst_volumepicture.moc"
