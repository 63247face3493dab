#pragma once

#include <QRgb>

// The grey and colour table by which voxel values become colours: 216 grey
// steps (entries 0 to 215), an orange-red to yellow ramp (226 to 235) and a
// blue to green ramp (236 to 245) for the map overlay. Entries 216 to 225 are
// black and unused. The volume view colours its slices with it and the raw
// slice view its pixels (grey entries only).
class VolumeColorTable
{
public:
    static constexpr int entryCount = 246;

    VolumeColorTable();

    // Fills the table; the voxel colours follow.
    void make();

    // Colour of a voxel value: below 10 black, 10 to 225 grey entry v - 10,
    // 226 to 245 entry v itself, 246 and above white.
    void voxelColor(int value, int &red, int &green, int &blue) const;
    // The same as an opaque RGB32 pixel, for the 256 byte values.
    QRgb voxelRgb(unsigned char value) const { return m_voxelRgb[value]; }
    const QRgb *voxelRgbTable() const { return m_voxelRgb; }

    unsigned char entries[entryCount][3];

private:
    QRgb m_voxelRgb[256];
};
