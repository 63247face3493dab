#pragma once

#include "sliceclusterverdicts.h"
#include "statmapsettings.h"

#include <QRgb>
#include <QVector>

#include <vector>

class DocVMR;
class QImage;
class SliceTileLayout;
class VMPMap;
class VolumeColorTable;

// The colours of a volume's selected display maps over its anatomy in the
// volume view's three tiles. beginPicture() takes the maps and their
// settings once per picture; mapColorsAtVoxel() then colours one voxel, and
// paintPlanes() every voxel of the three planes that a map colours.
//
// A map colours a voxel of its box whose value passes the thresholds of its
// sign mode (positive from the lower threshold on, negative beyond it), and,
// with the cluster check on, whose cluster is large enough. The colour comes
// from the table's ramps (226..235 positive, 236..245 negative, all twenty
// by lag) or from the map's own colours, blended with the voxel's own colour
// by the opacity; the voxel takes the rounded mean of the maps that colour
// it. A value that is not a number colours nothing.
//
// paintPlanes() keeps the colours it gave each tile and the maps' values on
// the planes it drew, so that a cross step colours only the planes that
// moved and reads the values of those alone (and, where a plane runs across
// the values' rows, of the next few planes with it). forgetMaps() drops
// them: call it whenever the display maps may have been replaced, since the
// maps are known by their addresses.
class VolumeMapOverlay
{
public:
    // Prepares one picture of the volume through the cross: takes the
    // selected maps of the volume's display set, sizes the colour buffers
    // (10 entries at first, more when more maps are selected) and forgets
    // the cluster verdicts of the last picture. False when no map is
    // selected: the picture is then the anatomy alone. The map colours come
    // from the table's ramps.
    bool beginPicture(DocVMR *volume, const VolumeColorTable &table, int crossX, int crossY,
                      int crossZ);

    // The colour of the selected maps at the voxel (x, y, z) over its own
    // colour (red, green, blue): red becomes -1 when no map colours it.
    void mapColorsAtVoxel(int x, int y, int z, int &red, int &green, int &blue);

    // Gives every pixel of the three planes through the cross (as built by
    // SlicePicture::build for the volume of beginPicture) the colour of
    // mapColorsAtVoxel over its own, where the maps colour it.
    void paintPlanes(QImage &picture, const SliceTileLayout &layout);

    // Drops the map values kept from earlier pictures.
    void forgetMaps();

    // Red, green and blue of each selected map at the voxel being coloured;
    // -1 in red when that map gives no colour there.
    QVector<int> mapColorBuffers[3];

    // Whether the cluster verdicts are remembered within a picture (they
    // equal the check's own answers); off, every coloured voxel runs the
    // check.
    bool rememberClusterVerdicts = true;

private:
    // One selected map with its settings read once per picture.
    struct Layer
    {
        VMPMap *map;
        const float *values;
        float lower, upper;
        bool positive, negative, aboveUpper;
        bool lagMap, byLag, ownColors;
        qint64 lagDiv;
        qint32 minLag, maxLag;
        float opacity;
        bool clusterCheck;
        qint32 clusterSize;
        MapColor positiveMin, positiveMax, negativeMin, negativeMax;
        QRgb ramp[20]; // the table's entries 226..245
    };

    // The maps' values on a few neighbouring planes of one tile (planes
    // first to last), map by map, plane by plane, row by row.
    struct PlaneSlab
    {
        const float *plane(size_t map, int at) const
        {
            return values.data() + (map * planes + size_t(at - first)) * spacing;
        }
        int first = 0;
        int last = -1;
        size_t planes = 0;
        size_t spacing = 0; // values from one plane to the next
        std::vector<float> values;
    };

    // The map colours a tile got, as picture offsets and pixels in picture
    // order, with the plane and the maps (and their settings) that made them.
    struct TileColors
    {
        // Writes the colours into the picture.
        void paint(QRgb *pixels) const;
        // Puts the entries, gathered row by row of a tile whose rows run
        // down the picture, in picture order into out: stably by their
        // place along the row (alongs, below length).
        void sortAlong(size_t length, TileColors &out);

        int plane = -1; // none
        std::vector<Layer> layers;
        size_t count = 0; // entries of offsets and colors that count
        std::vector<quint32> offsets;
        std::vector<QRgb> colors;
        std::vector<quint32> alongs; // while gathered: the place along the tile's row
        std::vector<quint32> starts; // of sortAlong
    };

    // Whether two lists of maps colour every voxel alike: the same maps
    // with the same settings.
    static bool sameColors(const std::vector<Layer> &a, const std::vector<Layer> &b);
    // The colour of the selected maps at a voxel of the box whose values
    // (one per map) are given; red -1 for none.
    void colorsOfValues(const float *values, int x, int y, int z, int &red, int &green, int &blue);
    // Whether the map could colour a voxel of this value: a cheap test
    // that passes over most voxels.
    static bool mayColor(const Layer &layer, float value);
    // How many of n values the map could colour (mayColor).
    static int mayColorCount(const Layer &layer, const float *values, size_t n);
    static constexpr size_t ScanBlock = 16;
    // One map's colour at a voxel of value v over the voxel's own colour,
    // as an opaque pixel, or 0 for none; i is the map's entry.
    QRgb colorFromLayer(int i, const Layer &layer, float v, int x, int y, int z, const int own[3]);
    // The table entry, or the map's colours, where the value lies between
    // the thresholds, blended by the opacity.
    QRgb valueColor(const Layer &layer, float value, bool negative, const int own[3]);
    // Where a value lies between the thresholds (0 at the lower, 1 at the
    // upper one), not yet clamped.
    static float position(const Layer &layer, float value);
    bool clusterLargeEnough(int i, const Layer &layer, int x, int y, int z);
    // Reads the slab of coronal planes that holds the plane at x; false
    // when it cannot be had.
    bool fillSlab(int x, const int lo[3], const int hi[3]);
    // The voxels of the tile's plane one by one, for when no slab can be
    // had.
    void paintPlaneDirectly(QImage &picture, const SliceTileLayout &layout, int tile,
                            const int lo[3], const int hi[3]);

    std::vector<Layer> m_layers;
    std::vector<SliceClusterVerdicts> m_verdicts;
    std::vector<float> m_voxelValues;                // one value per map
    std::vector<qint32> m_entries;                   // table entries of a row's values
    int *m_buffers[3] = {nullptr, nullptr, nullptr}; // of mapColorBuffers
    int m_dim[3] = {0, 0, 0};
    int m_cross[3] = {0, 0, 0};
    qint32 m_start[3] = {0, 0, 0};
    qint32 m_end[3] = {-1, -1, -1};
    qint64 m_stride[3] = {1, 0, 0}; // of a step along x, y, z in the values

    // What the slabs were read from.
    std::vector<const float *> m_slabMaps;
    qint32 m_slabBox[6] = {0, -1, 0, -1, 0, -1};
    int m_slabDim[3] = {0, 0, 0};
    PlaneSlab m_slab;                      // of the coronal tile, whose planes run across the rows
    std::vector<const float *> m_rowBases; // per map, the first row of a tile
    TileColors m_tileColors[3];
    TileColors m_freshColors; // of the tile being coloured
};
