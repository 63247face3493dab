/*
 * Turns the viewer's raw numbers and header fields into the strings of the property panel's rows.
 * Each function is independent and takes no widget state. Talairach coordinates are computed in
 * long double and rounded with halves upward. DICOM text fields are cut at their NUL or capacity
 * and stripped of control characters.
 */
#include "propertytexts.h"

#include "docrawdata.h"

#include <cmath>
#include <cstring>

QString fileSizeText(qint64 bytes)
{
    // The boundaries are inclusive: 1024 gives "1024 bytes", 1025 gives "1.00 KB", 1048576 gives
    // "1024.00 KB" and 1048577 gives "1.00 MB".
    if (bytes <= 1024) return QString::number(bytes) + QLatin1String(" bytes");
    if (bytes <= 1048576)
        return QString::number(double(bytes) / 1024.0, 'f', 2) + QLatin1String(" KB");
    return QString::number(double(bytes) / 1048576.0, 'f', 2) + QLatin1String(" MB");
}

QString sixDigitText(double value)
{
    if (!std::isfinite(value)) return QString();
    return QString::number(value, 'g', 6);
}

QString statisticText(double value, qint64 count)
{
    // With no items the value means nothing, so the row stays empty rather than showing a division
    // result such as nan.
    return count > 0 ? sixDigitText(value) : QString();
}

namespace {

QString talairachText(int voxel, int offset, float voxelSize)
{
    // The product in extended precision from the integer sum and the float
    // size, so that a position on a half lands on the half exactly; halves
    // go upward (2.5 -> 3, -2.5 -> -2).
    const long double size = voxelSize < 0.0f ? 1.0L : (long double)voxelSize;
    // The sum is taken in 64 bits, so an int voxel index plus offset cannot overflow. For example,
    // voxel 1, offset 0 and size 0.5 give 127.5, which rounds to 128; voxel 10, offset 2 and size
    // 1.5 give 110.
    const long double value = 128.0L - (long double)(qint64(voxel) + offset) * size;
    const long double rounded = std::floor(value + 0.5L);
    // A voxel size out of a damaged file can put the value out of any
    // integer's range; it is still written, never converted. One that is
    // no number at all (nan, inf) leaves the row empty.
    if (!std::isfinite(rounded)) return QString();
    // ±9e18 lies inside the qint64 range, so this conversion is always defined; larger magnitudes
    // are printed as 6-digit doubles.
    if (rounded >= -9.0e18L && rounded <= 9.0e18L) return QString::number(qint64(rounded));
    return QString::number(double(rounded), 'g', 6);
}

} // namespace

CrossCoordinateTexts crossCoordinateTexts(int cx, int cy, int cz, int offsetX, int offsetY,
                                          int offsetZ, float sizeX, float sizeY, float sizeZ,
                                          int referenceSpace)
{
    // The same reference-space test as in crossCoordinateLabels, so the labels and values always
    // switch together.
    if (referenceSpace == 3)
        return {talairachText(cz, offsetZ, sizeZ), talairachText(cx, offsetX, sizeX),
                talairachText(cy, offsetY, sizeY)};
    return {QString::number(cz), QString::number(cx), QString::number(cy)};
}

QStringList crossCoordinateLabels(int referenceSpace)
{
    if (referenceSpace == 3)
        return {QStringLiteral("TAL X"), QStringLiteral("TAL Y"), QStringLiteral("TAL Z")};
    return {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
}

// The rules run in order, and each match overwrites the last. Type 0 with 20480 triangles gives
// "Sphere", because the triangle test comes later. Type 1 gives the extended-neighbour text
// whatever the triangle count.
QString meshTypeText(int meshType, int triangleCount)
{
    QString type;
    if (meshType == 0) type = QStringLiteral("Reconstructed");
    if (triangleCount == 5120 || triangleCount == 20480 || triangleCount == 81920 ||
        triangleCount == 327680)
        type = QStringLiteral("Sphere");
    if (meshType == 1) type = QStringLiteral("Reconstructed with extended set of neighbors");
    if (meshType == 2) type = QStringLiteral("Sphere");
    return type;
}

QString dicomFieldText(const char *field, int capacity)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(field);
    // strnlen stops at the capacity, so a field that fills its array without a NUL is still read
    // only within its bounds. A negative capacity counts as 0.
    const int length = int(strnlen(field, size_t(qMax(0, capacity))));
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i) {
        const unsigned char c = bytes[i];
        // C0 controls, DEL and the C1 controls of Latin-1 would show as
        // boxes or break the row.
        if (c < 0x20 || (c >= 0x7f && c < 0xa0)) continue;
        // A byte becomes the QChar of the same code, which is its Latin-1 reading.
        text.append(QChar(c));
    }
    return text;
}

QStringList dicomHeaderTexts(const DocRawData *raw)
{
    constexpr int kRows = 23;
    // Without a document the panel still gets exactly 23 rows, all empty.
    if (!raw) return QStringList(qsizetype(kRows), QString());
    // sizeof gives the fixed array's full capacity, so this lambda must only receive real arrays,
    // never pointers.
    const auto field = [](const auto &array) { return dicomFieldText(array, int(sizeof(array))); };
    const QStringList rows = {
        QString::number(raw->rows),
        QString::number(raw->columns),
        std::isfinite(raw->rowSpacing) && std::isfinite(raw->columnSpacing)
            ? sixDigitText(raw->rowSpacing) + QLatin1Char('\\') + sixDigitText(raw->columnSpacing)
            : QString(),
        sixDigitText(raw->sliceThickness),
        sixDigitText(raw->spacingBetweenSlices),
        QString::number(raw->bitsAllocated),
        field(raw->repetitionTime),
        QString::number(raw->seriesNumber),
        QString::number(raw->acquisitionNumber),
        QString::number(raw->instanceNumber),
        field(raw->patientPosition),
        field(raw->imagePositionPatient),
        field(raw->imageOrientationPatient),
        field(raw->imageType),
        field(raw->modality),
        field(raw->manufacturer),
        field(raw->manufacturerModelName),
        field(raw->magneticFieldStrength),
        field(raw->institutionName),
        field(raw->studyDescription),
        field(raw->seriesDescription),
        field(raw->patientName),
        raw->dataByteOrder == 1 ? QStringLiteral("Little Endian") : QStringLiteral("Big Endian"),
    };
    // Guards against a row being added or removed from the list without updating kRows.
    Q_ASSERT(rows.size() == kRows);
    return rows;
}

QString fontSizeStyleSheet(float pointSize)
{
    return QStringLiteral("font-size: %1pt;").arg(sixDigitText(pointSize));
}
