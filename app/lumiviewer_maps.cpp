// Map panel: the map lists and the threshold, cluster and sign controls.

#include "lumiviewer.h"

void LumiViewer::fillVolumeMapLists() {}

void LumiViewer::fillMeshMapLists() {}

void LumiViewer::slotChangeThreshold() {}

void LumiViewer::slotChangeClusterSize() {}

void LumiViewer::slotEnableClusterSize() {}

void LumiViewer::slotShowPosNegMapValues() {}
