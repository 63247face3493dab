// The mesh view's surface maps: loading a map file, listing its maps in the
// map panel, selecting one, and the panel's threshold, cluster and sign
// settings, each followed by a new colouring of the mesh.

#include "meshoglviewer.h"

#include "docsmp.h"
#include "docsrf.h"
#include "lumiviewer.h"
#include "pathhelpers.h"
#include "smpmap.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSpinBox>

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
        WaitCursor wait;
        if (!mesh->loadSMP(path)) return;
    }
    QListWidget *list = mainWindow->subMapsList;
    list->clear();
    const DocSMP *set = mesh->surfaceMaps;
    if (!set || set->maps.isEmpty()) return;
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
    if (!w->thresholdSpinBox || !w->clusterSizeSpinBox || !w->clusterSizeCheckBox ||
        !w->showPositiveCheckBox || !w->showNegativeCheckBox)
        return;
    const int row = list->currentRow();
    set->selectedCount = 1;
    if (set->selectedMaps.empty()) set->selectedMaps.resize(1);
    set->selectedMaps[0] = row;
    SMPMap *map = set->maps.at(row);

    // The panel shows the map's settings. A spin box that changes takes the
    // setting as it can hold it (rounded, within its range), and the map
    // then takes that value, as if it had been typed in; the view applies
    // it here itself rather than through the panel's signal.
    const double shownThreshold = w->thresholdSpinBox->value();
    const int shownClusterSize = w->clusterSizeSpinBox->value();
    {
        const QSignalBlocker thresholdBlocker(w->thresholdSpinBox);
        const QSignalBlocker clusterBlocker(w->clusterSizeSpinBox);
        w->thresholdSpinBox->setValue(double(map->lowerThreshold));
        w->clusterSizeSpinBox->setValue(map->clusterSize);
    }
    if (w->thresholdSpinBox->value() != shownThreshold) {
        map->lowerThreshold = float(w->thresholdSpinBox->value());
        map->fixThresholds();
    }
    if (w->clusterSizeSpinBox->value() != shownClusterSize)
        map->clusterSize = w->clusterSizeSpinBox->value();
    // Check boxes set from code do not reach the panel's slots.
    w->clusterSizeCheckBox->setChecked(map->clusterCheck);
    w->showPositiveCheckBox->setChecked(map->signMode == 1 || map->signMode == 3);
    w->showNegativeCheckBox->setChecked(map->signMode == 2 || map->signMode == 3);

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
