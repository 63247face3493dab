#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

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
    Failed,   // the window went away before it took the data
};

// One data message handed to a target window with a number and the
// sender's window; the message on the wire is described in the README
// ("Hand-off message"). send() puts the data out and returns at once; the
// event loop then watches for the receiver to take it, and finished()
// reports once how the wait ended. Deleting the object while it still waits
// withdraws the data.
class DataMessage : public QObject
{
    Q_OBJECT

public:
    explicit DataMessage(QObject *parent = nullptr);
    ~DataMessage() override;

    // False when nothing could be sent (no display, no such window); then
    // finished() never comes. One send per object.
    bool send(WindowId target, WindowId sender, quint32 number, const QByteArray &data,
              int timeoutMs);
    bool isWaiting() const { return m_poll.isActive(); }

signals:
    void finished(platform::DataMessageResult result);

private:
    void checkTaken();

    WindowId m_target = 0;
    // The atom that names the data on the target window.
    quint32 m_name = 0;
    int m_timeoutMs = 0;
    QElapsedTimer m_clock;
    QTimer m_poll;
};

// The folder programs are installed in, in slash form; false when the
// system names none. Linux: /opt, or the folder in LX_PROGRAM_FILES_DIR when
// that is set (tests point it at a folder of their own).
bool programFilesFolder(QString *path);

// The file name of a program with this base name on this system.
QString programFileName(const QString &baseName);

} // namespace platform
