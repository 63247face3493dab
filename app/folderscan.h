#pragma once

#include "browsingmode.h"

#include <QDir>
#include <QStringList>

// The files of a folder that a browsing mode shows: files only (no folders,
// no symbolic links), matched without regard to case against the mode's
// patterns, sorted by name without regard to case. Leaves these settings on
// dir, which later listings of the folder reuse. Each path is the folder's
// path joined with the file name.
QStringList listFolderForMode(QDir &dir, BrowsingMode mode);

// The same for the files whose names end in one of the suffixes (".vmp"),
// matched without regard to case; dir keeps the patterns "*<suffix>".
QStringList listFolderFiles(QDir &dir, const QStringList &suffixes);

// The name patterns of a mode, in the order the scan applies them.
QStringList namePatternsForMode(BrowsingMode mode);
