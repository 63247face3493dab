/*
 * Builds DICOM files byte by byte, along with the synthetic MR slices placed in them. Helpers
 * encode text, unsigned-short and pixel values. writeDicom lays out an optional preamble and meta
 * group, then the listed elements in order, then the pixel data. dicomSlice fills in the header
 * and syntheticHeadSlice makes the pixels.
 */
#include "dicomwriter.h"

#include "bytewriter.h"

#include <cmath>

namespace {

// These VRs have two reserved bytes and a 32-bit length in explicit form, instead of a 16-bit
// length.
bool hasLongLength(const QByteArray &vr)
{
    return vr == "OB" || vr == "OW" || vr == "SQ" || vr == "UN" || vr == "UT";
}

// Writes the tag, then either the VR and its length (explicit) or a bare 32-bit length (implicit),
// then the value, all in out's byte order.
void writeElement(ByteWriter &out, const DicomElement &e, bool explicitVR)
{
    out.u16(e.group);
    out.u16(e.element);
    const quint32 length = e.undefinedLength ? 0xFFFFFFFFu : quint32(e.value.size());
    if (explicitVR) {
        out.raw(e.vr.left(2));
        if (hasLongLength(e.vr)) {
            out.u16(0);
            out.u32(length);
        } else {
            out.u16(quint16(length));
        }
    } else {
        out.u32(length);
    }
    out.raw(e.value);
    // An undefined length (0xFFFFFFFF) carries no byte count, so a delimitation item, tag
    // FFFE,E0DD with zero length, closes the value.
    if (e.undefinedLength) {
        out.u16(0xFFFE);
        out.u16(0xE0DD);
        out.u32(0);
    }
}

} // namespace

DicomElement dicomText(quint16 group, quint16 element, const QByteArray &vr, QByteArray text)
{
    // An odd length gets one pad byte: a NUL for UI and a blank otherwise, so "1.5" becomes "1.5
    // ".
    if (text.size() % 2) text.append(vr == "UI" ? '\0' : ' ');
    return {group, element, vr, text, false};
}

DicomElement dicomUS(quint16 group, quint16 element, quint16 value, bool bigEndian)
{
    ByteWriter w(bigEndian);
    w.u16(value);
    return {group, element, "US", w.bytes(), false};
}

QByteArray dicomPixelBytes(const QVector<qint16> &pixels, bool bigEndian)
{
    ByteWriter w(bigEndian);
    for (qint16 v : pixels)
        w.i16(v);
    return w.bytes();
}

QByteArray writeDicom(const DicomContent &dicom)
{
    ByteWriter out(dicom.bigEndian);
    if (dicom.preamble) {
        // The meta group is always explicit little-endian.
        ByteWriter meta;
        // The UID is chosen from explicitVR and bigEndian, so the meta group states how the data
        // set after it is encoded.
        const QByteArray syntax =
            dicom.explicitVR ? (dicom.bigEndian ? "1.2.840.10008.1.2.2" : "1.2.840.10008.1.2.1")
                             : "1.2.840.10008.1.2";
        writeElement(meta, {0x0002, 0x0001, "OB", QByteArray("\0\1", 2), false}, true);
        writeElement(meta, dicomText(0x0002, 0x0010, "UI", syntax), true);
        // The group length element comes before the meta group and counts its bytes, so the meta
        // elements are built and measured first.
        ByteWriter head;
        head.zeros(128);
        head.raw("DICM");
        ByteWriter length;
        length.u32(quint32(meta.bytes().size()));
        writeElement(head, {0x0002, 0x0000, "UL", length.bytes(), false}, true);
        head.raw(meta.bytes());
        out.raw(head.bytes());
    }
    for (const DicomElement &e : dicom.elements)
        writeElement(out, e, dicom.explicitVR);
    writeElement(out, {0x7FE0, 0x0010, dicom.pixelVR, dicom.pixelBytes, false}, dicom.explicitVR);
    return out.bytes();
}

DicomContent dicomSlice(int rows, int columns, const QVector<qint16> &pixels, bool bigEndian,
                        bool explicitVR, bool preamble, int instance)
{
    DicomContent d;
    d.preamble = preamble;
    d.bigEndian = bigEndian;
    d.explicitVR = explicitVR;
    // The header is fixed apart from the instance number and the third image position value, e.g.
    // instance 3 gives "-120\-130\4.5". Unsigned shorts use the slice's byte order.
    d.elements = {
        dicomText(0x0008, 0x0008, "CS", "ORIGINAL\\PRIMARY\\M\\ND"),
        dicomText(0x0008, 0x0060, "CS", "MR"),
        dicomText(0x0008, 0x0070, "LO", "Lumivox Phantoms"),
        dicomText(0x0008, 0x0080, "LO", "Lumivox Imaging Lab"),
        dicomText(0x0008, 0x1030, "LO", "Brain^Anatomy"),
        dicomText(0x0008, 0x103E, "LO", "t1_mprage_sag"),
        dicomText(0x0008, 0x1090, "LO", "Synthetic 3T"),
        dicomText(0x0010, 0x0010, "PN", "Phantom^Head"),
        dicomText(0x0018, 0x0050, "DS", "1.2"),
        dicomText(0x0018, 0x0080, "DS", "2300"),
        dicomText(0x0018, 0x0087, "DS", "3"),
        dicomText(0x0018, 0x0088, "DS", "1.5"),
        dicomText(0x0018, 0x5100, "CS", "HFS"),
        dicomText(0x0020, 0x0011, "IS", "4"),
        dicomText(0x0020, 0x0012, "IS", "1"),
        dicomText(0x0020, 0x0013, "IS", QByteArray::number(instance)),
        dicomText(0x0020, 0x0032, "DS", "-120\\-130\\" + QByteArray::number(instance * 1.5)),
        dicomText(0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0"),
        dicomText(0x0020, 0x0105, "IS", "1"),
        dicomUS(0x0028, 0x0010, quint16(rows), bigEndian),
        dicomUS(0x0028, 0x0011, quint16(columns), bigEndian),
        dicomText(0x0028, 0x0030, "DS", "0.9375\\0.9375"),
        dicomUS(0x0028, 0x0100, 16, bigEndian),
    };
    d.pixelBytes = dicomPixelBytes(pixels, bigEndian);
    return d;
}

QVector<qint16> syntheticHeadSlice(int size, int level)
{
    QVector<qint16> p(size * size);
    const double c = (size - 1) / 2.0;
    quint32 noise = 777u + quint32(level);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Each axis is scaled separately, so r = 1 traces an ellipse 0.72 size wide and 0.88
            // size tall. fold moves the inner borders by up to 0.03 or 0.06, depending on level.
            const double dx = (x - c) / (0.36 * size), dy = (y - c) / (0.44 * size);
            const double r = std::sqrt(dx * dx + dy * dy);
            const double fold = 0.03 * std::sin(dx * 25.0 + level) * std::sin(dy * 21.0);
            // A linear congruential step per pixel, seeded from level, so each level gets its own
            // repeatable noise.
            noise = noise * 1664525u + 1013904223u;
            int v = 0;
            // Bands from the centre outwards: 820, then 560 up to the folded border, then 90, then
            // 1150 up to r 0.95, and 0 beyond that.
            if (r < 0.78 + fold)
                v = r < 0.55 + 2 * fold ? 820 : 560;
            else if (r < 0.86)
                v = 90;
            else if (r < 0.95)
                v = 1150;
            // The top six bits of noise give -32 to 31, added only to pixels that are not
            // background.
            if (v > 0) v += int(noise >> 26) - 32;
            p[y * size + x] = qint16(v);
        }
    }
    return p;
}
