#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>

// One data element as the DICOM writer lays it out.
struct DicomElement
{
    quint16 group = 0;
    quint16 element = 0;
    QByteArray vr;                // written when the data set is explicit
    QByteArray value;             // written as given (the helpers below pad to even length)
    bool undefinedLength = false; // value followed by a sequence delimitation item
};

// What a DICOM file holds, for the writer below: an optional file
// preamble with "DICM" and a meta group, then the data set in the chosen byte
// order and value-representation form, ending with the pixel data.
struct DicomContent
{
    bool preamble = true;
    bool bigEndian = false;
    bool explicitVR = false;
    QList<DicomElement> elements; // written in this order, before the pixels
    QByteArray pixelVR = "OW";
    QByteArray pixelBytes; // written as given
};

QByteArray writeDicom(const DicomContent &dicom);

// Text and number values, padded to even length with a blank.
DicomElement dicomText(quint16 group, quint16 element, const QByteArray &vr, QByteArray text);
DicomElement dicomUS(quint16 group, quint16 element, quint16 value, bool bigEndian);
QByteArray dicomPixelBytes(const QVector<qint16> &pixels, bool bigEndian);

// A complete MR slice: the header elements the viewer shows, rows, columns,
// pixel spacing and 16-bit pixels.
DicomContent dicomSlice(int rows, int columns, const QVector<qint16> &pixels, bool bigEndian,
                        bool explicitVR, bool preamble, int instance = 1);

// A synthetic axial head slice of size x size values.
QVector<qint16> syntheticHeadSlice(int size, int level);
