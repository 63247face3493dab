// Feeds arbitrary bytes to the favourites reader. Whatever it keeps must
// survive a round trip: written and read again, the same favourites, read
// cleanly.
#include "storefiles.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QStringList folders;
    QList<int> modes;
    storefiles::readFavorites(&in, &folders, &modes);
    if (folders.size() != modes.size()) std::abort();

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!storefiles::writeFavorites(&out, folders, modes)) std::abort();
    QBuffer again;
    again.setData(out.data());
    again.open(QIODevice::ReadOnly);
    QStringList foldersAgain;
    QList<int> modesAgain;
    if (!storefiles::readFavorites(&again, &foldersAgain, &modesAgain)) std::abort();
    if (foldersAgain != folders || modesAgain != modes) std::abort();
    return 0;
}
