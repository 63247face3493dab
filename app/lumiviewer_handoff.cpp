// Hand-off of the current volume (and mesh) to the full analysis
// application.

#include "lumiviewer.h"

void LumiViewer::loadFileIntoLXST() {}
