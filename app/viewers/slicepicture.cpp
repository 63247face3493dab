#include "slicepicture.h"

#include "largeblock.h"
#include "volumecolortable.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace {

// Writes the three planes through scan lines; colourOf(value, x, y, z) gives
// the pixel of one voxel.
template <typename ColourOf>
void drawPlanes(QImage &image, const SliceTileLayout &l, const unsigned char *voxels, int crossX,
                int crossY, int crossZ, ColourOf colourOf)
{
    uchar *bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    const int n = l.n;
    const qsizetype rowStride = l.dimX;
    const qsizetype sliceStride = qsizetype(l.dimX) * l.dimY;
    const auto line = [&](int row) { return reinterpret_cast<QRgb *>(bits + row * bpl); };

    // Sagittal: plane z = crossZ, read and written along x.
    if (crossZ >= 0 && crossZ < l.dimZ) {
        for (int y = 0; y < l.dimY; ++y) {
            QRgb *out = line(l.offY + y) + l.offX;
            const unsigned char *in = voxels + crossZ * sliceStride + y * rowStride;
            for (int x = 0; x < l.dimX; ++x)
                out[x] = colourOf(in[x], x, y, crossZ);
        }
    }
    // Coronal and transversal: planes across z, where neighbouring voxels
    // of a picture row lie a whole z plane apart. Done in bands of zBand
    // columns so that each picture row gets a run of pixels at a time while
    // the band's input streams stay in cache.
    constexpr int zBand = 16;
    // Coronal: plane x = crossX; z across, y down. In bands of rows, each
    // z reading a run of lines of one z plane.
    if (crossX >= 0 && crossX < l.dimX) {
        constexpr int yBand = 8;
        for (int y0 = 0; y0 < l.dimY; y0 += yBand) {
            const int y1 = std::min(y0 + yBand, l.dimY);
            for (int z = 0; z < l.dimZ; ++z) {
                const unsigned char *in = voxels + z * sliceStride + crossX;
                const int column = n + l.offZ + z;
                for (int y = y0; y < y1; ++y)
                    line(l.offY + y)[column] = colourOf(in[y * rowStride], crossX, y, z);
            }
        }
    }
    // Transversal: plane y = crossY; z across, x down.
    if (crossY >= 0 && crossY < l.dimY) {
        for (int z0 = 0; z0 < l.dimZ; z0 += zBand) {
            const int z1 = std::min(z0 + zBand, l.dimZ);
            const unsigned char *in = voxels + crossY * rowStride;
            for (int x = 0; x < l.dimX; ++x) {
                QRgb *out = line(n + l.offX + x) + n + l.offZ;
                for (int z = z0; z < z1; ++z)
                    out[z] = colourOf(in[z * sliceStride + x], x, crossY, z);
            }
        }
    }
}

// A size x size RGB32 picture over a large block, which the picture frees
// through LargeBlock when its last copy goes; a null picture when the memory
// cannot be had.
QImage largePicture(int size)
{
    const qsizetype bytesPerLine = qsizetype(size) * 4;
    uchar *pixels = LargeBlock::allocateArray<uchar>(size_t(bytesPerLine) * size_t(size));
    if (!pixels) return QImage();
    QImage image(pixels, size, size, bytesPerLine, QImage::Format_RGB32, LargeBlock::release,
                 pixels);
    if (image.isNull()) LargeBlock::release(pixels);
    return image;
}

int clampChannel(int v)
{
    return std::clamp(v, 0, 255);
}

QPen whitePen()
{
    return QPen(QColor(255, 255, 255), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

void SlicePicture::build(QImage &image, const SliceTileLayout &layout, const unsigned char *voxels,
                         int crossX, int crossY, int crossZ, const VolumeColorTable &table,
                         const VoxelOverlay &overlay)
{
    if (layout.isEmpty() || !voxels) return;
    const int size = layout.pictureSize();
    if (size > maxPictureSize) {
        image = QImage();
        return;
    }
    if (image.width() != size || image.height() != size || image.format() != QImage::Format_RGB32)
        image = largePicture(size);
    image.fill(qRgb(0, 0, 0));
    if (image.isNull()) return;

    const QRgb *lut = table.voxelRgbTable();
    if (!overlay) {
        drawPlanes(image, layout, voxels, crossX, crossY, crossZ,
                   [lut](unsigned char v, int, int, int) { return lut[v]; });
        return;
    }
    drawPlanes(image, layout, voxels, crossX, crossY, crossZ,
               [lut, &overlay](unsigned char v, int x, int y, int z) {
                   const QRgb own = lut[v];
                   int r = qRed(own), g = qGreen(own), b = qBlue(own);
                   overlay(x, y, z, r, g, b);
                   if (r < 0) return own;
                   return qRgb(clampChannel(r), clampChannel(g), clampChannel(b));
               });
}

void SlicePicture::drawTileSeparators(QImage &image)
{
    if (image.isNull()) return;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPen pen(QColor(255, 255, 255));
    pen.setCosmetic(true);
    painter.setPen(pen);
    const int w = image.width();
    const int h = image.height();
    painter.drawLine(w / 2, 0, w / 2, h);
    painter.drawLine(0, h / 2, w, h / 2);
}

void SlicePicture::drawCrossLines(QImage &image, const SliceTileLayout &layout, int crossX,
                                  int crossY, int crossZ)
{
    if (image.isNull() || layout.isEmpty()) return;
    const int n = layout.n;
    struct Tile
    {
        int cx, cy, xlo, ylo;
    };
    const Tile tiles[3] = {
        {layout.offX + crossX, layout.offY + crossY, 0, 0},
        {n + layout.offZ + crossZ, layout.offY + crossY, n, 0},
        {n + layout.offZ + crossZ, n + layout.offX + crossX, n, n},
    };
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (const Tile &t : tiles) {
        // The clip keeps arms and box out of the neighbouring tiles; an arm
        // wholly beyond the tile's edge is not drawn at all.
        painter.setClipRect(QRect(t.xlo, t.ylo, n, n));
        painter.drawLine(t.cx - 59, t.cy, t.cx - 6, t.cy);
        painter.drawLine(t.cx + 6, t.cy, t.cx + 60, t.cy);
        painter.drawLine(t.cx, t.cy - 59, t.cx, t.cy - 6);
        painter.drawLine(t.cx, t.cy + 6, t.cx, t.cy + 60);
        painter.drawRect(QRect(t.cx - 1, t.cy - 1, 2, 2));
    }
}

void SlicePicture::drawSliceLabels(QImage &image, const SliceTileLayout &layout,
                                   int leftRightConvention)
{
    if (image.isNull() || layout.isEmpty()) return;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(whitePen());
    painter.setFont(QFont(QGuiApplication::font().family(), 8, QFont::Bold));
    const QFontMetrics metrics = painter.fontMetrics();
    const double n = layout.n;
    const double h = metrics.height();
    const auto draw = [&](const QString &text, double x, double y, bool rightAligned = false,
                          bool centred = false) {
        const double w = metrics.horizontalAdvance(text);
        if (centred) x -= w / 2.0;
        if (rightAligned) x -= w;
        painter.drawText(int(x + 0.5), int(y + 0.5), text);
    };
    const QString left = leftRightConvention == 1 ? QStringLiteral("R") : QStringLiteral("L");
    const QString right = leftRightConvention == 1 ? QStringLiteral("L") : QStringLiteral("R");
    draw(QStringLiteral("SAG"), n / 2.0, 1.3 * h + 2.0, false, true);
    draw(QStringLiteral("COR"), 1.5 * n, 1.3 * h + 2.0, false, true);
    draw(QStringLiteral("TRA"), 1.5 * n, n + 2.0 + 1.3 * h, false, true);
    draw(left, n + 5.0, n / 2.0 + h / 3.0);
    draw(right, 2.0 * n - 5.0, n / 2.0 + h / 3.0, true);
    draw(left, n + 5.0, 1.5 * n + h / 3.0);
    draw(right, 2.0 * n - 5.0, 1.5 * n + h / 3.0, true);
    draw(QStringLiteral("A"), 5.0, n / 2.0 + h / 3.0);
    draw(QStringLiteral("P"), n - 5.0, n / 2.0 + h / 3.0, true);
}
