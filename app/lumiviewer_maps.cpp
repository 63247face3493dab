// Map panel: the lists of map files and of the maps inside the chosen file,
// wired to the view that loaded the document last, and the threshold,
// cluster and sign controls, which act on the view on show.

#include "lumiviewer.h"

#include "bytecursor.h"
#include "docsrf.h"
#include "folderscan.h"
#include "statmapsettings.h"
#include "viewers/meshoglviewer.h"
#include "viewers/volumeoglviewer.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>

#include <cmath>

namespace {

// Page 1 of the stack is the mesh view, page 2 the volume view; on the other
// pages the controls act on nothing.
template <typename T>
void sendToViewOnShow(const LumiViewer &w, void (MeshOGLViewer::*toMesh)(T),
                      void (VolumeOGLViewer::*toVolume)(T), T value)
{
    if (!w.viewerStack) return;
    const int page = w.viewerStack->currentIndex();
    if (page == 1 && w.meshViewer)
        (w.meshViewer->*toMesh)(value);
    else if (page == 2 && w.volumeViewer)
        (w.volumeViewer->*toVolume)(value);
}

// Both lists' clicks go to the view that loaded the document now listed.
template <typename View> void connectMapLists(LumiViewer &w, View *view)
{
    QObject::disconnect(w.mapsList, &QListWidget::itemClicked, nullptr, nullptr);
    QObject::disconnect(w.subMapsList, &QListWidget::itemClicked, nullptr, nullptr);
    if (!view) return;
    QObject::connect(w.mapsList, &QListWidget::itemClicked, view, &View::clickedMap);
    QObject::connect(w.subMapsList, &QListWidget::itemClicked, view, &View::clickedSubMap);
}

} // namespace

void LumiViewer::fillVolumeMapLists()
{
    if (!mapsList || !subMapsList) return;
    mapsList->clear();
    subMapsList->clear();
    // No maps for a volume that is not on show.
    if (!volumeViewer || !volumeViewer->hasDocument()) return;
    // Listed by name; no file is opened.
    for (const QString &path : listFolderFiles(currentDir, {QStringLiteral(".vmp")}))
        mapsList->addItem(QFileInfo(path).fileName());
    connectMapLists(*this, volumeViewer);
}

void LumiViewer::fillMeshMapLists()
{
    if (!mapsList || !subMapsList) return;
    mapsList->clear();
    subMapsList->clear();
    // The mesh on show, if any: none lists no maps.
    const DocSRF *mesh = meshViewer ? meshViewer->currentMesh() : nullptr;
    if (!mesh) return;
    const int vertexCount = mesh->vertexCount;
    for (const QString &path : listFolderFiles(currentDir, {QStringLiteral(".smp")})) {
        if (isMapFileForMesh(path, vertexCount)) mapsList->addItem(QFileInfo(path).fileName());
    }
    connectMapLists(*this, meshViewer);
}

bool LumiViewer::isMapFileForMesh(const QString &path, int vertexCount)
{
    // Regular files only: a pipe or a device named ".smp" would block.
    QFile file;
    if (!openFileForReading(file, path)) return false;
    // The file version (not examined), then the vertex count; a shorter file
    // reads what is missing as 0.
    ByteCursor in(file.read(6));
    in.i16();
    return in.i32() == vertexCount;
}

void LumiViewer::showMapSettings(StatMapSettings &map, bool withClusterSize)
{
    if (!thresholdSpinBox || !clusterSizeSpinBox || !clusterSizeCheckBox || !showPositiveCheckBox ||
        !showNegativeCheckBox)
        return;
    // What the boxes show is what is drawn: a value the box cannot hold
    // (rounded to its decimals, clamped to its range, not a number) goes
    // back to the map as the box holds it, as if typed in.
    const double lower = double(map.lowerThreshold);
    {
        const QSignalBlocker blocker(thresholdSpinBox);
        // Not a number shows as the lowest threshold.
        thresholdSpinBox->setValue(std::isnan(lower) ? thresholdSpinBox->minimum() : lower);
    }
    if (float(thresholdSpinBox->value()) != map.lowerThreshold) {
        map.lowerThreshold = float(thresholdSpinBox->value());
        map.fixThresholds();
    }
    if (withClusterSize) {
        const QSignalBlocker blocker(clusterSizeSpinBox);
        clusterSizeSpinBox->setValue(map.clusterSize);
        map.clusterSize = clusterSizeSpinBox->value();
    }
    // Check boxes set from code do not reach the panel's slots.
    clusterSizeCheckBox->setChecked(map.clusterCheck);
    showPositiveCheckBox->setChecked(map.signMode == 1 || map.signMode == 3);
    showNegativeCheckBox->setChecked(map.signMode == 2 || map.signMode == 3);
}

void LumiViewer::slotChangeThreshold()
{
    if (!thresholdSpinBox) return;
    sendToViewOnShow(*this, &MeshOGLViewer::setMapThreshold, &VolumeOGLViewer::setMapThreshold,
                     float(thresholdSpinBox->value()));
}

void LumiViewer::slotChangeClusterSize()
{
    if (!clusterSizeSpinBox) return;
    sendToViewOnShow(*this, &MeshOGLViewer::setMapClusterSize, &VolumeOGLViewer::setMapClusterSize,
                     clusterSizeSpinBox->value());
}

void LumiViewer::slotEnableClusterSize()
{
    if (!clusterSizeCheckBox) return;
    sendToViewOnShow(*this, &MeshOGLViewer::setMapClusterSizeEnabled,
                     &VolumeOGLViewer::setMapClusterSizeEnabled, clusterSizeCheckBox->isChecked());
}

void LumiViewer::slotShowPosNegMapValues()
{
    if (!showPositiveCheckBox || !showNegativeCheckBox) return;
    // 0 none, 1 positive, 2 negative, 3 both.
    const int mode =
        (showPositiveCheckBox->isChecked() ? 1 : 0) + (showNegativeCheckBox->isChecked() ? 2 : 0);
    sendToViewOnShow(*this, &MeshOGLViewer::setMapPosNegValues,
                     &VolumeOGLViewer::setMapPosNegValues, mode);
}
