#pragma once

#include <QString>

// Path-string helpers shared by the viewer. They know only the slash as a
// separator (lowerCaseSuffix goes through QFileInfo); paths from the system
// are turned to slash form with toForwardSlashes first.

// folder empty -> name; folder ending in '/' -> folder + name; else
// folder + '/' + name. The name is never inspected.
QString joinPath(const QString &folder, const QString &name);
// Everything before the last dot anywhere in the path (a dot in a folder
// name counts); the path itself when it holds no dot.
QString pathWithoutSuffix(const QString &path);
// Suffix of the file-name part, lower case; empty without a dot.
QString lowerCaseSuffix(const QString &path);
void toForwardSlashes(QString &path);
// No slash -> ""; one slash -> up to and including it (a root keeps its
// slash); more -> everything before the last slash.
QString folderOfPath(const QString &path);
// No slash -> the path; otherwise everything after the last slash.
QString fileNameOfPath(const QString &path);

// The application's wait cursor; always in pairs, nesting allowed.
void setWaitCursor();
void restoreCursor();

// Sets the wait cursor for its lifetime, so that every way out restores it.
class WaitCursor
{
public:
    WaitCursor() { setWaitCursor(); }
    ~WaitCursor() { restoreCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
