#pragma once

#include "statmapsettings.h"

#include <QString>
#include <QVector>

class DocVMPv6;

// One map of a newer-format volume-map set: one float per map voxel of the
// set's grid (x fastest, then y, then z), its time course, its component
// parameter values, a carried table of value triples, its name and its
// statistical map settings, which start at a surface map's except for a
// cluster size of 0 with the check off. Owned by its set, which deletes it.
class VMPv6Map : public StatMapSettings
{
public:
    explicit VMPv6Map(DocVMPv6 *owner);
    ~VMPv6Map();
    VMPv6Map(const VMPv6Map &) = delete;
    VMPv6Map &operator=(const VMPv6Map &) = delete;

    DocVMPv6 *mapSet;
    float *values = nullptr; // C heap, valueCount() of the set
    QString name = QStringLiteral("<VMP>");
    qint32 fdrCount = 0;
    QVector<float> fdrTable; // 3 * fdrCount values; carried
    qint32 fdrTrailingValue = -1;
    QVector<float> timeCourse;      // timePointCount values
    QVector<float> parameterValues; // parameterCount values
};
