#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

// The thumbnails a folder's thumbnail file holds for the strip's covers,
// decoded only when a cover is first drawn: entering a folder of thousands of
// covers walks the file once but decodes the dozen on show. The file
// stays open while the folder is on show, so a thumbnail file replaced or
// deleted meanwhile (by another viewer) is still read as it was. A cover
// waits for its stored thumbnail only while it still shows the picture it
// showed when the file was read (anything put there since wins). Owned by
// the strip, which drops it with its covers.
class StoredThumbnails
{
public:
    // Opens the thumbnail file; false when it cannot be read.
    bool open(const QString &path);
    // The picture of a cover that shows `shown` lies at offset, length
    // bytes long.
    void add(qsizetype cover, const QImage &shown, qint64 offset, qint64 length);
    // Whether the cover, showing `shown`, waits for its stored picture.
    bool waits(qsizetype cover, const QImage &shown) const;
    void forget(qsizetype cover) { m_places.remove(cover); }

    // The stored PNG file of a cover; empty when it cannot be read.
    QByteArray png(qsizetype cover);
    // Decodes a cover's picture and forgets its place; null when it cannot
    // be read or decoded.
    QImage take(qsizetype cover);
    // The same for several covers, decoded side by side on the thread pool.
    QList<QImage> take(const QList<qsizetype> &covers);

    QFile file;

private:
    struct Place
    {
        qint64 shownKey;
        qint64 offset;
        qint64 length;
    };
    QHash<qsizetype, Place> m_places;
};
