#pragma once

// PNG files assembled byte by byte, for tests that need a picture the
// toolkit's writer would not make (a header claiming a huge size, damaged
// pixel data).

#include <QByteArray>
#include <QRgb>
#include <QtEndian>

inline QByteArray pngBigEndian32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

inline quint32 pngCrc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray body = QByteArray(type) + data;
    return pngBigEndian32(quint32(data.size())) + body + pngBigEndian32(pngCrc32(body));
}

// A file with the PNG signature and text after it: a picture file that no
// reader can decode.
inline QByteArray damagedPng()
{
    return QByteArray("\x89PNG\r\n\x1a\nnot really a picture", 28);
}

// An 8-bit RGBA PNG of the given size whose pixel data is idat as it stands.
inline QByteArray pngWithPixelData(quint32 width, quint32 height, const QByteArray &idat)
{
    QByteArray ihdr = pngBigEndian32(width) + pngBigEndian32(height);
    ihdr.append(char(8)).append(char(6)).append(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat) +
           pngChunk("IEND", {});
}

// A valid 8-bit RGBA PNG filled with one colour.
inline QByteArray solidPng(int width, int height, QRgb colour)
{
    QByteArray raw;
    for (int y = 0; y < height; ++y) {
        raw.append('\0'); // filter type None
        for (int x = 0; x < width; ++x)
            raw.append(char(qRed(colour)))
                .append(char(qGreen(colour)))
                .append(char(qBlue(colour)))
                .append(char(qAlpha(colour)));
    }
    return pngWithPixelData(quint32(width), quint32(height), qCompress(raw).mid(4));
}
