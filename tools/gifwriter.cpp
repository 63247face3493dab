/*
 * Encodes an image as a single-frame GIF with one fixed 256-colour palette and writes it to a
 * file. encodeGif maps each pixel to a palette index, passes the indices to lzw, and wraps the
 * result in the header, colour table, image descriptor and trailer.
 */
#include "gifwriter.h"

#include <QFile>

namespace {

// Writes low byte first, as GIF stores 16-bit values.
void put16(QByteArray &out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// Palette: 216 colour cube entries, then 40 greys.
void palette(unsigned char pal[256][3])
{
    int n = 0;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b, ++n) {
                pal[n][0] = static_cast<unsigned char>(r * 51);
                pal[n][1] = static_cast<unsigned char>(g * 51);
                pal[n][2] = static_cast<unsigned char>(b * 51);
            }
    // Forty greys from 0 to 255: i * 255 / 39 gives 0 at i = 0 and 255 at i = 39.
    for (int i = 0; n < 256; ++i, ++n) {
        const auto v = static_cast<unsigned char>(i * 255 / 39);
        pal[n][0] = pal[n][1] = pal[n][2] = v;
    }
}

unsigned char indexOf(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    // Near-grey colours go to the grey ramp, e.g. an average of 255 gives 216 + 39 = 255. Other
    // colours round each channel to the nearest of six levels, red first, matching the palette's
    // order.
    if (qAbs(r - g) < 6 && qAbs(g - b) < 6)
        return static_cast<unsigned char>(216 + (r + g + b) / 3 * 39 / 255);
    return static_cast<unsigned char>((r + 25) / 51 * 36 + (g + 25) / 51 * 6 + (b + 25) / 51);
}

// LZW with 9-bit codes only: a clear code before the table would grow, so
// every pixel is its own code. Valid, simple, not small.
QByteArray lzw(const QByteArray &indices)
{
    QByteArray codes;
    quint32 acc = 0;
    int bits = 0;
    // Packs 9-bit codes low bit first and emits each byte as soon as it is full.
    auto put = [&](int code) {
        acc |= quint32(code) << bits;
        bits += 9;
        while (bits >= 8) {
            codes.append(char(acc & 0xff));
            acc >>= 8;
            bits -= 8;
        }
    };
    const int clear = 256, end = 257;
    int sinceClear = 0;
    put(clear);
    for (char c : indices) {
        // A clear after every 254 pixel codes keeps the decoder's table below the size at which
        // codes would widen past 9 bits.
        if (sinceClear == 254) {
            put(clear);
            sinceClear = 0;
        }
        put(static_cast<unsigned char>(c));
        ++sinceClear;
    }
    put(end);
    if (bits > 0)
        codes.append(char(acc & 0xff));
    QByteArray blocks;
    // Sends the data in sub-blocks of at most 255 bytes, each led by its length and ended by an
    // empty block.
    for (int i = 0; i < codes.size(); i += 255) {
        const int n = qMin(255, int(codes.size()) - i);
        blocks.append(char(n));
        blocks.append(codes.constData() + i, n);
    }
    blocks.append(char(0));
    return blocks;
}

} // namespace

QByteArray encodeGif(const QImage &image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    QByteArray out("GIF89a");
    put16(out, img.width());
    put16(out, img.height());
    out.append(char(0xf7)); // global table, 8 bits per colour, 256 entries
    // Background index and aspect ratio, both zero.
    out.append(char(0));
    out.append(char(0));
    unsigned char pal[256][3];
    palette(pal);
    out.append(reinterpret_cast<const char *>(pal), sizeof pal);
    // An image descriptor at 0,0 covering the whole image, with no local table and no interlacing.
    out.append(char(0x2c));
    put16(out, 0);
    put16(out, 0);
    put16(out, img.width());
    put16(out, img.height());
    out.append(char(0));
    out.append(char(8)); // LZW minimum code size
    QByteArray indices;
    indices.reserve(img.width() * img.height());
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            indices.append(char(indexOf(line[x])));
    }
    out.append(lzw(indices));
    out.append(char(0x3b));
    return out;
}

bool writeGif(const QImage &image, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = encodeGif(image);
    // Returns false when the file cannot be opened or the write is short.
    return f.write(data) == data.size();
}
