#pragma once

#include <QByteArray>
#include <QStringList>

// The block of file paths handed to the full analysis application: three
// slots of 513 bytes, each used one holding a path in Latin-1 (at most 512
// bytes) and its NUL. Every other byte is zero.
constexpr int lxstPathSlotSize = 513;
constexpr int lxstPathSlotCount = 3;
constexpr int lxstPathBlockSize = lxstPathSlotSize * lxstPathSlotCount;

// The block with the paths in slots 0, 1, ...; empty when there are more
// paths than slots or a path does not fit its slot: longer than 512 bytes,
// or with a character outside Latin-1 (which could only be replaced by one
// that names another file).
QByteArray makeLXSTPathBlock(const QStringList &paths);
