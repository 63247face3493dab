#pragma once

#include <QtGlobal>

// An 8-bit-per-channel colour of a map setting (the core links no GUI code).
struct MapColor
{
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;

    friend bool operator==(const MapColor &a, const MapColor &b)
    {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    }
    friend bool operator!=(const MapColor &a, const MapColor &b) { return !(a == b); }
};

// The display settings of one statistical map, shared by surface maps and
// both generations of volume maps and edited through the map panel. The
// defaults are a surface map's; the volume maps' constructors change the
// cluster settings where theirs differ.
struct StatMapSettings
{
    float lowerThreshold = 4.0f;
    float upperThreshold = 8.0f;
    qint32 mapType = 1; // 3: lag maps, the lag in the value's integer part
    qint32 signMode = 3; // 0 none, 1 positive, 2 negative, 3 both
    bool showAboveUpper = true;
    float opacity = 1.0f;
    qint32 clusterSize = 50;
    bool clusterCheck = true;
    // Stored in the files and carried; no operation reads them.
    qint32 df1 = 0;
    qint32 df2 = 0;
    qint32 auxiliaryCount = 0;
    MapColor positiveMinColor{0, 0, 100};
    MapColor positiveMaxColor{0, 0, 255};
    MapColor negativeMinColor{100, 100, 50};
    MapColor negativeMaxColor{200, 200, 100};
    bool useOwnColors = false; // false: the core's 20-entry colour table
    // Lag maps (type 3) only.
    qint32 lagCount = 0;
    qint32 minLag = 0;
    qint32 maxLag = 0;
    bool showLagValues = false; // true: coloured by value, not by lag

    // Keeps the thresholds usable: both at least 0, below 0.999 for the
    // correlation-like types 2 and 3, and the upper one above the lower one
    // by a step that depends on the map type.
    void fixThresholds();
    // The four colours of map number index in a freshly created set: the
    // positive range cycles blue, green, red, magenta, cyan.
    void setColorsByIndex(int index);
};
