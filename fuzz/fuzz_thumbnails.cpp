// Feeds arbitrary bytes to the thumbnail-file reader. Every picture it keeps
// is at most a cover's size, and the entries survive a round trip: written
// and read again, the same names and pixels, read cleanly. Read through
// without decoding, every picture's place lies inside the bytes, and what
// decodes there is at most a cover's size; read from a file through its
// read-ahead (which skips large chunks unread), the places are the same.
#include "readaheadfile.h"
#include "storefiles.h"

#include <QBuffer>
#include <QFile>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

bool samePicture(const QImage &a, const QImage &b)
{
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_RGBA64) == b.convertToFormat(QImage::Format_RGBA64);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QList<storefiles::ThumbnailEntry> entries;
    storefiles::readThumbnails(&in, &entries);
    for (const storefiles::ThumbnailEntry &entry : std::as_const(entries)) {
        if (entry.picture.width() > storefiles::maxThumbnailSide ||
            entry.picture.height() > storefiles::maxThumbnailSide)
            std::abort();
    }

    QBuffer located(&bytes);
    located.open(QIODevice::ReadOnly);
    QList<storefiles::ThumbnailPlace> places;
    const bool locatedCleanly = storefiles::locateThumbnails(&located, &places);
    for (const storefiles::ThumbnailPlace &place : std::as_const(places)) {
        if (place.offset < 0 || place.length < 0 || place.offset + place.length > bytes.size())
            std::abort();
        const QImage picture = storefiles::decodeThumbnail(bytes.mid(place.offset, place.length));
        if (picture.width() > storefiles::maxThumbnailSide ||
            picture.height() > storefiles::maxThumbnailSide)
            std::abort();
    }

    // The same bytes as a file (in memory), located in small blocks and in
    // large.
    const int fd = memfd_create("thumbnails", 0);
    if (fd < 0 || write(fd, data, size) != ssize_t(size)) std::abort();
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) std::abort();
    auto samePlaces = [&places](const QList<storefiles::ThumbnailPlace> &other) {
        if (other.size() != places.size()) return false;
        for (qsizetype i = 0; i < places.size(); ++i) {
            if (other[i].fileName != places[i].fileName || other[i].offset != places[i].offset ||
                other[i].length != places[i].length)
                return false;
        }
        return true;
    };
    for (const qint64 maxBlock : {qint64(64), qint64(1) << 20}) {
        ReadAheadFile blocks(&file, maxBlock);
        if (!blocks.open(QIODevice::ReadOnly)) std::abort();
        QList<storefiles::ThumbnailPlace> fromFile;
        if (storefiles::locateThumbnails(&blocks, &fromFile) != locatedCleanly ||
            !samePlaces(fromFile) || blocks.bytesRead() > qint64(size))
            std::abort();
    }
    // And in parts side by side, cut small and large.
    for (const qint64 partSize : {qint64(64), qint64(1000)}) {
        QList<storefiles::ThumbnailPlace> inParts;
        if (storefiles::locateThumbnailsInParts(&file, &inParts, partSize) != locatedCleanly ||
            !samePlaces(inParts))
            std::abort();
    }

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!storefiles::writeThumbnails(&out, entries)) std::abort();
    QBuffer again;
    again.setData(out.data());
    again.open(QIODevice::ReadOnly);
    QList<storefiles::ThumbnailEntry> entriesAgain;
    if (!storefiles::readThumbnails(&again, &entriesAgain)) std::abort();
    if (entriesAgain.size() != entries.size()) std::abort();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entriesAgain[i].fileName != entries[i].fileName ||
            !samePicture(entriesAgain[i].picture, entries[i].picture))
            std::abort();
    }
    return 0;
}
