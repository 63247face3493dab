/*
 * Fills the colour table on construction, then derives a packed RGB value for each of the 256 byte
 * values through voxelColor, so voxelRgb is a plain lookup. Calling make() again rebuilds both.
 */
#include "volumecolortable.h"

#include <cstring>

VolumeColorTable::VolumeColorTable()
{
    make();
}

void VolumeColorTable::make()
{
    std::memset(entries, 0, sizeof entries);
    // Grey ramp: i * 255 / 215 through a contrast line of slope tan(45 deg),
    // which is exactly 1, so each entry is the integer part of i * 255 / 215.
    for (int i = 0; i < 216; ++i) {
        const auto grey = static_cast<unsigned char>(i * 255 / 215);
        entries[i][0] = entries[i][1] = entries[i][2] = grey;
    }
    for (int j = 0; j < 10; ++j) {
        entries[226 + j][0] = 255;
        // Example: j = 0 gives green 75 and j = 9 gives 255; in the second ramp, blue falls from
        // 255 to 75 over the same steps.
        entries[226 + j][1] = static_cast<unsigned char>(75 + 20 * j);
        entries[226 + j][2] = 0;
        entries[236 + j][0] = 0;
        entries[236 + j][1] = static_cast<unsigned char>(75 + 20 * j);
        entries[236 + j][2] = static_cast<unsigned char>(255 - 20 * j);
    }
    for (int v = 0; v < 256; ++v) {
        int r, g, b;
        voxelColor(v, r, g, b);
        m_voxelRgb[v] = qRgb(r, g, b);
    }
}

void VolumeColorTable::voxelColor(int value, int &red, int &green, int &blue) const
{
    if (value < 10) {
        red = green = blue = 0;
    } else if (value <= 225) {
        // Value 10 takes grey entry 0 and value 225 takes entry 215, so the 216 grey steps cover
        // exactly the range 10 to 225.
        red = green = blue = entries[value - 10][0];
    } else if (value <= 245) {
        red = entries[value][0];
        green = entries[value][1];
        blue = entries[value][2];
    } else {
        red = green = blue = 255;
    }
}
