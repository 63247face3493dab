#pragma once

#include <QString>

namespace platform {

// The user's documents folder in slash form, or false when the desktop names
// none or the folder does not exist.
bool userDocumentsFolder(QString *path);

// A folder the user can always write (created on demand), for data of the
// program when its own folder is read-only.
QString userApplicationDataFolder();

} // namespace platform
