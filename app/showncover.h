#pragma once

#include "browsingmode.h"

#include <QString>

// The cover whose file a view shows: its index in the strip, the file's path
// and the browsing mode it was shown in. A thumbnail made from the view goes
// to this cover, and only while the cover still holds that file in that mode
// (a folder change or a mode switch in between drops it).
struct ShownCover
{
    int index = -1;
    QString path;
    BrowsingMode mode = LXFilesMode;
};
