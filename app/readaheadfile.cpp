/*
 * A read-only QIODevice over a caller-owned QFile that serves reads from one cached block.
 * readData copies from the block when the position lies inside it. Otherwise it refills the block
 * from the current position, doubling the length for near-forward reads, and reads through readAt,
 * which uses pread on Unix. open resets the block and counters and fixes the size; seek and
 * skipData only move the position.
 */
#include "readaheadfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

// maxBlock is clamped to at least 1, so the qBound in readData always has lower ≤ upper.
ReadAheadFile::ReadAheadFile(QFile *file, qint64 maxBlock)
    : m_file(file), m_maxBlock(qMax<qint64>(maxBlock, 1))
{
}

bool ReadAheadFile::open(OpenMode mode)
{
    // The blocks are this device's buffer; QIODevice adds none.
    if ((mode & ~(ReadOnly | Unbuffered)) != 0 || !m_file->isReadable()) return false;
    m_block.clear();
    m_blockStart = 0;
    m_blockLength = 0;
    m_bytesRead = 0;
    // The size is fixed here; readData never reads past it, even if the file grows later.
    m_size = m_file->size();
    return QIODevice::open(ReadOnly | Unbuffered);
}

bool ReadAheadFile::seek(qint64 pos)
{
    // Positions past the size taken at open are refused, unlike QIODevice's default.
    return pos >= 0 && pos <= size() && QIODevice::seek(pos);
}

qint64 ReadAheadFile::readAt(qint64 pos, char *to, qint64 count)
{
    qint64 got = -1;
#if defined(Q_OS_UNIX)
    // One system call, and the file's own position stays untouched.
    if (const int fd = m_file->handle(); fd >= 0) {
        do {
            got = ::pread(fd, to, size_t(count), off_t(pos));
        } while (got < 0 && errno == EINTR);
        m_bytesRead += qMax<qint64>(got, 0);
        return got;
    }
#endif
    // Without a system handle, this path moves the QFile's own position.
    if (m_file->seek(pos)) got = m_file->read(to, count);
    m_bytesRead += qMax<qint64>(got, 0);
    return got;
}

qint64 ReadAheadFile::readData(char *data, qint64 maxSize)
{
    qint64 done = 0;
    qint64 at = pos();
    bool failed = false;
    while (done < maxSize && at < m_size) {
        const qint64 offset = at - m_blockStart;
        if (offset >= 0 && offset < m_blockLength) {
            const qint64 n = qMin(maxSize - done, m_blockLength - offset);
            std::memcpy(data + done, m_block.constData() + offset, size_t(n));
            done += n;
            at += n;
            continue;
        }
        const qint64 end = m_blockStart + m_blockLength;
        qint64 length = ReadAheadFile::smallBlock;
        // For example, a block at 0 of length 1024 followed by a read at 1500 (under 16 KiB past
        // the end) gives a 2048-byte block; a read at 40000 falls back to 1024 bytes.
        if (m_blockLength > 0 && at >= end && at - end < farJump) length = 2 * m_blockLength;
        // The length is capped by the bytes left before the size and by maxBlock, and is at least
        // 1 so that each pass reads something.
        length = qBound<qint64>(1, qMin(length, m_size - at), m_maxBlock);
        if (m_block.size() < length) m_block.resize(length);
        const qint64 got = readAt(at, m_block.data(), length);
        m_blockStart = at;
        // A failed or empty read leaves a zero-length block, so stale bytes from an earlier block
        // are never served at the new position.
        m_blockLength = qMax<qint64>(got, 0);
        if (got <= 0) {
            failed = got < 0;
            break;
        }
    }
    // Bytes already copied are returned even if a later refill failed. -1 is returned only when
    // nothing was copied and the read failed; end of file returns 0.
    return done > 0 || maxSize == 0 ? done : (failed ? -1 : 0);
}

qint64 ReadAheadFile::writeData(const char *, qint64)
{
    return -1;
}

qint64 ReadAheadFile::skipData(qint64 maxSize)
{
    // A skip moves the position only; what lies between is never read.
    const qint64 n = qBound<qint64>(0, maxSize, size() - pos());
    return seek(pos() + n) ? n : -1;
}
