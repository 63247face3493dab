#pragma once

#include "statmapsettings.h"

#include <QString>

class DocSMP;

// One surface map: a float per vertex of its set's mesh, its name and its
// display settings. Owned by its DocSMP, which deletes it; values has the
// set's vertexCount entries (none for a mesh without vertices).
class SMPMap : public StatMapSettings
{
public:
    explicit SMPMap(DocSMP *owner) : mapSet(owner) {}
    ~SMPMap() { delete[] values; }
    SMPMap(const SMPMap &) = delete;
    SMPMap &operator=(const SMPMap &) = delete;

    DocSMP *mapSet;
    float *values = nullptr;
    QString name = QStringLiteral("<SMP>");
};
