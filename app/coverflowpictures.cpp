/*
 * Makes the images that the strip draws besides real thumbnails, with QPainter: a placeholder
 * cover with a centred label and a frame, the faded mirror under each cover, and a word-wrapped
 * band of instruction text. Each function paints on a fresh QImage that it returns, except
 * drawFrame, which paints in place on the caller's image.
 */
#include "coverflowpictures.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

namespace CoverFlowPictures {

QImage placeholder(const QString &label)
{
    QImage picture(256, 256, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(32, 32, 32));
    QPainter painter(&picture);
    // The gradient runs top to bottom, from opaque black to transparent, over the grey fill. The
    // top is black and the bottom shows the grey.
    QLinearGradient fade(0, 0, 0, 256);
    fade.setColorAt(0, QColor(0, 0, 0, 255));
    fade.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(picture.rect(), fade);

    // Verdana may be missing; the font machinery then picks a similar face.
    QFont font = QGuiApplication::font();
    font.setFamily(QStringLiteral("Verdana"));
    font.setWeight(QFont::Bold);
    font.setPointSize(38);
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(230, 230, 100));
    // The box is measured with the font just set on the painter, so its width centres the label on
    // x = 128.
    const QRect box = painter.fontMetrics().boundingRect(label);
    // drawText takes the baseline's y. Putting it half the box height below the middle puts the
    // text's body roughly on the middle line.
    painter.drawText(128 - box.width() / 2, static_cast<int>(box.height() * 0.5 + 128), label);

    // The painter is ended before drawFrame opens its own painter on the same image, because Qt
    // lets only one painter be active on a paint device.
    painter.end();
    drawFrame(picture, QColor(128, 128, 128), 4);
    return picture;
}

void drawFrame(QImage &picture, const QColor &colour, int width)
{
    // A null image or a width of zero or less paints nothing.
    if (picture.isNull() || width <= 0) return;
    const int w = picture.width();
    const int h = picture.height();
    QPainter painter(&picture);
    // Top, bottom, left and right bands, each width pixels thick. The bands overlap at the
    // corners.
    painter.fillRect(0, 0, w, width, colour);
    painter.fillRect(0, h - width, w, width, colour);
    painter.fillRect(0, 0, width, h, colour);
    painter.fillRect(w - width, 0, width, h, colour);
}

QImage reflection(const QImage &picture)
{
    // Thumbnails may come without alpha; the fade needs it.
    QImage mirror =
        picture.mirrored(false, true).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&mirror);
    // DestinationIn keeps the mirror's colours and multiplies its alpha by the gradient's alpha.
    // The mirror's top row, which touches the cover, keeps 175/255 of its alpha, and its bottom
    // row keeps none.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient fade(0, 0, 0, picture.height());
    fade.setColorAt(0, QColor(0, 0, 0, 175));
    fade.setColorAt(1, Qt::transparent);
    painter.fillRect(mirror.rect(), fade);
    return mirror;
}

QString instructionText(int inputDeviceMode)
{
    switch (inputDeviceMode) {
    case 1:
        return QStringLiteral("Touch and move one finger to browse folder contents\n"
                              "Make a one-finger \"flick\" gesture to browse fast\n"
                              "Press \"I\" key to re-show instructions in active view");
    case 2:
        return QStringLiteral(
            "Use three-finger swipe gesture to the left or right to browse documents\n"
            "Press \"I\" key to re-show instructions in active view");
    default:
        return QStringLiteral(
            "Click and drag with the left mouse button to browse folder contents\n"
            "Click on image to select it for the main view below\n"
            "Press \"I\" key to re-show instructions in active view");
    }
}

QImage instructionOverlay(const QString &text, const QFont &font, int width, int height)
{
    const QFontMetrics metrics(font);
    // The margin is at least 4 pixels, and larger when the font's leading is larger.
    const int margin = qMax(4, metrics.leading());
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    // The box is measured with word wrap inside the strip width less both margins. Its height can
    // exceed height / 8 when the text needs more lines.
    const QRect box =
        metrics.boundingRect(QRect(0, 0, width - 2 * margin, height / 8), flags, text);
    // A width of zero or less, or a band with no height, gives a null QImage that callers can test
    // with isNull.
    if (width <= 0 || box.height() + 2 * margin <= 0) return QImage();
    QImage overlay(width, 2 * margin + box.height(), QImage::Format_ARGB32_Premultiplied);
    overlay.fill(0xC81E1E1Eu);
    QPainter painter(&overlay);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::white);
    painter.setFont(font);
    // The text box is centred across the band and placed margin pixels below its top.
    painter.drawText(QRect((width - box.width()) / 2, margin, box.width(), box.height()), flags,
                     text);
    return overlay;
}

} // namespace CoverFlowPictures
