#pragma once

#include "statmapsettings.h"

#include <cmath>

#include <QString>
#include <QVector>

class DocVMP;

// One volume map of a DocVMP: one float per voxel of the set's box (x
// fastest, then y, then z), its name and its statistical map settings, which
// start at a surface map's except that the cluster check is off. Owned by its
// set, which deletes it.
//
// The cluster check works in two buffers that live as long as the map and are
// reused by every check, so that the volume view can ask for every coloured
// voxel of a picture without an allocation per voxel. Each buffer knows its
// own capacity: a new buffer starts at the set's capacity of its time,
// doubles when nearly full (up to what one check can hold) and raises the
// set's capacity with it.
class VMPMap : public StatMapSettings
{
public:
    explicit VMPMap(DocVMP *owner);
    ~VMPMap();
    VMPMap(const VMPMap &) = delete;
    VMPMap &operator=(const VMPMap &) = delete;

    // Whether the cluster of joining voxels around the seed (x, y, z) reaches
    // clusterSize voxels; always true while clusterCheck is off. Positive
    // values join when the sign mode shows them and reach the lower
    // threshold, negative ones likewise (only with a lower threshold above
    // 0); voxels outside the set's box have the value 0, and a voxel whose
    // anatomical byte is 255 never joins. Neighbours lie at coordinates 1 to
    // dim - 1, with restrictToBox within 5 voxels of the seed.
    //
    // Without either flag the fill stops at clusterSize voxels; collectAll
    // answers true after the whole cluster was visited. The volume's bytes
    // are used as marks while it runs and are all given back. False when the
    // seed lies outside the volume or a buffer cannot be had.
    bool checkClusterSize(qint32 x, qint32 y, qint32 z, bool collectAll, bool restrictToBox);

    // Whether a voxel's map value lets it join a cluster (the value rule of
    // checkClusterSize alone: bounds and anatomical bytes are the caller's),
    // with the map's settings and its set's box read once.
    class JoinRule
    {
    public:
        explicit JoinRule(const VMPMap &map);
        bool joins(qint32 x, qint32 y, qint32 z) const
        {
            // 0 outside the box; only the fraction for lag maps. Comparisons
            // with a value that is not a number are false, so such a value
            // never joins.
            float v = 0.0f;
            if (m_values && x >= m_xStart && x <= m_xEnd && y >= m_yStart && y <= m_yEnd &&
                z >= m_zStart && z <= m_zEnd) {
                v = m_values[(qint64(z) - m_zStart) * m_exy + (qint64(y) - m_yStart) * m_ex +
                             (qint64(x) - m_xStart)];
                if (m_lagMap) v -= std::trunc(v);
            }
            return (m_positive && v >= m_lower) || (m_negative && -v >= m_lower);
        }

    private:
        const float *m_values;
        qint32 m_xStart, m_xEnd, m_yStart, m_yEnd, m_zStart, m_zEnd;
        qint64 m_ex, m_exy;
        bool m_lagMap, m_positive, m_negative;
        float m_lower;
    };

    DocVMP *mapSet;
    float *values = nullptr; // C heap, one value per voxel of the set's box
    QString name = QStringLiteral("<VMP>");
    qint32 fdrCount = 0;
    QVector<float> fdrTable; // 3 * fdrCount values, carried from a newer-format map
    qint32 fdrTrailingValue = -1;
    qint32 *clusterStack = nullptr;  // (x, y, z) per entry, C heap
    qint32 *visitedVoxels = nullptr; // (x, y, z, old byte) per entry, C heap
    qint32 clusterStackCapacity = 0; // entries clusterStack holds
    qint32 visitedVoxelsCapacity = 0;
};
