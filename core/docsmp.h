#pragma once

#include <QList>
#include <QString>

#include <vector>

class DocSRF;
class QIODevice;
class SMPMap;

// The surface-map set of a mesh (.smp): the maps in file order and which of
// them are shown. Owned by its DocSRF (surfaceMaps), which deletes it and
// replaces it with every map file it reads.
//
// Only the first selectedCount entries of selectedMaps count; an entry
// outside 0..maps.size()-1 stands for map 0 (see selectedMap).
class DocSMP
{
public:
    explicit DocSMP(DocSRF *owner) : mesh(owner) {}
    ~DocSMP();
    DocSMP(const DocSMP &) = delete;
    DocSMP &operator=(const DocSMP &) = delete;

    // Appends n maps of vertexCount zeros, coloured by their index, with
    // entry 0 in selectedMaps for each; nothing selected afterwards. False
    // (and no maps) when the memory cannot be had.
    bool createMaps(int n);
    void clearMaps();
    // Reads a .smp file made for this set's mesh. False, with no maps, when it
    // cannot be opened, its version is above 4, its vertex count is not the
    // mesh's, or a count in it is more than the file could hold. A file cut
    // short loads with its missing values 0 as long as at least half of each
    // map's values are there.
    bool load(const QString &path);
    // The same over an open device positioned at the start of the file.
    bool read(QIODevice *device, const QString &path);

    // The slots that count (selectedCount, never more than the list holds)
    // and the map of a slot.
    int selectedSlots() const;
    SMPMap *selectedMap(int slot) const;

    DocSRF *mesh;
    QString fileName = QStringLiteral("untitled.smp");
    QList<SMPMap *> maps;
    qint32 selectedCount = 0;
    std::vector<qint32> selectedMaps;
    qint32 vertexCount = 0;
    QString meshFileName;

private:
    // createMaps, leaving the values to the reader that fills them.
    bool createMaps(int n, bool zeroValues);
};
