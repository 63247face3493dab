#pragma once

#include <QByteArray>
#include <QImage>

// Writes a picture as a GIF89a file (Qt reads GIF but cannot write it).
// Colours are quantised to a fixed 6x6x6 cube plus 40 greys.
QByteArray encodeGif(const QImage &image);
bool writeGif(const QImage &image, const QString &path);
