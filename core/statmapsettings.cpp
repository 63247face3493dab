/*
 * Repairs a map's thresholds in place and sets its four colours from an index; both methods write
 * only the settings' own fields.
 */
#include "statmapsettings.h"

void StatMapSettings::fixThresholds()
{
    float lower = lowerThreshold;
    float upper = upperThreshold;
    // Written as "unless > 0" so that a value that is not a number becomes 0.
    if (!(lower > 0.0f))
        lower = 0.0f;
    if (!(upper > 0.0f))
        upper = 0.0f;
    // Capped before the order test so that the upper threshold derived below can still exceed it:
    // lower 0.95 and upper 0.5 give upper 1.15, which is then capped to 1.
    if ((mapType == 2 || mapType == 3) && !(lower < 0.999f))
        lower = 0.999f;
    if (!(lower < upper)) {
        switch (mapType) {
        case 1:
        case 5:
        case 14:
            upper = lower + 2.0f;
            break;
        case 2:
        case 3:
            upper = lower + 0.2f;
            if (upper > 1.0f)
                upper = 1.0f;
            break;
        case 4:
            upper = lower + 4.0f;
            break;
        default:
            break;
        }
    }
    lowerThreshold = lower;
    upperThreshold = upper;
}

void StatMapSettings::setColorsByIndex(int index)
{
    static const MapColor positiveMin[5] = {
        {0, 0, 100}, {0, 100, 0}, {100, 0, 0}, {100, 0, 100}, {0, 100, 100}};
    static const MapColor positiveMax[5] = {
        {0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 0, 255}, {0, 255, 255}};
    // Any index, negative too, wraps onto 0..4: index -1 gives ((-1 % 5) + 5) % 5 = 4, the cyan
    // row.
    const int row = ((index % 5) + 5) % 5;
    positiveMinColor = positiveMin[row];
    positiveMaxColor = positiveMax[row];
    negativeMinColor = MapColor{100, 100, 50};
    negativeMaxColor = MapColor{200, 200, 100};
}
