#pragma once

#include <QByteArray>
#include <QtEndian>
#include <QtGlobal>

#include <cstring>

class QFile;
class QIODevice;
class QString;

// The one bounds-checked reader over a file's bytes that every reader of the
// core uses. It decides, for all formats alike:
//
// - past the end: a value that is not wholly in the file reads as 0 and leaves
//   the cursor at the end (as a data stream does); a block is filled with the
//   bytes that are there and zeros after them;
// - how many bytes are left (`remaining`), so that a reader can test a count
//   taken from the file with `fits` before it allocates anything for it;
// - names: 8-bit strings ended by a NUL are always read up to their NUL, but
//   only their first `maxLength` characters are kept.
//
// It reads either from memory (a file read whole) or forward from a device
// through a small window, so that large blocks go straight from the file into
// their destination. Values are little-endian unless a big-endian read is
// asked for.
class ByteCursor
{
public:
    ByteCursor(const char *data, qint64 size);
    explicit ByteCursor(const QByteArray &bytes);
    // Reads from the device's current position up to its size; a device
    // without a size (a pipe, a terminal) has no bytes.
    explicit ByteCursor(QIODevice *device);
    ByteCursor(const ByteCursor &) = delete;
    ByteCursor &operator=(const ByteCursor &) = delete;

    qint64 size() const { return m_size; }
    qint64 pos() const { return m_winPos + (m_cur - m_winBegin); }
    qint64 remaining() const { return m_size - pos(); }
    bool atEnd() const { return pos() >= m_size; }

    // True when `count` elements of `elementSize` bytes could still be held by
    // the bytes left; false for a negative count.
    bool fits(qint64 count, qint64 elementSize) const
    {
        return count >= 0 && count <= remaining() / elementSize;
    }

    // Moves to an absolute position; false (cursor unchanged) beyond the end.
    bool seek(qint64 position);
    // Moves forward by n bytes; false (cursor unchanged) when that would pass
    // the end or n is negative.
    bool skip(qint64 n);

    quint8 u8()
    {
        if (m_cur < m_end) return quint8(*m_cur++);
        return quint8(slowValue(1));
    }
    quint16 u16() { return fixed<quint16>(); }
    qint16 i16() { return qint16(fixed<quint16>()); }
    quint32 u32() { return fixed<quint32>(); }
    qint32 i32() { return qint32(fixed<quint32>()); }
    float f32()
    {
        const quint32 bits = fixed<quint32>();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    quint16 u16(bool bigEndian)
    {
        const quint16 v = u16();
        return bigEndian ? qbswap(v) : v;
    }
    quint32 u32(bool bigEndian)
    {
        const quint32 v = u32();
        return bigEndian ? qbswap(v) : v;
    }

    // The bytes of the window from the cursor on, without moving (in memory,
    // the window is the rest of the file); windowBytes() of them are there.
    const char *window() const { return m_cur; }
    qint64 windowBytes() const { return m_end - m_cur; }

    // Copies up to n bytes into dst and fills the rest of the n bytes with
    // zeros; returns the number of bytes that came from the file.
    qint64 read(void *dst, qint64 n);

    // The next n bytes in one piece, in place, and the cursor past them: for
    // many short runs (a mesh's rings), where a copy per run costs more than
    // the run. Null, with the cursor unchanged, when fewer than n bytes are
    // left or n is more than a window holds: read() those.
    const char *take(qint64 n)
    {
        if (n >= 0 && n <= m_end - m_cur) {
            const char *p = m_cur;
            m_cur += n;
            return p;
        }
        return takeSlow(n);
    }

    // Reads an 8-bit name up to and including its NUL (or the end of the
    // file) and keeps at most maxLength characters of it.
    QByteArray cString(int maxLength);

private:
    template <typename T> T fixed()
    {
        if (m_end - m_cur >= qint64(sizeof(T))) {
            T v;
            std::memcpy(&v, m_cur, sizeof(T));
            m_cur += sizeof(T);
            return qFromLittleEndian(v);
        }
        return T(slowValue(int(sizeof(T))));
    }
    quint64 slowValue(int n);
    const char *takeSlow(qint64 n);
    // Moves the unread bytes to the front of the window and fills it up.
    void refill();

    QIODevice *m_device = nullptr;
    QByteArray m_window;
    const char *m_winBegin = nullptr; // first byte of the window
    const char *m_cur = nullptr;
    const char *m_end = nullptr;
    qint64 m_winPos = 0; // file position of m_winBegin
    qint64 m_size = 0;
};

// Fills n 32-bit values (floats or ints): one block read, or value by value
// when the host is big-endian (the core's byte-order flag). Missing values
// read as 0.
template <typename T> void readArray32(ByteCursor &in, T *dst, qint64 n, bool byValue)
{
    static_assert(sizeof(T) == 4, "32-bit values");
    if (n <= 0) return;
    if (!byValue) {
        in.read(dst, n * 4);
        return;
    }
    for (qint64 i = 0; i < n; ++i) {
        const quint32 bits = in.u32();
        std::memcpy(dst + i, &bits, 4);
    }
}

// Opens a regular file for reading without the device's own buffering (the
// cursor buffers); false for anything that is not a regular file, so that a
// name found in a file can never make a reader wait on a pipe or a device.
bool openFileForReading(QFile &file, const QString &path);
