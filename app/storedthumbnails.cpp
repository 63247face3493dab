#include "storedthumbnails.h"

#include "storefiles.h"

#include "bytecursor.h"

#include <QtConcurrent/QtConcurrentMap>

bool StoredThumbnails::open(const QString &path)
{
    // As every store file: only a regular file, so that nothing waits on a
    // pipe or a device.
    return openFileForReading(file, path);
}

void StoredThumbnails::add(qsizetype cover, const QImage &shown, qint64 offset, qint64 length)
{
    m_places.insert(cover, {shown.cacheKey(), offset, length});
}

bool StoredThumbnails::waits(qsizetype cover, const QImage &shown) const
{
    const auto it = m_places.constFind(cover);
    return it != m_places.constEnd() && it->shownKey == shown.cacheKey();
}

QByteArray StoredThumbnails::png(qsizetype cover)
{
    const auto it = m_places.constFind(cover);
    // A file cut short since gives no picture.
    if (it == m_places.constEnd() || file.size() - it->offset < it->length ||
        !file.seek(it->offset))
        return QByteArray();
    QByteArray bytes = file.read(it->length);
    return bytes.size() == it->length ? bytes : QByteArray();
}

QImage StoredThumbnails::take(qsizetype cover)
{
    const QImage picture = storefiles::decodeThumbnail(png(cover));
    forget(cover);
    return picture;
}

QList<QImage> StoredThumbnails::take(const QList<qsizetype> &covers)
{
    // The file is read here, one cover after another; only the decoding
    // runs on the pool.
    QList<QByteArray> pngs;
    pngs.reserve(covers.size());
    for (const qsizetype cover : covers) {
        pngs.append(png(cover));
        forget(cover);
    }
    return QtConcurrent::blockingMapped(pngs, &storefiles::decodeThumbnail);
}
