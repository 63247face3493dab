#pragma once

#include <QByteArray>
#include <QString>

// How the viewer finds, starts and talks to another desktop application: a
// search of the top-level windows by title, bringing one to the front, one
// data message that the receiver must take, and the folder programs are
// installed in. One implementation per windowing system; where no supported
// one runs, nothing is found and nothing is sent.
namespace platform {

// A native top-level window of any client on the display; 0 is none.
using WindowId = quintptr;

// Titles are compared after cutting them to this many UTF-16 code units.
constexpr int windowTitleLimit = 512;

// The first top-level window, walking from the topmost down, whose title
// starts with prefix (case-sensitive) and that belongs to a process of this
// user where the display can tell. 0 when there is none.
WindowId findTopLevelWindow(const QString &prefix);

// Asks the desktop to bring the window to the front and give it the focus.
void activateWindow(WindowId window, WindowId sender);

enum class DataMessageResult
{
    Taken,    // the receiver took the data within the timeout
    TimedOut, // it did not; the data was withdrawn
    Failed,   // the window is gone, or nothing could be sent
};

// Hands data to the target window with a number and the sender's window, and
// waits until the receiver has taken it or timeoutMs have passed. The
// message on the wire is described in the README ("Hand-off message").
DataMessageResult sendDataMessage(WindowId target, WindowId sender, quint32 number,
                                  const QByteArray &data, int timeoutMs);

// The folder programs are installed in, in slash form; false when the
// system names none. Linux: /opt, or the folder in LX_PROGRAM_FILES_DIR when
// that is set (tests point it at a folder of their own).
bool programFilesFolder(QString *path);

// The file name of a program with this base name on this system.
QString programFileName(const QString &baseName);

} // namespace platform
