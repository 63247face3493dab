#pragma once

#include <QImage>
#include <QString>

class QColor;
class QFont;

// The pictures the strip makes for itself: placeholder covers, the faded
// mirror image below each cover, and the instruction overlay.
namespace CoverFlowPictures {

// A 256 x 256 cover for a file without a thumbnail: dark grey fading to black
// at the top, the label (the file's suffix in capitals) in yellow in the
// middle and a grey frame four pixels wide.
QImage placeholder(const QString &label);

// Paints a frame of the given width, in whole pixels, along all four edges
// of the picture (covers and thumbnails alike).
void drawFrame(QImage &picture, const QColor &colour, int width);

// The picture mirrored top to bottom, 175/255 opaque next to the cover and
// fading to transparent at its far end.
QImage reflection(const QImage &picture);

// Instruction text for an input device (0 mouse, 1 touch screen, 2 touch
// pad; any other value gives the mouse text).
QString instructionText(int inputDeviceMode);

// The overlay for a strip of the given size: the text word-wrapped and
// centred in white on a translucent dark band as wide as the strip.
QImage instructionOverlay(const QString &text, const QFont &font, int width, int height);

} // namespace CoverFlowPictures
