#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QFile;
class QIODevice;

// The three files of the viewer's store folder, as pure readers and writers
// over a device:
//  - the favourites file: int32 version (1), int32 n, n x (string folder,
//    int32 BrowsingMode);
//  - the visited-folders file: three maps folder -> thumbnail file name, for
//    BrowsingMode 1, 2 and 3;
//  - a thumbnail file: int32 version (1), int32 n, n x (string file name,
//    picture).
// All values are laid out as QDataStream version 12 (the 4.6 format) lays
// them out, little-endian: a string is a uint32 byte count and UTF-16 code
// units (0xFFFFFFFF for a null string); a map is a uint32 count and key/value
// pairs, written from the largest key to the smallest; a picture is an int32
// marker, 0 for a null picture or non-zero followed by a complete PNG file.
//
// Readers treat the bytes as hostile: they check the stream after every
// entry and never read on from a position they cannot trust. A count larger
// than the entries present stops at the end of the data.
namespace storefiles {

// Readers: true when every entry the file announces was read. On a false
// result the lists and maps hold every entry read before the fault; the
// maps after a faulty one stay empty, since nothing after a fault can be
// trusted.
bool readFavorites(QIODevice *in, QStringList *folders, QList<int> *modes);
bool readVisitedFolders(QIODevice *in, QMap<QString, QString> maps[3]);

struct ThumbnailEntry
{
    QString fileName;
    QImage picture;
    // When not empty: the picture as a stored PNG file, written as it is
    // (picture is then not looked at).
    QByteArray png;
};
// A PNG that is framed correctly but cannot be decoded, or that is larger
// than maxThumbnailSide in either direction, drops only its own entry: its
// end is known from the PNG chunks, so reading goes on. (Every cover picture
// is at most that size; a larger one is not decoded at all.)
constexpr int maxThumbnailSide = 256;
bool readThumbnails(QIODevice *in, QList<ThumbnailEntry> *entries);

// Where a thumbnail file keeps an entry's picture: its PNG file's offset and
// length in bytes, or length 0 for a null picture.
struct ThumbnailPlace
{
    QString fileName;
    qint64 offset = 0;
    qint64 length = 0;
};
// Reads a thumbnail file through as readThumbnails does, but decodes no
// picture: the PNG chunks are walked (their bodies skipped) and each entry
// gives the place of its picture. A picture larger than a cover drops its
// entry as before; one that does not decode shows only in decodeThumbnail.
// The device must tell its position.
bool locateThumbnails(QIODevice *in, QList<ThumbnailPlace> *places);
// The same from a file, its parts walked side by side on the thread pool
// (the file is only read with positioned reads, so the threads share it):
// partSize bytes each, or a size chosen from the file's size and the cores
// when 0. A file of one part is walked as above.
bool locateThumbnailsInParts(QFile *file, QList<ThumbnailPlace> *places, qint64 partSize = 0);
// A stored PNG as a picture: null unless it decodes and is at most a cover's
// size.
QImage decodeThumbnail(const QByteArray &png);
// A picture as writeThumbnails stores it: a PNG file whose pixel data lies
// in one chunk (so that locating it skips the pixels at one go); empty when
// it cannot be encoded.
QByteArray thumbnailPng(const QImage &picture);

// Writers: true when everything reached the device.
bool writeFavorites(QIODevice *out, const QStringList &folders, const QList<int> &modes);
bool writeVisitedFolders(QIODevice *out, const QMap<QString, QString> maps[3]);
bool writeThumbnails(QIODevice *out, const QList<ThumbnailEntry> &entries);

// Writes path through a temporary file that replaces the old one only after
// write() succeeded and the data reached the disk; otherwise the old file
// stays untouched and the result is false.
bool saveFileSafely(const QString &path, const std::function<bool(QIODevice *)> &write);

// How a store file read: not there (or not a regular file, which is never
// opened, so that nothing waits on a pipe or a device), read cleanly, or
// there but unreadable or damaged.
enum class StoredFile
{
    Missing,
    Clean,
    Damaged
};
StoredFile readStoredFile(const QString &path, const std::function<bool(QIODevice *)> &read);

// Copies a damaged store file to path + damagedCopySuffix, replacing an
// older copy, before the file is rewritten from what could be read of it.
constexpr char damagedCopySuffix[] = ".damaged";
bool keepDamagedCopy(const QString &path);

// The longest file name the store writes: the file system's limit of 255
// bytes less the 7 characters (".XXXXXX") the safe save adds to the name
// for its temporary file.
constexpr int maxStoreFileNameBytes = 255 - 7;

// A thumbnail file name the store may open or delete: a bare name ending in
// ".lxi", without separators or NUL, not "." or "..".
bool isThumbnailFileName(const QString &name);

// "%1_%2_%3.lxi": the folder's last name (a drive root "C:/" gives "C"), the
// mode and the time as year-month-dayThours-minutes-seconds; serial > 1 is
// appended to the time part as "-serial" to tell apart files that would
// otherwise share a name. A folder name too long for the whole to fit in
// maxStoreFileNameBytes is cut and ends in "~" and 8 hex digits of its hash.
QString thumbnailFileName(const QString &folder, int mode, const QDateTime &when, int serial = 1);

} // namespace storefiles
