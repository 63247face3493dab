#pragma once

#include "bytecursor.h"
#include "statmapsettings.h"

#include <QString>
#include <QtGlobal>

// Pieces that the readers of both volume-map generations share.
namespace lx {

inline MapColor readMapColor(ByteCursor &in)
{
    MapColor c;
    c.red = in.u8();
    c.green = in.u8();
    c.blue = in.u8();
    return c;
}

// An 8-bit name read to its NUL, of which at most maxLength characters are kept.
inline QString readMapName(ByteCursor &in, int maxLength)
{
    return QString::fromLatin1(in.cString(maxLength));
}

// n little-endian floats; those past the end of the file read as 0.
inline void readFloats(ByteCursor &in, float *dst, qint64 n)
{
    if (n <= 0) return;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    in.read(dst, n * 4);
#else
    for (qint64 i = 0; i < n; ++i)
        dst[i] = in.f32();
#endif
}

// a * b for non-negative factors, or -1 when the product does not fit 64 bits.
inline qint64 checkedProduct(qint64 a, qint64 b)
{
    qint64 p;
    if (a < 0 || b < 0 || __builtin_mul_overflow(a, b, &p)) return -1;
    return p;
}

// a + b for non-negative terms, or -1 when either is -1 or the sum overflows.
inline qint64 checkedSum(qint64 a, qint64 b)
{
    qint64 s;
    if (a < 0 || b < 0 || __builtin_add_overflow(a, b, &s)) return -1;
    return s;
}

// A block of declared bytes that a file cut short may still load with its
// missing values 0, as long as at least half of it is there (the rule of the
// volume reader too). A declared size of -1 (too large to count) never fits.
inline bool halfInFile(qint64 declaredBytes, qint64 remaining)
{
    return declaredBytes >= 0 && declaredBytes - remaining <= remaining;
}

} // namespace lx
