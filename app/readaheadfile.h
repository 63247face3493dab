#pragma once

#include <QByteArray>
#include <QIODevice>

class QFile;

// Reads an open file through blocks, each with one positioned read: the
// small reads and short forward skips of a reader that walks a large file
// step by step then cost no system call each. A block starts where a read
// falls outside the last one. While the reads go on where the last block
// ended, or a little past it, each block is twice as large as the last (up
// to maxBlock); after a jump far ahead (or back) the block is small again,
// so that what was jumped over is never read and little is read where the
// jump lands. Read-only; seeks anywhere in the file. Its size is taken when
// it is opened (a file cut short later reads as far as it goes). The file
// stays owned by the caller and must outlive this device.
class ReadAheadFile : public QIODevice
{
public:
    // How far past the last block a jump is far. Below it the large blocks
    // take in the bytes jumped over, which costs less than the extra system
    // calls of small ones would.
    static constexpr qint64 farJump = 16 << 10;
    // The first block and the first after a far jump.
    static constexpr qint64 smallBlock = 1 << 10;

    explicit ReadAheadFile(QFile *file, qint64 maxBlock = 1 << 20);

    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override;

    // The bytes read from the file so far.
    qint64 bytesRead() const { return m_bytesRead; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;
    qint64 skipData(qint64 maxSize) override;

private:
    qint64 readAt(qint64 pos, char *to, qint64 count);

    QFile *m_file;
    qint64 m_maxBlock;
    QByteArray m_block;
    qint64 m_blockStart = 0;
    qint64 m_blockLength = 0;
    qint64 m_size = 0;
    qint64 m_bytesRead = 0;
};
