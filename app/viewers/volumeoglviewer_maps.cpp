// The volume view's volume maps: loading a map file of either generation,
// listing its maps in the map panel, selecting one (a newer-format map is
// resampled onto the volume's voxels first), and the panel's threshold,
// cluster and sign settings, each followed by a new picture.

#include "volumeoglviewer.h"

#include "docvmp.h"
#include "docvmpv6.h"
#include "docvmr.h"
#include "lumiviewer.h"
#include "pathhelpers.h"
#include "vmpmap.h"
#include "vmpv6map.h"

#include <QListWidget>

void VolumeOGLViewer::clickedMap(QListWidgetItem *item)
{
    // A relative name resolves against the folder on show, which is the
    // process's current directory.
    if (item) loadMapFile(item->text());
}

void VolumeOGLViewer::loadMapFile(const QString &path)
{
    DocVMR *volume = currentVolume();
    if (!volume || !mainWindow || !mainWindow->subMapsList) return;
    int generation;
    {
        WaitCursor wait;
        generation = volume->loadVMPv6(path);
        // 2: a file of the older generation. The older reader answers 2 as
        // well for a newer-format file of a version before 5, which no
        // reader takes.
        if (generation == 2 && volume->loadVMP(path) != 1) generation = 0;
    }
    // A file that was not read left the maps, the list and the picture as
    // they were.
    if (generation == 0) return;
    volumeMapOverlay.forgetMaps();

    QListWidget *list = mainWindow->subMapsList;
    list->clear();
    QStringList names;
    if (generation == 2) {
        if (const DocVMP *set = volume->displayMaps) {
            for (const VMPMap *map : set->maps)
                names << map->name;
        }
    } else if (const DocVMPv6 *set = volume->v6Maps) {
        for (const VMPv6Map *map : set->maps)
            names << map->name;
    }
    if (names.isEmpty()) {
        // A newer-format file without maps: the maps of the file before
        // are gone from the volume, and from the picture.
        rebuildSliceView(true, showLabels, showCrossLines);
        return;
    }
    list->addItems(names);
    list->setCurrentRow(0);
    clickedSubMap(nullptr);
}

void VolumeOGLViewer::clickedSubMap(QListWidgetItem *)
{
    DocVMR *volume = currentVolume();
    if (!volume || !mainWindow || !mainWindow->subMapsList) return;
    const QListWidget *list = mainWindow->subMapsList;
    const int row = list->currentRow();

    if (!volume->v6Maps) {
        DocVMP *set = volume->displayMaps;
        if (!set || list->count() != set->maps.size() || row < 0) return;
        set->selectedCount = 1;
        if (set->selectedMaps.isEmpty()) set->selectedMaps.resize(1);
        set->selectedMaps[0] = row;
        mainWindow->showMapSettings(*set->maps.at(row));
    } else {
        DocVMPv6 *set = volume->v6Maps;
        if (set->maps.isEmpty() || list->count() != set->maps.size() || row < 0) return;
        set->selectedCount = 1;
        if (set->selectedMaps.isEmpty()) set->selectedMaps.resize(1);
        set->selectedMaps[0] = row;
        {
            WaitCursor wait;
            if (resampleForDisplay)
                resampleForDisplay(volume);
            else
                volume->prepareDisplayMaps(1);
        }
        volumeMapOverlay.forgetMaps();
        // The display map carries the chosen map's settings, its cluster
        // size in volume voxels.
        const DocVMP *display = volume->displayMaps;
        if (display && display->maps.size() == 1) {
            mainWindow->showMapSettings(*display->maps.first());
        } else {
            StatMapSettings shown = *set->maps.at(row);
            mainWindow->showMapSettings(shown, false);
        }
    }
    rebuildSliceView(true, showLabels, showCrossLines);
}

VMPMap *VolumeOGLViewer::displayedMap() const
{
    DocVMR *volume = currentVolume();
    const DocVMP *set = volume ? volume->displayMaps : nullptr;
    if (!set || set->selectedCount != 1 || set->selectedMaps.isEmpty()) return nullptr;
    const qint32 index = set->selectedMaps.first();
    return index >= 0 && index < set->maps.size() ? set->maps.at(index) : nullptr;
}

void VolumeOGLViewer::setMapThreshold(float threshold)
{
    VMPMap *map = displayedMap();
    if (!map) return;
    map->lowerThreshold = threshold;
    map->fixThresholds();
    rebuildSliceView(true, showLabels, showCrossLines);
}

void VolumeOGLViewer::setMapClusterSize(int size)
{
    VMPMap *map = displayedMap();
    if (!map) return;
    map->clusterSize = size;
    rebuildSliceView(true, showLabels, showCrossLines);
}

void VolumeOGLViewer::setMapClusterSizeEnabled(bool on)
{
    VMPMap *map = displayedMap();
    if (!map) return;
    map->clusterCheck = on;
    rebuildSliceView(true, showLabels, showCrossLines);
}

void VolumeOGLViewer::setMapPosNegValues(int mode)
{
    VMPMap *map = displayedMap();
    if (!map) return;
    map->signMode = mode;
    rebuildSliceView(true, showLabels, showCrossLines);
}
