#pragma once

#include <QByteArray>
#include <QString>

class LXSTCore;

// One raw MRI slice read from a DICOM file: a fixed set of header values, one
// signed 16-bit value per pixel (negative values replaced by 0) and the mean
// and spread of the values of 100 and more, which the raw slice view uses for
// its grey window. Created by the core, filled once by load(), owned by the
// core from then on.
//
// The reader is a small parser of its own, not a DICOM library: it accepts a
// file with its preamble, "DICM" and meta group, or a bare data set, either byte
// order, explicit or implicit value representations. It finds the pixel data
// by scanning for their tag first, then reads header elements up to the first
// group whose low byte is 0x29 or more.
//
// Text fields are NUL-terminated 8-bit (Latin-1) arrays holding the value's
// raw bytes, padding included; a value longer than its field is skipped and
// the field reads "<skipped>".
class DocRawData
{
public:
    explicit DocRawData(LXSTCore *owner);
    ~DocRawData();
    DocRawData(const DocRawData &) = delete;
    DocRawData &operator=(const DocRawData &) = delete;

    // Reads a DICOM file; false when it cannot be read as a slice. A document
    // whose load failed is not used again.
    bool load(const QString &path);
    // The same over the file's bytes.
    bool readBytes(const QByteArray &bytes);

    // Removes leading blanks and trailing CR and LF characters (and trailing
    // blanks when trimBlanks is true), stopping at the first character that
    // is not removable.
    static QString trimText(const QString &text, bool trimBlanks);

    LXSTCore *core;
    qint16 *pixels = nullptr; // rows * columns values, row after row; C heap
    float pixelMean = 0.0f;
    float pixelStdDev = 1.0f;
    qint32 metaByteOrder = 0; // 1 little-endian, 2 big-endian
    qint32 dataByteOrder = 0; // 1 little-endian, 2 big-endian
    bool explicitVR = false;
    qint32 columns = -1;
    qint32 rows = -1;
    float columnSpacing = 0.0f;
    float rowSpacing = 0.0f;
    float sliceThickness = 0.0f;
    float spacingBetweenSlices = 0.0f;
    float sliceDistance = -1.0f;
    qint32 bitsAllocated = 0;
    char repetitionTime[11] = {};
    char imageType[101] = {};
    char modality[11] = {};
    char manufacturer[51] = {};
    char manufacturerModelName[51] = {};
    char institutionName[51] = {};
    char studyDescription[51] = {};
    char seriesDescription[51] = {};
    char patientName[51] = {};
    char patientPosition[11] = {};
    char imagePositionPatient[151] = {};
    char imageOrientationPatient[151] = {};
    char numberOfTemporalPositions[11] = {};
    char magneticFieldStrength[11] = {};
    qint32 seriesNumber = -1;
    qint32 acquisitionNumber = -1;
    qint32 instanceNumber = -1;
};
