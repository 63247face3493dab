#pragma once

#include <QByteArray>
#include <QIODevice>

class QFile;

// Reads an open file through large blocks: the small reads and short forward
// skips of a reader that walks a large file step by step then cost no system
// call each. Read-only; seeks anywhere in the file. Its size is taken when
// it is opened (a file cut short later reads as far as it goes). The file
// stays owned by the caller and must outlive this device.
class ReadAheadFile : public QIODevice
{
public:
    explicit ReadAheadFile(QFile *file, qint64 blockSize = 1 << 20);

    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;
    qint64 skipData(qint64 maxSize) override;

private:
    QFile *m_file;
    qint64 m_blockSize;
    QByteArray m_block;
    qint64 m_blockStart = 0;
    qint64 m_size = 0;
};
