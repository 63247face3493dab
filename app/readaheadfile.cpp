#include "readaheadfile.h"

#include <QFile>

#include <cstring>

ReadAheadFile::ReadAheadFile(QFile *file, qint64 blockSize)
    : m_file(file), m_blockSize(qMax<qint64>(blockSize, 1))
{
}

bool ReadAheadFile::open(OpenMode mode)
{
    // The blocks are this device's buffer; QIODevice adds none.
    if ((mode & ~(ReadOnly | Unbuffered)) != 0 || !m_file->isReadable()) return false;
    m_block.clear();
    m_size = m_file->size();
    return QIODevice::open(ReadOnly | Unbuffered);
}

bool ReadAheadFile::seek(qint64 pos)
{
    return pos >= 0 && pos <= size() && QIODevice::seek(pos);
}

qint64 ReadAheadFile::readData(char *data, qint64 maxSize)
{
    qint64 done = 0;
    qint64 at = pos();
    while (done < maxSize) {
        const qint64 offset = at - m_blockStart;
        if (offset >= 0 && offset < m_block.size()) {
            const qint64 n = qMin(maxSize - done, m_block.size() - offset);
            std::memcpy(data + done, m_block.constData() + offset, size_t(n));
            done += n;
            at += n;
            continue;
        }
        if (!m_file->seek(at)) break;
        m_block.resize(m_blockSize);
        const qint64 got = m_file->read(m_block.data(), m_blockSize);
        m_block.resize(qMax<qint64>(got, 0));
        m_blockStart = at;
        if (got <= 0) break;
    }
    return done > 0 || maxSize == 0 ? done : (m_file->error() == QFileDevice::NoError ? 0 : -1);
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
