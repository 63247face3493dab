/*
 * Packs up to three file paths into the fixed-size, zero-filled block of Latin-1 slots, or returns
 * an empty array when they do not fit.
 */
#include "lxstpathblock.h"

QByteArray makeLXSTPathBlock(const QStringList &paths)
{
    if (paths.size() > lxstPathSlotCount) return QByteArray();
    QByteArray block(lxstPathBlockSize, '\0');
    for (int slot = 0; slot < paths.size(); ++slot) {
        const QString &path = paths[slot];
        // Using >= rejects a 513-character path, so each used slot always keeps its last byte as
        // the terminating NUL.
        if (path.size() >= lxstPathSlotSize) return QByteArray();
        for (QChar ch : path) {
            if (ch.unicode() > 0xff) return QByteArray();
        }
        const QByteArray bytes = path.toLatin1();
        std::copy(bytes.cbegin(), bytes.cend(), block.begin() + slot * lxstPathSlotSize);
    }
    return block;
}
