#pragma once

// A picture and checks that the window and view tests share: the picture
// of four coloured quarters, the values of property rows, and the frame of
// a view that shows nothing but its line.

#include "lxpropertybrowser.h"

#include <QImage>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

// Red, green / blue, white quadrants.
inline QImage quadrants(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            img.setPixel(x, y,
                         !bottom ? (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0))
                                 : (right ? qRgb(255, 255, 255) : qRgb(0, 0, 255)));
        }
    return img;
}

inline QString valueOf(const LxProperty *row)
{
    return row->value().toString();
}

inline QStringList valuesOf(const QList<LxProperty *> &rows)
{
    QStringList values;
    for (const LxProperty *row : rows)
        values << valueOf(row);
    return values;
}

// Empty when the frame holds nothing but the background (read back opaque),
// except in a band across its middle, less than 20 rows away from it, where
// the view draws its line, which stands out from the background by at least
// 96 grey levels; else what breaks that.
inline QString nothingOnShowIn(const QImage &frame, QRgb background)
{
    const int middle = frame.height() / 2;
    bool lineDrawn = false;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            if (pixel == background) continue;
            if (qAbs(y - middle) < 20) {
                lineDrawn = lineDrawn || qAbs(qGray(pixel) - qGray(background)) >= 96;
                continue;
            }
            return QStringLiteral("%1 at %2,%3").arg(pixel, 8, 16, QLatin1Char('0')).arg(x).arg(y);
        }
    }
    return lineDrawn ? QString() : QStringLiteral("no line drawn");
}
