// Registers the document core as the program's static plug-in. Compiled into
// every executable that needs the core (the program and its window tests).
#include <QtPlugin>

Q_IMPORT_PLUGIN(LXSTCore)
