#include "storefiles.h"

#include "pathhelpers.h"

#include "bytecursor.h"

#include "readaheadfile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <QtEndian>

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace storefiles {

namespace {

// QDataStream::Qt_4_6; named by number because the files fix it, whatever
// the toolkit's own default.
constexpr int kStreamVersion = 12;
constexpr qint32 kFileVersion = 1;
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

void prepare(QDataStream &stream)
{
    stream.setVersion(kStreamVersion);
    stream.setByteOrder(QDataStream::LittleEndian);
}

bool ok(const QDataStream &stream)
{
    return stream.status() == QDataStream::Ok;
}

// Appends count bytes of the stream to buffer, growing it step by step so a
// length the file cannot hold costs no more than the bytes actually there.
bool appendRaw(QDataStream &in, QByteArray *buffer, qint64 count)
{
    constexpr qint64 kStep = 1 << 20;
    while (count > 0) {
        const int step = int(qMin(count, kStep));
        const qsizetype old = buffer->size();
        buffer->resize(old + step);
        if (in.readRawData(buffer->data() + old, step) != step) {
            in.setStatus(QDataStream::ReadPastEnd);
            return false;
        }
        count -= step;
    }
    return true;
}

quint32 bigEndian32(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | quint32(u[3]);
}

// A PNG file carries no length of its own: its end is the end of the IEND
// chunk. Walks the file chunk by chunk, collecting its bytes.
bool walkPng(QDataStream &in, QByteArray *png)
{
    if (!appendRaw(in, png, 8)) return false;
    if (png->compare(QByteArray::fromRawData(kPngSignature, 8)) != 0) {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    for (;;) {
        char head[8];
        if (in.readRawData(head, 8) != 8) {
            in.setStatus(QDataStream::ReadPastEnd);
            return false;
        }
        const quint32 length = bigEndian32(head);
        if (length > 0x7fffffffu) {
            in.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
        const bool end = QByteArray::fromRawData(head + 4, 4) == "IEND";
        png->append(head, 8);
        if (!appendRaw(in, png, qint64(length) + 4)) return false; // and its CRC
        if (end) return true;
    }
}

// The width and height a PNG file declares in its header chunk, which must
// come first; false when it does not.
bool pngDeclaredSize(const QByteArray &png, quint32 *width, quint32 *height)
{
    // Signature, then the header chunk: length, "IHDR", width, height, ...
    if (png.size() < 24 || png.mid(12, 4) != "IHDR") return false;
    *width = bigEndian32(png.constData() + 16);
    *height = bigEndian32(png.constData() + 20);
    return true;
}

// Reads one picture. False on a stream fault; *decoded tells whether the
// bytes made a picture (a null picture written as such counts as decoded).
// A picture larger than a cover is not decoded at all: its size is checked
// in the header before any pixel memory is taken.
bool readPicture(QDataStream &in, QImage *picture, bool *decoded)
{
    qint32 marker = 0;
    in >> marker;
    if (!ok(in)) return false;
    *decoded = true;
    if (marker == 0) {
        *picture = QImage();
        return true;
    }
    QByteArray png;
    if (!walkPng(in, &png)) return false;
    quint32 width = 0;
    quint32 height = 0;
    if (!pngDeclaredSize(png, &width, &height) || width > quint32(maxThumbnailSide) ||
        height > quint32(maxThumbnailSide)) {
        *picture = QImage();
        *decoded = false;
        return true;
    }
    *picture = QImage::fromData(png, "PNG");
    *decoded = !picture->isNull();
    return true;
}

// CRC-32 of the PNG chunks (and of zlib), over the chunk's type and data.
quint32 chunkCrc(const char *data, qsizetype size)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xffffffffu;
    for (qsizetype i = 0; i < size; ++i)
        crc = table[(crc ^ quint8(data[i])) & 0xffu] ^ (crc >> 8);
    return ~crc;
}

void appendBigEndian32(QByteArray *bytes, quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    bytes->append(b, 4);
}

// The PNG writer splits the pixel data into chunks of a few kilobytes; run
// together into one chunk, a picture's pixels are a single skip for
// locateThumbnails, which reads only the chunks' heads. A file that does not
// walk cleanly chunk by chunk stays as it is.
QByteArray joinDataChunks(const QByteArray &png)
{
    QByteArray joined = png.left(8);
    QByteArray data; // "IDAT" and the data of the chunks so far
    auto flushData = [&joined, &data] {
        if (data.isEmpty()) return;
        appendBigEndian32(&joined, quint32(data.size() - 4));
        joined.append(data);
        appendBigEndian32(&joined, chunkCrc(data.constData(), data.size()));
        data.clear();
    };
    qsizetype at = 8;
    while (at < png.size()) {
        if (png.size() - at < 12) return png;
        const quint32 length = bigEndian32(png.constData() + at);
        if (length > quint32(png.size() - at - 12)) return png;
        if (QByteArray::fromRawData(png.constData() + at + 4, 4) == "IDAT") {
            if (data.isEmpty()) data = "IDAT";
            data.append(png.constData() + at + 8, length);
        } else {
            flushData();
            joined.append(png.constData() + at, 12 + qsizetype(length));
        }
        at += 12 + qsizetype(length);
    }
    flushData();
    return joined;
}

bool writePicture(QDataStream &out, const QImage &picture, const QByteArray &stored = {})
{
    if (!stored.isEmpty()) {
        out << qint32(1);
        return out.writeRawData(stored.constData(), int(stored.size())) == stored.size() && ok(out);
    }
    if (picture.isNull()) {
        out << qint32(0);
        return ok(out);
    }
    const QByteArray png = thumbnailPng(picture);
    if (png.isEmpty()) return false;
    out << qint32(1);
    return out.writeRawData(png.constData(), int(png.size())) == png.size() && ok(out);
}

// Inserts the entries in file order and stops at the first fault, keeping
// the entries read before it.
bool readMap(QDataStream &in, QMap<QString, QString> *map)
{
    quint32 n = 0;
    in >> n;
    for (quint32 i = 0; i < n && ok(in); ++i) {
        QString key;
        QString value;
        in >> key >> value;
        if (ok(in)) map->insert(key, value);
    }
    return ok(in);
}

void writeMap(QDataStream &out, const QMap<QString, QString> &map)
{
    // Largest key first, as files of the older generation hold them.
    out << quint32(map.size());
    for (auto it = map.constEnd(); it != map.constBegin();) {
        --it;
        out << it.key() << it.value();
    }
}

} // namespace

bool readFavorites(QIODevice *in, QStringList *folders, QList<int> *modes)
{
    QDataStream stream(in);
    prepare(stream);
    qint32 version = 0;
    qint32 n = 0;
    stream >> version >> n;
    for (qint32 i = 0; i < n && ok(stream); ++i) {
        QString folder;
        qint32 mode = 0;
        stream >> folder >> mode;
        if (ok(stream)) {
            folders->append(folder);
            modes->append(mode);
        }
    }
    return ok(stream);
}

bool readVisitedFolders(QIODevice *in, QMap<QString, QString> maps[3])
{
    QDataStream stream(in);
    prepare(stream);
    for (int m = 0; m < 3; ++m) {
        maps[m].clear();
        // After a fault the position cannot be trusted: the later maps stay
        // empty.
        if (ok(stream)) readMap(stream, &maps[m]);
    }
    return ok(stream);
}

namespace {

// The entries of a thumbnail file in order: reads the count and each name,
// and has picture() read the picture that follows; it tells whether the
// entry is kept (false drops only that entry). A stream fault ends the
// reading.
bool readThumbnailEntries(
    QIODevice *in, const std::function<bool(QDataStream &, const QString &, bool *)> &picture)
{
    QDataStream stream(in);
    prepare(stream);
    qint32 version = 0;
    qint32 n = 0;
    stream >> version >> n;
    bool allKept = true;
    for (qint32 i = 0; i < n && ok(stream); ++i) {
        QString fileName;
        stream >> fileName;
        if (!ok(stream)) break;
        bool kept = true;
        if (!picture(stream, fileName, &kept)) break;
        allKept = allKept && kept;
    }
    return ok(stream) && allKept;
}

} // namespace

bool readThumbnails(QIODevice *in, QList<ThumbnailEntry> *entries)
{
    return readThumbnailEntries(in,
                                [entries](QDataStream &stream, const QString &name, bool *kept) {
                                    ThumbnailEntry entry;
                                    entry.fileName = name;
                                    if (!readPicture(stream, &entry.picture, kept)) return false;
                                    if (*kept) entries->append(entry);
                                    return true;
                                });
}

namespace {

// A picture's last chunk, whole: the next entry starts right after it.
constexpr char kEndChunk[] = "\0\0\0\0IEND\xae\x42\x60\x82";
constexpr qint64 kEndChunkSize = 12;

struct LocatedEntry
{
    ThumbnailPlace place;
    bool kept = true;
};

// Entries walked from some position: up to a fault, or up to the first
// entry at or past a limit (exit), or up to a count.
struct EntryWalk
{
    QList<LocatedEntry> entries;
    bool fault = false;
    qint64 exit = -1;
};

bool readExactly(QIODevice *in, char *to, qint64 count)
{
    return count == 0 || in->read(to, count) == count;
}

bool skipExactly(QIODevice *in, qint64 count)
{
    return count == 0 || in->skip(count) == count;
}

// A string as the stream lays it out; false where the stream would fail.
bool readName(QIODevice *in, QString *name)
{
    char count[4];
    if (!readExactly(in, count, 4)) return false;
    const quint32 bytes = qFromLittleEndian<quint32>(count);
    if (bytes == 0xffffffffu) {
        *name = QString();
        return true;
    }
    if (bytes == 0) {
        *name = QLatin1String("");
        return true;
    }
    // An odd count is corrupt; one the file cannot hold fails before any
    // memory is taken for it.
    if ((bytes & 1u) != 0 || qint64(bytes) > in->size() - in->pos()) return false;
    *name = QString(qsizetype(bytes / 2), Qt::Uninitialized);
    if (!readExactly(in, reinterpret_cast<char *>(name->data()), bytes)) return false;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        for (QChar &c : *name)
            c = QChar(qFromLittleEndian(c.unicode()));
    }
    return true;
}

// One entry at the device's position: the name, the marker and, for a
// picture, its PNG chunks, of which only the heads and the header's size are
// read. False on a fault.
bool locateEntry(QIODevice *in, LocatedEntry *entry)
{
    if (!readName(in, &entry->place.fileName)) return false;
    char marker[4];
    if (!readExactly(in, marker, 4)) return false;
    if (qFromLittleEndian<qint32>(marker) == 0) return true;
    const qint64 offset = in->pos();
    char signature[8];
    if (!readExactly(in, signature, 8) || std::memcmp(signature, kPngSignature, 8) != 0)
        return false;
    bool sized = false;
    quint32 width = 0;
    quint32 height = 0;
    for (bool first = true;; first = false) {
        char head[8];
        if (!readExactly(in, head, 8)) return false;
        const quint32 length = bigEndian32(head);
        if (length > 0x7fffffffu) return false;
        qint64 body = qint64(length) + 4; // and its CRC
        if (first) {
            // The header's width and height, which must come first.
            char size[8];
            const qint64 taken = qMin<qint64>(body, 8);
            if (!readExactly(in, size, taken)) return false;
            sized = taken == 8 && std::memcmp(head + 4, "IHDR", 4) == 0;
            if (sized) {
                width = bigEndian32(size);
                height = bigEndian32(size + 4);
            }
            body -= taken;
        }
        if (!skipExactly(in, body)) return false;
        if (std::memcmp(head + 4, "IEND", 4) == 0) break;
    }
    entry->place.offset = offset;
    entry->place.length = in->pos() - offset;
    entry->kept =
        sized && width <= quint32(maxThumbnailSide) && height <= quint32(maxThumbnailSide);
    return true;
}

// Walks at most count entries from the device's position; it stops early at
// the first entry that starts at or past limit right after a picture.
EntryWalk walkEntries(QIODevice *in, qint64 limit, qint64 count)
{
    EntryWalk walk;
    bool afterPicture = true;
    while (walk.entries.size() < count) {
        const qint64 start = in->pos();
        if (start >= limit && afterPicture) {
            walk.exit = start;
            break;
        }
        LocatedEntry entry;
        if (!locateEntry(in, &entry)) {
            walk.fault = true;
            break;
        }
        afterPicture = entry.place.length > 0;
        walk.entries.append(std::move(entry));
    }
    return walk;
}

// Where the first entry that follows a picture's last chunk starts, if that
// is in [begin, end); -1 if none does.
qint64 findEntryAfterPicture(QIODevice *in, qint64 begin, qint64 end)
{
    constexpr qint64 kBlock = 64 << 10;
    qint64 at = qMax<qint64>(0, begin - kEndChunkSize);
    if (!in->seek(at)) return -1;
    QByteArray window;
    for (;;) {
        const qint64 want = qMin(kBlock, end - at - window.size());
        if (want <= 0) return -1;
        const QByteArray block = in->read(want);
        if (block.isEmpty()) return -1;
        window += block;
        const qsizetype found = window.indexOf(QByteArrayView(kEndChunk, kEndChunkSize));
        if (found >= 0) {
            const qint64 next = at + found + kEndChunkSize;
            return next >= begin && next < end ? next : -1;
        }
        const qsizetype keep = kEndChunkSize - 1;
        if (window.size() > keep) {
            at += window.size() - keep;
            window = window.right(keep);
        }
    }
}

// Counts the walks' entries into places up to the file's count; the result
// of a complete locate.
struct EntryCounter
{
    qint64 total = 0;
    qint64 wanted = 0;
    bool allKept = true;
    QList<ThumbnailPlace> *places = nullptr;

    // True when the file's count is reached.
    bool take(const EntryWalk &walk)
    {
        for (const LocatedEntry &entry : walk.entries) {
            if (total == wanted) return true;
            ++total;
            if (entry.kept)
                places->append(entry.place);
            else
                allKept = false;
        }
        return total == wanted;
    }
};

} // namespace

bool locateThumbnails(QIODevice *in, QList<ThumbnailPlace> *places)
{
    char head[8];
    if (!readExactly(in, head, 8)) return false;
    EntryCounter counter{0, qMax(0, qFromLittleEndian<qint32>(head + 4)), true, places};
    const EntryWalk walk = walkEntries(in, std::numeric_limits<qint64>::max(), counter.wanted);
    return counter.take(walk) ? counter.allKept : false;
}

bool locateThumbnailsInParts(QFile *file, QList<ThumbnailPlace> *places, qint64 partSize)
{
    // Each part of the file is walked on its own thread from the first entry
    // in it that follows a picture (found by the picture's last chunk, which
    // is always alike); the walk before it ends exactly there unless bytes
    // inside a picture or name look like that chunk, and a part whose start
    // the walk before it does not meet is walked again from where that walk
    // ended. The entries are those of one walk from the start.
    const qint64 size = file->size();
    if (partSize <= 0)
        partSize = qMax<qint64>(512 << 10, size / (4 * qMax(1, QThread::idealThreadCount())));
    partSize = qMax<qint64>(partSize, 64);
    const qint64 partCount = qMax<qint64>(1, (size + partSize - 1) / partSize);

    ReadAheadFile first(file);
    if (!first.open(QIODevice::ReadOnly)) return false;
    if (partCount == 1 || file->handle() < 0) return locateThumbnails(&first, places);
    char head[8];
    if (!readExactly(&first, head, 8)) return false;
    EntryCounter counter{0, qMax(0, qFromLittleEndian<qint32>(head + 4)), true, places};

    struct Part
    {
        qint64 begin = 0;
        qint64 end = 0;
        qint64 start = -1;
        std::unique_ptr<ReadAheadFile> in;
        EntryWalk walk;
    };
    std::vector<Part> parts;
    parts.reserve(size_t(partCount));
    for (qint64 k = 0; k < partCount; ++k) {
        Part part;
        part.begin = k * partSize;
        part.end = qMin(size, (k + 1) * partSize);
        if (k > 0) {
            // Positioned reads only: the threads share the file.
            part.in = std::make_unique<ReadAheadFile>(file);
            if (!part.in->open(QIODevice::ReadOnly)) return false;
        }
        parts.push_back(std::move(part));
    }
    parts[0].start = 8;
    QtConcurrent::blockingMap(parts, [&first, &counter](Part &part) {
        QIODevice *in = part.in ? part.in.get() : &first;
        if (part.begin > 0) {
            part.start = findEntryAfterPicture(in, part.begin, part.end);
            if (part.start < 0 || !in->seek(part.start)) return;
        }
        part.walk = walkEntries(in, part.end, counter.wanted);
    });

    const EntryWalk *walk = &parts[0].walk;
    EntryWalk rest;
    size_t k = 0;
    for (;;) {
        if (counter.take(*walk)) return counter.allKept;
        if (walk->exit < 0) return false;
        const size_t next = size_t(walk->exit / partSize);
        if (walk != &rest && next > k && next < parts.size() && parts[next].start == walk->exit) {
            k = next;
            walk = &parts[next].walk;
            continue;
        }
        // The part was found at a wrong place: one walk from here.
        if (!first.seek(walk->exit)) return false;
        rest =
            walkEntries(&first, std::numeric_limits<qint64>::max(), counter.wanted - counter.total);
        walk = &rest;
    }
}

QByteArray thumbnailPng(const QImage &picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture)) return QByteArray();
    return joinDataChunks(png);
}

QImage decodeThumbnail(const QByteArray &png)
{
    quint32 width = 0;
    quint32 height = 0;
    if (!png.startsWith(QByteArray::fromRawData(kPngSignature, 8)) ||
        !pngDeclaredSize(png, &width, &height) || width > quint32(maxThumbnailSide) ||
        height > quint32(maxThumbnailSide))
        return QImage();
    return QImage::fromData(png, "PNG");
}

bool writeFavorites(QIODevice *out, const QStringList &folders, const QList<int> &modes)
{
    QDataStream stream(out);
    prepare(stream);
    stream << kFileVersion << qint32(folders.size());
    for (qsizetype i = 0; i < folders.size(); ++i)
        stream << folders.at(i) << qint32(modes.value(i, 3));
    return ok(stream);
}

bool writeVisitedFolders(QIODevice *out, const QMap<QString, QString> maps[3])
{
    QDataStream stream(out);
    prepare(stream);
    for (int m = 0; m < 3; ++m)
        writeMap(stream, maps[m]);
    return ok(stream);
}

bool writeThumbnails(QIODevice *out, const QList<ThumbnailEntry> &entries)
{
    QDataStream stream(out);
    prepare(stream);
    stream << kFileVersion << qint32(entries.size());
    for (const ThumbnailEntry &entry : entries) {
        stream << entry.fileName;
        if (!writePicture(stream, entry.picture, entry.png)) return false;
    }
    return ok(stream);
}

bool saveFileSafely(const QString &path, const std::function<bool(QIODevice *)> &write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // QSaveFile commits a file whose buffered data failed to reach the disk
    // (a full disk shows only when the buffer is flushed), so the flush is
    // checked first. Without a commit the temporary file is discarded.
    return write(&file) && file.flush() && file.error() == QFileDevice::NoError && file.commit();
}

StoredFile readStoredFile(const QString &path, const std::function<bool(QIODevice *)> &read)
{
    const QFileInfo info(path);
    if (!info.isFile()) return StoredFile::Missing;
    QFile file;
    if (!openFileForReading(file, path)) return StoredFile::Damaged;
    return read(&file) ? StoredFile::Clean : StoredFile::Damaged;
}

bool keepDamagedCopy(const QString &path)
{
    QFile original;
    if (!openFileForReading(original, path)) return false;
    return saveFileSafely(path + QLatin1String(damagedCopySuffix), [&original](QIODevice *out) {
        for (;;) {
            const QByteArray block = original.read(1 << 20);
            if (block.isEmpty()) return original.error() == QFileDevice::NoError;
            if (out->write(block) != block.size()) return false;
        }
    });
}

bool isThumbnailFileName(const QString &name)
{
    return name.endsWith(QLatin1String(".lxi")) && name != QLatin1String(".") &&
           name != QLatin1String("..") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString thumbnailFileName(const QString &folder, int mode, const QDateTime &when, int serial)
{
    QString name = fileNameOfPath(folder);
    if (name.isEmpty()) name = folder;
    if (name.endsWith(QLatin1Char('/'))) {
        name.chop(1);
        name.remove(QLatin1Char(':'));
    }
    // A folder given with a trailing slash ("/data/scans/") still names its
    // last folder, never a path inside the store.
    name = fileNameOfPath(name);
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));

    QString time = when.toString(Qt::ISODate).replace(QLatin1Char(':'), QLatin1Char('-'));
    if (serial > 1) time += QLatin1Char('-') + QString::number(serial);
    const QString rest = QStringLiteral("_%1_%2.lxi").arg(QString::number(mode), time);

    // A long folder name is cut to what the file name can hold, at a whole
    // character, and tagged with a short hash of the whole name so that two
    // names cut alike still differ.
    const qsizetype room = maxStoreFileNameBytes - QFile::encodeName(rest).size();
    if (QFile::encodeName(name).size() > room) {
        const QString tag =
            QLatin1Char('~') +
            QString::fromLatin1(
                QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
        const qsizetype nameRoom = room - tag.size();
        qsizetype end = 0;
        while (end < name.size()) {
            const bool pair = name.at(end).isHighSurrogate() && end + 1 < name.size() &&
                              name.at(end + 1).isLowSurrogate();
            const qsizetype next = end + (pair ? 2 : 1);
            if (QFile::encodeName(name.left(next)).size() > nameRoom) break;
            end = next;
        }
        name = name.left(end) + tag;
    }
    return name + rest;
}

} // namespace storefiles
