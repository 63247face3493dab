/*
 * Reads the Exif orientation of a JPEG by walking its marker segments with a QDataStream up to the
 * first APP1 segment, then reading that segment's TIFF header and first directory to find the
 * orientation tag. Every read is followed by a status or length check, and any failure returns
 * kUnknown (1), so callers always get a value they can hand to turnedUpright.
 * pictureFileOrientation chooses this reader by file name, and turnedUpright applies the result as
 * a rotation.
 */
#include "exiforientation.h"

#include <QTransform>

#include <QDataStream>
#include <QFile>

namespace {

constexpr int kUnknown = 1;
constexpr quint8 kApp1 = 0xE1;
constexpr quint8 kEndOfImage = 0xD9;
constexpr quint16 kOrientationTag = 274;

// The orientation from the TIFF structure of an Exif segment; the stream
// stands at its start.
int orientationFromTiff(QDataStream &in, QIODevice *device)
{
    // Offsets inside the TIFF structure count from its byte-order mark, so that position is kept.
    const qint64 tiffStart = device->pos();
    char order[2];
    if (in.readRawData(order, 2) != 2) return kUnknown;
    // II means little-endian and MM big-endian. The stream's order is switched for every later
    // read, including the directory entries.
    if (order[0] == 'I' && order[1] == 'I')
        in.setByteOrder(QDataStream::LittleEndian);
    else if (order[0] == 'M' && order[1] == 'M')
        in.setByteOrder(QDataStream::BigEndian);
    else
        return kUnknown;

    quint16 magic = 0;
    quint32 directoryOffset = 0;
    in >> magic >> directoryOffset;
    // 42 is the TIFF header's fixed check value, read in the byte order just chosen.
    if (in.status() != QDataStream::Ok || magic != 42) return kUnknown;
    const qint64 directory = tiffStart + directoryOffset;
    // An offset at or past the device's end gives up before seeking.
    if (directory >= device->size() || !device->seek(directory)) return kUnknown;

    quint16 entries = 0;
    in >> entries;
    // Each entry is 12 bytes: tag, type, count and a 4-byte value field. An orientation is a SHORT
    // held in the field's first half, which is why the field is read as two 16-bit halves.
    for (int i = 0; i < entries && in.status() == QDataStream::Ok; ++i) {
        quint16 tag = 0, type = 0, value = 0, unusedHalf = 0;
        quint32 count = 0;
        in >> tag >> type >> count >> value >> unusedHalf;
        if (in.status() != QDataStream::Ok) break;
        // Only the first directory is searched, and the first orientation entry decides.
        if (tag == kOrientationTag) return value >= 1 && value <= 8 ? value : kUnknown;
    }
    return kUnknown;
}

} // namespace

int jpegExifOrientation(QIODevice *device)
{
    if (!device || !device->isReadable()) return kUnknown;
    QDataStream in(device);
    // JPEG marker segments are big-endian.
    in.setByteOrder(QDataStream::BigEndian);

    quint16 startOfImage = 0;
    in >> startOfImage;
    // 0xFFD8 is the JPEG start-of-image marker.
    if (in.status() != QDataStream::Ok || startOfImage != 0xFFD8) return kUnknown;
    quint8 byte = 0;
    in >> byte;
    // Each segment is 0xFF, a marker byte and a 2-byte length that counts itself. A byte other
    // than 0xFF where a segment should start ends the walk.
    while (in.status() == QDataStream::Ok && byte == 0xFF) {
        quint8 marker = 0;
        quint16 length = 0;
        in >> marker >> length;
        if (in.status() != QDataStream::Ok || marker == kEndOfImage || length < 2) return kUnknown;
        if (marker == kApp1) {
            // Only the first APP1 segment is looked at.
            char name[4];
            if (in.readRawData(name, 4) != 4 || qstrncmp(name, "Exif", 4) != 0) return kUnknown;
            // The two bytes after "Exif" finish the Exif header, so after skipping them the stream
            // stands at the TIFF header.
            if (in.skipRawData(2) != 2) return kUnknown;
            return orientationFromTiff(in, device);
        }
        // The length includes its own 2 bytes, so length - 2 bytes of the body remain to be
        // skipped.
        if (in.skipRawData(length - 2) != length - 2) return kUnknown;
        in >> byte;
    }
    return kUnknown;
}

int jpegExifOrientation(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return kUnknown;
    return jpegExifOrientation(&file);
}

int pictureFileOrientation(const QString &path)
{
    const QString lower = path.toLower();
    // The test has no dot, so a name such as "photojpg" also matches.
    if (lower.endsWith(QLatin1String("jpg")) || lower.endsWith(QLatin1String("jpeg")))
        return jpegExifOrientation(path);
    return 1;
}

QImage turnedUpright(const QImage &picture, int orientation)
{
    int angle = 0;
    // Orientations 3, 6 and 8 are plain rotations. 2, 4, 5 and 7 include a mirror and fall through
    // to angle 0.
    if (orientation == 3)
        angle = 180;
    else if (orientation == 6)
        angle = 90;
    else if (orientation == 8)
        angle = 270;
    if (angle == 0 || picture.isNull()) return picture;
    return picture.transformed(QTransform().rotate(angle), Qt::FastTransformation);
}
