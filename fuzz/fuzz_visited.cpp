// Feeds arbitrary bytes to the visited-folders reader. Whatever it keeps
// must survive a round trip: written and read again, the same three maps,
// read cleanly.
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
    QMap<QString, QString> maps[3];
    storefiles::readVisitedFolders(&in, maps);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!storefiles::writeVisitedFolders(&out, maps)) std::abort();
    QBuffer again;
    again.setData(out.data());
    again.open(QIODevice::ReadOnly);
    QMap<QString, QString> mapsAgain[3];
    if (!storefiles::readVisitedFolders(&again, mapsAgain)) std::abort();
    for (int m = 0; m < 3; ++m) {
        if (mapsAgain[m] != maps[m]) std::abort();
    }
    return 0;
}
