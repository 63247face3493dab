#pragma once

// Builders of JPEG files with Exif segments, assembled byte by byte.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>

namespace exiffixture {

inline void put16(QByteArray &out, quint16 v, bool littleEndian)
{
    if (littleEndian) {
        out.append(char(v & 0xff));
        out.append(char(v >> 8));
    } else {
        out.append(char(v >> 8));
        out.append(char(v & 0xff));
    }
}

inline void put32(QByteArray &out, quint32 v, bool littleEndian)
{
    if (littleEndian) {
        put16(out, quint16(v & 0xffff), true);
        put16(out, quint16(v >> 16), true);
    } else {
        put16(out, quint16(v >> 16), false);
        put16(out, quint16(v & 0xffff), false);
    }
}

// A TIFF structure with one directory of SHORT entries (tag, value).
inline QByteArray tiff(const QList<QPair<quint16, quint16>> &entries, bool littleEndian,
                       quint32 directoryOffset = 8, quint16 magic = 42)
{
    QByteArray t(littleEndian ? "II" : "MM");
    put16(t, magic, littleEndian);
    put32(t, directoryOffset, littleEndian);
    while (quint32(t.size()) < directoryOffset && directoryOffset < 64)
        t.append('\0');
    put16(t, quint16(entries.size()), littleEndian);
    for (const auto &e : entries) {
        put16(t, e.first, littleEndian);
        put16(t, 3, littleEndian); // SHORT
        put32(t, 1, littleEndian);
        put16(t, e.second, littleEndian);
        put16(t, 0, littleEndian);
    }
    put32(t, 0, littleEndian);
    return t;
}

// A marker segment: FF, marker, big-endian length (payload + 2), payload.
inline QByteArray segment(quint8 marker, const QByteArray &payload)
{
    QByteArray s;
    s.append(char(0xff));
    s.append(char(marker));
    put16(s, quint16(payload.size() + 2), false);
    return s + payload;
}

inline QByteArray exifSegment(const QByteArray &tiffBytes)
{
    return segment(0xe1, QByteArray("Exif\0\0", 6) + tiffBytes);
}

inline QByteArray orientationSegment(int orientation, bool littleEndian = false)
{
    return exifSegment(tiff({{0x0112, quint16(orientation)}}, littleEndian));
}

// The picture as a JPEG file written by Qt.
inline QByteArray plainJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// The JPEG with the given segments inserted right after its start marker.
inline QByteArray withSegments(const QByteArray &jpeg, const QByteArray &segments)
{
    return jpeg.left(2) + segments + jpeg.mid(2);
}

} // namespace exiffixture
