/*
 * Implements ByteCursor's slow paths: refilling the window from a device, values and blocks that
 * cross the window's end, seeking and NUL-ended names. Over memory there is no device, so refill()
 * does nothing and a short window means the end of the data. Over a device, pos() is m_winPos plus
 * the offset into the window, and every refill, seek or direct read resets m_winPos so that this
 * sum stays the file position. A short device read lowers m_size, so later reads see the end
 * there.
 */
#include "bytecursor.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>

namespace {
constexpr qint64 WindowSize = 64 * 1024;
}

ByteCursor::ByteCursor(const char *data, qint64 size)
    : m_winBegin(data), m_cur(data), m_end(data + qMax<qint64>(size, 0)),
      m_size(qMax<qint64>(size, 0))
{
}

ByteCursor::ByteCursor(const QByteArray &bytes) : ByteCursor(bytes.constData(), bytes.size()) {}

ByteCursor::ByteCursor(QIODevice *device) : m_device(device)
{
    m_window.resize(WindowSize);
    // All three pointers start on the empty window, so pos() equals m_winPos until the first
    // refill.
    m_winBegin = m_cur = m_end = m_window.constData();
    // A missing or sequential device keeps m_size at 0, so every read finds the end at once.
    if (!device || device->isSequential()) {
        m_device = nullptr;
        return;
    }
    m_winPos = device->pos();
    // qMax keeps remaining() from going negative when the device reports a size below its
    // position.
    m_size = qMax(m_winPos, device->size());
}

void ByteCursor::refill()
{
    if (!m_device) return;
    const qint64 position = pos();
    const qint64 kept = m_end - m_cur;
    char *buf = m_window.data();
    // Unread bytes move to the front so that a value split at the window's end becomes contiguous:
    // 3 bytes left before a u32 become buf[0..2] and the fourth is read after them.
    if (kept > 0) std::memmove(buf, m_cur, size_t(kept));
    m_winBegin = m_cur = buf;
    m_winPos = position;
    const qint64 want = qMin(WindowSize - kept, m_size - (position + kept));
    qint64 got = 0;
    if (want > 0) {
        got = m_device->read(buf + kept, want);
        if (got < want) {
            // A read error or a file that shrank: its end is where reading stopped.
            got = qMax<qint64>(got, 0);
            m_size = position + kept + got;
        }
    }
    m_end = buf + kept + got;
}

quint64 ByteCursor::slowValue(int n)
{
    if (m_end - m_cur < n) refill();
    if (m_end - m_cur < n) {
        // Not wholly in the file (the window now holds all that is left): the
        // value is 0 and the cursor goes to the end.
        m_cur = m_end;
        return 0;
    }
    quint64 v = 0;
    // Bytes are assembled little-endian: 0x34 then 0x12 with n = 2 gives 0x1234.
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | quint8(m_cur[i]);
    m_cur += n;
    return v;
}

const char *ByteCursor::takeSlow(qint64 n)
{
    // A run longer than the window cannot be made contiguous even after a refill.
    if (n < 0 || n > WindowSize) return nullptr;
    refill();
    if (m_end - m_cur < n) return nullptr;
    const char *p = m_cur;
    m_cur += n;
    return p;
}

bool ByteCursor::seek(qint64 position)
{
    if (position < 0 || position > m_size) return false;
    // Any position inside the window, its end included, needs only a pointer move and no device
    // call.
    if (position >= m_winPos && position <= m_winPos + (m_end - m_winBegin)) {
        m_cur = m_winBegin + (position - m_winPos);
        return true;
    }
    if (!m_device || !m_device->seek(position)) return false;
    m_winBegin = m_cur = m_end = m_window.constData();
    m_winPos = position;
    return true;
}

bool ByteCursor::skip(qint64 n)
{
    if (n < 0 || n > remaining()) return false;
    return seek(pos() + n);
}

qint64 ByteCursor::read(void *dst, qint64 n)
{
    if (n <= 0) return 0;
    char *out = static_cast<char *>(dst);
    qint64 done = qMin<qint64>(n, m_end - m_cur);
    if (done > 0) {
        std::memcpy(out, m_cur, size_t(done));
        m_cur += done;
    }
    if (done < n && m_device) {
        // Large blocks go straight from the device into the destination.
        const qint64 position = pos();
        const qint64 want = qMin(n - done, m_size - position);
        qint64 got = want > 0 ? m_device->read(out + done, want) : 0;
        if (got < want) {
            got = qMax<qint64>(got, 0);
            m_size = position + got;
        }
        done += got;
        // The device is now past the old window, so the window is emptied and the next read
        // refills from there.
        m_winBegin = m_cur = m_end = m_window.constData();
        m_winPos = position + got;
    }
    if (done < n) std::memset(out + done, 0, size_t(n - done));
    return done;
}

QByteArray ByteCursor::cString(int maxLength)
{
    QByteArray name;
    for (;;) {
        if (m_cur == m_end) {
            refill();
            if (m_cur == m_end) return name; // the file ends before the NUL
        }
        const qint64 avail = m_end - m_cur;
        const char *nul = static_cast<const char *>(std::memchr(m_cur, 0, size_t(avail)));
        const qint64 len = nul ? nul - m_cur : avail;
        // With maxLength 4 and the name "abcdef", 4 characters are kept and the other 2 are
        // consumed but dropped.
        const qint64 keep = qMin<qint64>(len, qMax<qint64>(0, maxLength - name.size()));
        if (keep > 0) name.append(m_cur, keep);
        m_cur += nul ? len + 1 : len;
        if (nul) return name;
    }
}

bool openFileForReading(QFile &file, const QString &path)
{
    if (!QFileInfo(path).isFile()) return false;
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}
