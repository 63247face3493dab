#include "docrawdata.h"

#include "bytecursor.h"
#include "lxstcore.h"
#include "vectorloops.h"

#include <QFile>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr int LittleEndian = 1;
constexpr int BigEndian = 2;
// The pixel-data scan looks at pairs up to this counter.
constexpr qint64 ScanLimit = 200000;
// The longest header value the reader accepts.
constexpr quint32 MaxValueLength = 1050000;
constexpr quint32 UndefinedLength = 0xFFFFFFFFu;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The leading number of a NUL-terminated text, as the C library's atof takes
// it but independent of the locale; 0 when there is none.
double leadingDouble(const char *text)
{
    const char *p = text;
    while (isSpace(*p))
        ++p;
    if (*p == '+' && p[1] != '-' && p[1] != '+') ++p;
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(p, p + std::strlen(p), value);
    return r.ec == std::errc() ? value : 0.0;
}

// The leading integer of a NUL-terminated text, as atoi takes it; 0 when
// there is none or it does not fit.
qint32 leadingInt(const char *text)
{
    const char *p = text;
    while (isSpace(*p))
        ++p;
    if (*p == '+' && p[1] != '-' && p[1] != '+') ++p;
    qint32 value = 0;
    const std::from_chars_result r = std::from_chars(p, p + std::strlen(p), value);
    return r.ec == std::errc() ? value : 0;
}

float toFloat(double d)
{
    if (d > double(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    if (d < -double(std::numeric_limits<float>::max()))
        return -std::numeric_limits<float>::infinity();
    return float(d);
}

struct PixelSums
{
    qint64 sum = 0;
    qint64 sumOfSquares = 0;
    qint64 count = 1; // the count starts at 1, not 0
};

// The exact sums of all pixels.
PixelSums finishPixels(const char *src, qint16 *dst, qint64 count, bool swap)
{
    const VectorLoops &loops = VectorLoops::active();
    PixelSums total;
    for (qint64 start = 0; start < count; start += 1024) {
        const VectorLoops::PixelBlockSums block = loops.finishPixelBlock(
            src + 2 * start, dst + start, int(qMin<qint64>(1024, count - start)), swap);
        total.sum += block.sum;
        total.count += block.counted;
        total.sumOfSquares += block.sumOfSquares;
    }
    return total;
}

// The number of bytes, a multiple of 2, from p on whose pairs include neither
// E0 7F nor 7F E0, looking at no more than limit bytes.
qint64 plainPairs(const char *p, qint64 limit)
{
    qint64 done = 0;
#if defined(__SSE2__)
    const __m128i groupLittle = _mm_set1_epi16(0x7FE0);
    const __m128i groupBig = _mm_set1_epi16(qint16(0xE07F));
    while (done + 16 <= limit) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + done));
        const __m128i hit =
            _mm_or_si128(_mm_cmpeq_epi16(v, groupLittle), _mm_cmpeq_epi16(v, groupBig));
        if (_mm_movemask_epi8(hit)) break;
        done += 16;
    }
#endif
    while (done + 2 <= limit) {
        const quint8 a = quint8(p[done]), b = quint8(p[done + 1]);
        if ((a == 0xE0 && b == 0x7F) || (a == 0x7F && b == 0xE0)) break;
        done += 2;
    }
    return done;
}

quint32 tagOf(quint16 group, quint16 element)
{
    return (quint32(group) << 16) | element;
}

} // namespace

DocRawData::DocRawData(LXSTCore *owner) : core(owner) {}

DocRawData::~DocRawData()
{
    std::free(pixels);
}

bool DocRawData::load(const QString &path)
{
    QFile file;
    if (!openFileForReading(file, path)) return false;
    const QByteArray bytes = file.readAll();
    file.close();
    return readBytes(bytes);
}

QString DocRawData::trimText(const QString &text, bool trimBlanks)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin) {
        const QChar c = text.at(end - 1);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
            (trimBlanks && c == QLatin1Char(' ')))
            --end;
        else
            break;
    }
    return text.mid(begin, end - begin);
}

bool DocRawData::readBytes(const QByteArray &bytes)
{
    ByteCursor in(bytes);

    // Pixel-data scan: pairs at even offsets; the last (7FE0,0010) tag in the
    // scanned range gives the data-set byte order, the value representation
    // and where the pixels begin.
    qint64 pixelOffset = -1;
    for (qint64 counter = 0; counter <= ScanLimit && !in.atEnd(); counter += 2) {
        // Pairs that cannot be a pixel-data group are passed over in bulk.
        const qint64 skipped =
            plainPairs(in.window(), qMin(in.windowBytes(), ScanLimit - counter + 2));
        in.skip(skipped);
        counter += skipped;
        if (counter > ScanLimit || in.atEnd()) break;
        const quint8 a = in.u8();
        const quint8 b = in.u8();
        if (!((a == 0xE0 && b == 0x7F) || (a == 0x7F && b == 0xE0))) continue;
        const quint8 e0 = in.u8();
        const quint8 e1 = in.u8();
        if (!((e0 == 0x10 && e1 == 0x00) || (e0 == 0x00 && e1 == 0x10))) continue;
        const qint64 tagEnd = in.pos();
        metaByteOrder = dataByteOrder = e0 == 0x10 ? LittleEndian : BigEndian;
        const quint8 v0 = in.u8();
        const quint8 v1 = in.u8();
        // Only "OW" counts as explicit: pixel data with "OB" are taken as implicit.
        explicitVR = v0 == 'O' && v1 == 'W';
        pixelOffset = tagEnd + (explicitVR ? 8 : 4);
    }
    if (pixelOffset < 0) return false;

    // Preamble test: "DICM" at 128 means a file meta group follows.
    if (!in.seek(0)) return false;
    in.u8();
    in.u8();
    if (!in.seek(128)) return false;
    char marker[4];
    in.read(marker, 4);
    const bool hasMeta = std::memcmp(marker, "DICM", 4) == 0;
    int order = dataByteOrder;
    bool metaExplicit = explicitVR;
    bool tagRead = false;
    quint16 group = 0, element = 0;
    if (!hasMeta) {
        if (!in.seek(32)) return false;
        char unused[8];
        in.read(unused, 8);
        if (!in.seek(0)) return false;
    } else {
        const quint8 g0 = in.u8();
        const quint8 g1 = in.u8();
        if (g0 == 0x02 && g1 == 0x00)
            metaByteOrder = LittleEndian;
        else if (g0 == 0x00 && g1 == 0x02)
            metaByteOrder = BigEndian;
        else
            return false;
        order = metaByteOrder;
        group = 0x0002;
        element = in.u16(order == BigEndian);
        const quint8 c0 = in.u8();
        const quint8 c1 = in.u8();
        metaExplicit = c0 == 'U' && c1 == 'L';
        if (!in.seek(in.pos() - 2)) return false;
        tagRead = true;
    }

    for (;;) {
        bool big = order == BigEndian;
        if (!tagRead) {
            group = in.u16(big);
            element = in.u16(big);
        }
        tagRead = false;
        quint32 length = 0;
        bool longLength = true;
        if (explicitVR || (group == 0x0002 && metaExplicit)) {
            const char vr[2] = {char(in.u8()), char(in.u8())};
            auto is = [&vr](const char *name) { return vr[0] == name[0] && vr[1] == name[1]; };
            if (is("OB") || is("OW") || is("SQ") || is("UN")) {
                in.u16(); // reserved
                length = in.u32(big);
            } else {
                length = in.u16(big);
                longLength = false;
            }
        } else {
            length = in.u32(big);
        }
        // The data set may come in the other byte order than the meta group.
        if (group != 0x0002 && order != dataByteOrder) {
            group = qbswap(group);
            element = qbswap(element);
            length = longLength ? qbswap(length) : qbswap(quint16(length));
            order = dataByteOrder;
            big = order == BigEndian;
        }
        if (length == UndefinedLength) {
            // The value runs up to the sequence delimitation item (FFFE,E0DD).
            quint16 previous = 0;
            for (;;) {
                if (in.atEnd()) return false;
                const quint16 word = in.u16(big);
                if (previous == 0xFFFE && word == 0xE0DD) break;
                previous = word;
            }
            in.u32(big);
            length = 0;
        }
        // The header ends at the first group whose low byte is 0x29 or more
        // (7FE0 among them), before the length limit, which pixel data exceed.
        if ((group & 0xFF) >= 0x29) break;
        if (in.atEnd() || length > MaxValueLength) return false;

        auto text = [&](char *field, quint32 limit) {
            if (length <= limit) {
                in.read(field, length);
                field[length] = '\0';
                return true;
            }
            std::strcpy(field, "<skipped>");
            return in.skip(length);
        };
        auto numericText = [&]() {
            QByteArray value(qsizetype(length) + 1, '\0');
            in.read(value.data(), length);
            return value;
        };
        auto twoBytes = [&](qint32 &field) {
            if (length != 2) return false;
            field = in.u16(big);
            return true;
        };

        bool ok = true;
        switch (tagOf(group, element)) {
        case 0x00080008:
            ok = text(imageType, 100);
            break;
        case 0x00080060:
            ok = text(modality, 10);
            break;
        case 0x00080070:
            ok = text(manufacturer, 50);
            break;
        case 0x00080080:
            ok = text(institutionName, 50);
            break;
        case 0x00081030:
            ok = text(studyDescription, 50);
            break;
        case 0x0008103E:
            ok = text(seriesDescription, 50);
            break;
        case 0x00081090:
            ok = text(manufacturerModelName, 50);
            break;
        case 0x00100010:
            ok = text(patientName, 50);
            break;
        case 0x00180050:
            sliceThickness = toFloat(leadingDouble(numericText().constData()));
            break;
        case 0x00180080:
            ok = text(repetitionTime, 10);
            break;
        case 0x00180087:
            ok = text(magneticFieldStrength, 10);
            break;
        case 0x00180088:
            spacingBetweenSlices = toFloat(leadingDouble(numericText().constData()));
            break;
        case 0x00185100:
            ok = text(patientPosition, 10);
            break;
        case 0x00200011:
            seriesNumber = leadingInt(numericText().constData());
            break;
        case 0x00200012:
            acquisitionNumber = leadingInt(numericText().constData());
            break;
        case 0x00200013:
            instanceNumber = leadingInt(numericText().constData());
            break;
        case 0x00200032:
            ok = text(imagePositionPatient, 150);
            break;
        case 0x00200037:
            ok = text(imageOrientationPatient, 150);
            break;
        case 0x00200105:
            ok = text(numberOfTemporalPositions, 10);
            break;
        case 0x00280010:
            ok = twoBytes(rows);
            break;
        case 0x00280011:
            ok = twoBytes(columns);
            break;
        case 0x00280030: {
            const QString spacing = QString::fromLatin1(numericText().constData());
            const qsizetype backslash = spacing.indexOf(QLatin1Char('\\'));
            const QString first = backslash < 0 ? spacing : spacing.left(backslash);
            const QString second = backslash < 0 ? spacing : spacing.mid(backslash + 1);
            rowSpacing = trimText(first, true).toFloat();
            columnSpacing = trimText(second, true).toFloat();
            break;
        }
        case 0x00280100:
            ok = twoBytes(bitsAllocated);
            break;
        default:
            ok = in.skip(length);
            break;
        }
        if (!ok) return false;
    }

    if (spacingBetweenSlices >= 0.0f && sliceThickness >= 0.0f)
        sliceDistance = spacingBetweenSlices;

    // Rows and columns both missing (-1) make one value that nothing reads;
    // one of them missing makes a negative size.
    const qint64 size = qint64(rows) * columns * 2;
    if (size < 0) return false;
    if (bitsAllocated != 0 && bitsAllocated != 16) return false;
    if (size > in.size() - pixelOffset) return false;
    std::free(pixels);
    pixels = static_cast<qint16 *>(std::malloc(size_t(qMax<qint64>(size, 2))));
    if (!pixels) return false;
    if (!in.seek(pixelOffset)) return false;
    // Rows and columns both missing: the two bytes are copied, nothing else.
    const qint64 count = rows > 0 && columns > 0 ? qint64(rows) * columns : 0;
    if (count == 0) in.read(pixels, size);
    // The cursor is over the whole file in memory.
    if (in.windowBytes() < size) return false;
    const int hostOrder = core->byteOrderFlag ? BigEndian : LittleEndian;
    const PixelSums sums = finishPixels(in.window(), pixels, count, dataByteOrder != hostOrder);
    const double n = double(sums.count);
    const double mean = double(sums.sum) / n;
    // Never negative: with k values summed and the count at k + 1 the exact
    // variance is at least sumOfSquares / n^2, a share 1 / n of the first
    // term, far above its rounding error for the at most 65535^2 pixels.
    const double variance = double(sums.sumOfSquares) / n - mean * mean;
    pixelMean = float(mean);
    pixelStdDev = float(std::sqrt(variance));
    return true;
}
