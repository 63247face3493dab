#pragma once

// The texts of the property panel's rows, worked out apart from the window
// so that each rule can be checked on its own. Every number is written in
// the C locale (point as decimal separator), whatever the user's locale.

#include <QString>
#include <QStringList>

class DocRawData;

// "n bytes" up to 1024 bytes, "x.xx KB" up to 1024 KB, "x.xx MB" above.
QString fileSizeText(qint64 bytes);

// General notation with 6 significant digits (0.9375, 1.2, 11); empty for
// a value that is not finite (nan, inf).
QString sixDigitText(double value);

// A statistic over count items (a mean), as sixDigitText; empty when there
// are no items.
QString statisticText(double value, qint64 count);

// The cross-hair rows "X", "Y" and "Z" for a cross at voxel (cx, cy, cz).
// In Talairach space (reference space 3) each row is 128 minus the voxel
// index plus offset times the voxel size, rounded with halves upward; the
// rows take the volume's z, x and y axes in that order. Otherwise the rows
// show the voxel indices cz, cx and cy. A negative voxel size counts as 1;
// a Talairach value that is not finite (a voxel size of nan or inf) is
// empty.
struct CrossCoordinateTexts
{
    QString x, y, z;
};
CrossCoordinateTexts crossCoordinateTexts(int cx, int cy, int cz, int offsetX, int offsetY,
                                          int offsetZ, float sizeX, float sizeY, float sizeZ,
                                          int referenceSpace);

// The labels of the three cross-hair rows: "TAL X/Y/Z" when the rows show
// Talairach coordinates (the same test as crossCoordinateTexts), else
// "X/Y/Z".
QStringList crossCoordinateLabels(int referenceSpace);

// "Type" row of a mesh: later rules win over earlier ones; empty when none
// applies.
QString meshTypeText(int meshType, int triangleCount);

// A text field of a DICOM header as shown: the bytes up to the first NUL
// (at most capacity), read as Latin-1, without control characters.
QString dicomFieldText(const char *field, int capacity);

// The 23 rows of the "DICOM Header" group, in row order; 23 empty texts
// when there is no document. The pixel spacing is empty unless both its
// values are finite.
QStringList dicomHeaderTexts(const DocRawData *raw);

// Style sheet that sets a list's font size, "font-size: 8.25pt;".
QString fontSizeStyleSheet(float pointSize);
