#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstring>

// Appends values to a byte array in little- or big-endian order; the writers
// of the suite's formats and of DICOM slices build their files with it.
class ByteWriter
{
public:
    explicit ByteWriter(bool bigEndian = false) : m_big(bigEndian) {}

    void u8(quint8 v) { m_bytes.append(char(v)); }
    void u16(quint16 v) { put(m_big ? qToBigEndian(v) : qToLittleEndian(v)); }
    void i16(qint16 v) { u16(quint16(v)); }
    void u32(quint32 v) { put(m_big ? qToBigEndian(v) : qToLittleEndian(v)); }
    void i32(qint32 v) { u32(quint32(v)); }
    void f32(float f)
    {
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }
    void raw(const QByteArray &bytes) { m_bytes.append(bytes); }
    // An 8-bit name and its NUL.
    void cString(const QByteArray &name)
    {
        m_bytes.append(name);
        m_bytes.append('\0');
    }
    void zeros(int n) { m_bytes.append(QByteArray(n, '\0')); }

    QByteArray &bytes() { return m_bytes; }

private:
    template <typename T> void put(T v)
    {
        m_bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
    }
    QByteArray m_bytes;
    bool m_big;
};
