// The mesh view's surface maps: loading a map file, listing its maps in the
// map panel, selecting one, and the panel's threshold, cluster and sign
// settings, each followed by a new colouring of the mesh.

#include "meshoglviewer.h"

#include "docsmp.h"
#include "docsrf.h"
#include "lumiviewer.h"
#include "pathhelpers.h"
#include "smpmap.h"

#include <QListWidget>

void MeshOGLViewer::clickedMap(QListWidgetItem *item)
{
    // A relative name resolves against the folder on show, which is the
    // process's current directory.
    if (item) loadMapFile(item->text());
}

void MeshOGLViewer::loadMapFile(const QString &path)
{
    DocSRF *mesh = currentMesh();
    if (!mesh || !mainWindow || !mainWindow->subMapsList) return;
    {
        // A file that cannot be read leaves the maps, the list and the
        // colours as they were.
        WaitCursor wait;
        if (!mesh->loadSMP(path)) return;
    }
    QListWidget *list = mainWindow->subMapsList;
    list->clear();
    const DocSMP *set = mesh->surfaceMaps;
    if (!set || set->maps.isEmpty()) {
        // The maps of the file before are gone: so are their colours.
        recolorFromMaps();
        return;
    }
    for (const SMPMap *map : set->maps)
        list->addItem(map->name);
    list->setCurrentRow(0);
    clickedSubMap(nullptr);
}

void MeshOGLViewer::clickedSubMap(QListWidgetItem *)
{
    DocSRF *mesh = currentMesh();
    if (!mesh || !mesh->surfaceMaps || !mainWindow) return;
    LumiViewer *w = mainWindow;
    DocSMP *set = mesh->surfaceMaps;
    QListWidget *list = w->subMapsList;
    if (!list || list->count() != set->maps.size() || list->currentRow() < 0) return;
    const int row = list->currentRow();
    set->selectedCount = 1;
    if (set->selectedMaps.empty()) set->selectedMaps.resize(1);
    set->selectedMaps[0] = row;
    // The panel shows the map's settings; a threshold the spin box rounds
    // comes back to the map.
    w->showMapSettings(*set->maps.at(row));

    recolorFromMaps();
}

SMPMap *MeshOGLViewer::selectedSurfaceMap() const
{
    DocSRF *mesh = currentMesh();
    if (!mesh || !mesh->surfaceMaps || mesh->surfaceMaps->selectedCount != 1) return nullptr;
    return mesh->surfaceMaps->selectedMap(0);
}

void MeshOGLViewer::recolorFromMaps()
{
    DocSRF *mesh = currentMesh();
    if (!mesh) return;
    mesh->restoreOrSaveVertexColors();
    mesh->applySMPColors();
    update();
}

void MeshOGLViewer::setMapThreshold(float threshold)
{
    SMPMap *map = selectedSurfaceMap();
    if (!map) return;
    map->lowerThreshold = threshold;
    map->fixThresholds();
    recolorFromMaps();
}

void MeshOGLViewer::setMapClusterSize(int size)
{
    SMPMap *map = selectedSurfaceMap();
    if (!map) return;
    map->clusterSize = size;
    recolorFromMaps();
}

void MeshOGLViewer::setMapClusterSizeEnabled(bool on)
{
    SMPMap *map = selectedSurfaceMap();
    if (!map) return;
    map->clusterCheck = on;
    recolorFromMaps();
}

void MeshOGLViewer::setMapPosNegValues(int mode)
{
    SMPMap *map = selectedSurfaceMap();
    if (!map) return;
    map->signMode = mode;
    recolorFromMaps();
}
