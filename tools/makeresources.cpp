// Draws the program's compiled-in pictures (splash, icons, tool-bar
// background, view-mode buttons) into a folder. Run by hand when a picture
// changes; the results are committed under resources/.
//
//   makeresources <output folder>

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

QImage blank(int w, int h)
{
    // The image starts fully transparent, so everything outside the drawn shapes stays see-through
    // in the saved PNG.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void roundedTile(QPainter &p, const QRectF &r, const QColor &top, const QColor &bottom)
{
    // The gradient runs top to bottom. The one-pixel dark border and corner radii are a sixth of
    // each side, about 4.8 for a 29-pixel tile.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, r.width() / 6, r.height() / 6);
}

// A stylised brain outline: two lobes and a few sulci.
void brain(QPainter &p, const QRectF &r, const QColor &fill)
{
    QPainterPath path;
    // The left lobe takes 70% of the width and is inset 10% at the top and bottom. The right lobe
    // starts at 30% of the width and loses 20% at the bottom.
    path.addEllipse(r.adjusted(0, r.height() * 0.1, -r.width() * 0.3, -r.height() * 0.1));
    path.addEllipse(r.adjusted(r.width() * 0.3, 0, 0, -r.height() * 0.2));
    p.setBrush(fill);
    p.setPen(QPen(fill.darker(160), qMax(1.0, r.width() / 24)));
    // simplified() merges the two overlapping ellipses into one outline. Without it, the default
    // odd-even fill would leave their overlap hollow, with an edge drawn inside.
    p.drawPath(path.simplified());
    // Line widths scale with the size but never drop below 1 pixel. The 20-pixel icon brains get
    // 1; the 180-pixel splash brain gets 7.5 and 6.
    p.setPen(QPen(fill.darker(180), qMax(1.0, r.width() / 30)));
    for (int i = 1; i < 4; ++i) {
        const double x = r.left() + r.width() * i / 4.0;
        // The three sulci sit at a quarter, half and three quarters of the width. Angles are in
        // sixteenths of a degree: each arc starts at 30° and spans 120°.
        p.drawArc(QRectF(x - r.width() / 8, r.top() + r.height() * 0.25, r.width() / 4,
                         r.height() / 2),
                  30 * 16, 120 * 16);
    }
}

void save(const QImage &img, const QString &dir, const char *name)
{
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    // The format follows the file suffix. A failed save is only reported on stderr, and main still
    // returns 0.
    if (!img.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

QImage icon32(const QColor &top, const QColor &bottom, const std::function<void(QPainter &)> &draw)
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The tile sits on half-pixel coordinates, 1.5 to 30.5, so its one-pixel border falls on pixel
    // centres. The draw function then paints over the tile with the same painter.
    roundedTile(p, QRectF(1.5, 1.5, 29, 29), top, bottom);
    draw(p);
    return img;
}

QImage modeButton(bool on, bool cross)
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Buttons fill the whole 32 pixels (0.5 to 31.5), unlike the inset icon tiles. The on state is
    // blue and the off state grey.
    roundedTile(p, QRectF(0.5, 0.5, 31, 31), on ? QColor(90, 150, 220) : QColor(70, 70, 75),
                on ? QColor(40, 80, 140) : QColor(35, 35, 40));
    p.setPen(QPen(on ? Qt::white : QColor(160, 160, 160), 2.5));
    if (cross) {
        // The cross replaces the pen set just above, turning red when on and staying grey when
        // off.
        p.setPen(QPen(on ? QColor(255, 60, 60) : QColor(160, 160, 160), 2.5));
        p.drawLine(QPointF(16, 6), QPointF(16, 26));
        p.drawLine(QPointF(6, 16), QPointF(26, 16));
    } else {
        // four arrows out of the middle
        p.drawLine(QPointF(16, 6), QPointF(16, 26));
        p.drawLine(QPointF(6, 16), QPointF(26, 16));
        // One arrowhead sits at each end of the two lines. Each tip lies one pixel beyond the line
        // end (5 and 27 against 6 and 26).
        const QPointF tips[4][3] = {{{16, 5}, {12, 10}, {20, 10}},
                                    {{16, 27}, {12, 22}, {20, 22}},
                                    {{5, 16}, {10, 12}, {10, 20}},
                                    {{27, 16}, {22, 12}, {22, 20}}};
        // The arrowheads are filled in the pen's colour.
        p.setBrush(p.pen().color());
        for (const auto &t : tips)
            p.drawPolygon(t, 3);
    }
    return img;
}

QImage rotationButton(bool on)
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    roundedTile(p, QRectF(0.5, 0.5, 31, 31), on ? QColor(90, 150, 220) : QColor(70, 70, 75),
                on ? QColor(40, 80, 140) : QColor(35, 35, 40));
    const QColor c = on ? Qt::white : QColor(160, 160, 160);
    p.setPen(QPen(c, 2.5));
    // The arc starts at 60° and runs 300°, which leaves a gap near the top right where the
    // arrowhead is drawn.
    p.drawArc(QRectF(7, 7, 18, 18), 60 * 16, 300 * 16);
    p.setBrush(c);
    const QPointF tip[3] = {{22, 4}, {26, 11}, {19, 11}};
    p.drawPolygon(tip, 3);
    return img;
}

QImage fullScreenIcon(int s)
{
    QImage img = blank(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // For 48 pixels this gives a margin of 6, legs of 16 and a pen 4 wide. Square caps close each
    // corner.
    const double m = s / 8.0, l = s / 3.0;
    p.setPen(QPen(QColor(220, 220, 220), s / 12.0, Qt::SolidLine, Qt::SquareCap));
    const QRectF r(m, m, s - 2 * m, s - 2 * m);
    const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    // The signs point each pair of legs from its corner along the square's edges.
    const int dx[4] = {1, -1, -1, 1}, dy[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i) {
        p.drawLine(corners[i], corners[i] + QPointF(dx[i] * l, 0));
        p.drawLine(corners[i], corners[i] + QPointF(0, dy[i] * l));
    }
    return img;
}

QImage splash()
{
    // blank() is not needed here, because the first gradient fill paints every pixel.
    QImage img(600, 320, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 320);
    g.setColorAt(0, QColor(30, 40, 60));
    g.setColorAt(1, QColor(8, 10, 16));
    p.fillRect(img.rect(), g);
    // The glow is centred at (150, 160), the middle of the brain's rectangle from (60, 90) to
    // (240, 230).
    QRadialGradient glow(150, 160, 140);
    glow.setColorAt(0, QColor(255, 170, 60, 120));
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(img.rect(), glow);
    brain(p, QRectF(60, 90, 180, 140), QColor(240, 170, 80));
    QFont f(QStringLiteral("DejaVu Sans"), 40, QFont::Bold);
    p.setFont(f);
    p.setPen(QColor(235, 235, 230));
    // The title and subtitle are aligned to the left of the right-hand area. The loading line is
    // aligned to the right along the bottom.
    p.drawText(QRectF(270, 100, 320, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Lumivox"));
    f.setPointSize(26);
    f.setWeight(QFont::Normal);
    p.setFont(f);
    p.setPen(QColor(110, 150, 190));
    p.drawText(QRectF(272, 165, 320, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Viewer"));
    f.setPointSize(10);
    p.setFont(f);
    p.setPen(QColor(150, 150, 150));
    p.drawText(QRectF(20, 285, 560, 24), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Loading..."));
    return img;
}

QImage toolbarBackground()
{
    // The image is opaque RGB32, and the gradient paints every pixel.
    QImage img(64, 48, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 48);
    g.setColorAt(0, QColor(48, 50, 54));
    g.setColorAt(0.5, QColor(30, 31, 34));
    g.setColorAt(1, QColor(19, 20, 21));
    p.fillRect(img.rect(), g);
    p.setPen(QColor(70, 72, 76));
    // A lighter one-pixel line across the top row.
    p.drawLine(0, 0, 63, 0);
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform must be set before QGuiApplication is made, so the program runs without a
    // display. The app is needed for the font drawing used on the splash and the text icon.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: makeresources <output folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);

    save(splash(), dir, "LXV_Splash_v18.png");
    save(toolbarBackground(), dir, "toolbar_48.png");
    save(fullScreenIcon(48), dir, "Fullscreen3_48.png");
    save(fullScreenIcon(32), dir, "Fullscreen3_32.png");
    save(icon32(QColor(60, 60, 70), QColor(20, 20, 28),
                [](QPainter &p) { brain(p, QRectF(6, 9, 20, 15), QColor(240, 170, 80)); }),
         dir, "lxviewer_icon_32x32.png");
    save(icon32(QColor(110, 170, 230), QColor(40, 90, 150),
                [](QPainter &p) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor(250, 220, 90));
                    p.drawEllipse(QRectF(19, 7, 6, 6));
                    p.setBrush(QColor(60, 140, 70));
                    const QPointF hills[4] = {{4, 26}, {13, 12}, {21, 22}, {28, 26}};
                    p.drawPolygon(hills, 4);
                }),
         dir, "images_icon_32x32.png");
    save(icon32(QColor(80, 80, 80), QColor(15, 15, 15),
                [](QPainter &p) {
                    QRadialGradient g(16, 16, 11);
                    g.setColorAt(0, QColor(230, 230, 230));
                    g.setColorAt(0.7, QColor(120, 120, 120));
                    g.setColorAt(1, QColor(30, 30, 30));
                    p.setPen(Qt::NoPen);
                    p.setBrush(g);
                    p.drawEllipse(QRectF(6, 5, 20, 23));
                }),
         dir, "rawdata_icon_32x32.png");
    save(icon32(QColor(70, 110, 160), QColor(25, 45, 80),
                [](QPainter &p) { brain(p, QRectF(6, 9, 20, 15), QColor(250, 200, 120)); }),
         dir, "lxdata_icon_32x32.png");
    save(icon32(QColor(200, 120, 50), QColor(110, 50, 20),
                [](QPainter &p) {
                    QFont f(QStringLiteral("DejaVu Sans"), 9, QFont::Bold);
                    p.setFont(f);
                    p.setPen(Qt::white);
                    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("LX"));
                }),
         dir, "lxst_icon_32x32.png");
    save(rotationButton(true), dir, "rotationBtnOn.png");
    save(rotationButton(false), dir, "rotationBtnOff.png");
    save(modeButton(true, false), dir, "translationBtnOn.png");
    save(modeButton(false, false), dir, "translationBtnOff.png");
    // The volume-view translation buttons are the same pictures as the plain ones, saved under a
    // second name.
    save(modeButton(true, false), dir, "translationBtnOnVolumeView.png");
    save(modeButton(false, false), dir, "translationBtnOffVolumeView.png");
    save(modeButton(true, true), dir, "redCrossBtnOnVolumeView.png");
    save(modeButton(false, true), dir, "redCrossBtnOffVolumeView.png");
    return 0;
}
