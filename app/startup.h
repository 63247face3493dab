#pragma once

#include <QString>

class LumiViewer;

// Sets the default surface format the views need (compatibility profile for
// the fixed-function drawing). Call before the application object exists.
void setDefaultGLFormat(bool multisampling = true);

// Finds (and creates when missing) the store folder for a program that lives
// in applicationFolder: <Documents>/LXViewerStore/LXViewerFolderData, or
// <applicationFolder>/LXViewerFolderData without a documents folder (a
// user-writable data folder when the program's own folder is read-only).
QString prepareStoreFolder(const QString &applicationFolder);

// Sets the window's application, default-favourite and store folders.
void setUpViewerFolders(LumiViewer *window, const QString &applicationFolder);

// The start-up after the application object: splash, window, folders, store
// files, first favourite, event loop. Returns the event loop's exit code.
int runViewer();
