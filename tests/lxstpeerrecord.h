#pragma once

// What the hand-off tests read from the stand-in peer (lxstpeer.cpp): the
// files it writes once its window is up and for every message it receives,
// the block of paths a message must carry, and the wait for a hand-off to
// end.

#include <QAction>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QThread>

// The block of paths a hand-off sends: three slots of 512 bytes and a NUL.
constexpr int PeerSlotBytes = 513;
constexpr int PeerBlockBytes = 3 * PeerSlotBytes;

// Waits until a file exists, running the event loop meanwhile.
inline bool waitForFile(const QString &path, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!QFile::exists(path)) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(10);
    }
    return true;
}

// Waits until a file exists without running the event loop: no timer of
// the window fires meanwhile.
inline bool waitForFileBlocking(const QString &path, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!QFile::exists(path)) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(10);
    }
    return true;
}

// What a peer received: the message's three numbers and the data it took.
struct Received
{
    quint32 count = 0;
    quint32 sender = 0;
    quint32 size = 0;
    QByteArray data;
};

// Every message a peer received, in order; false when its file is missing or
// cut short.
inline bool readAllReceived(const QString &path, QList<Received> *all)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    all->clear();
    while (!file.atEnd()) {
        const QList<QByteArray> numbers = file.readLine().trimmed().split(' ');
        if (numbers.size() != 4) return false;
        Received received;
        received.count = numbers[0].toUInt();
        received.sender = numbers[1].toUInt();
        received.size = numbers[2].toUInt();
        received.data = file.read(numbers[3].toInt());
        if (received.data.size() != numbers[3].toInt()) return false;
        all->append(received);
    }
    return true;
}

// The one message a peer received; false unless there was exactly one.
inline bool readReceived(const QString &path, Received *received)
{
    QList<Received> all;
    if (!readAllReceived(path, &all) || all.size() != 1) return false;
    *received = all.first();
    return true;
}

// The block as the receiver must see it, built byte by byte.
inline QByteArray expectedBlock(const QList<QByteArray> &paths)
{
    QByteArray block(PeerBlockBytes, '\0');
    for (int i = 0; i < paths.size(); ++i)
        block.replace(i * PeerSlotBytes, paths[i].size(), paths[i]);
    return block;
}

// Waits, running the event loop, until the hand-off under way has ended:
// it shows the wait cursor while it lasts.
inline bool waitForHandOffEnd()
{
    return QTest::qWaitFor([] { return !QGuiApplication::overrideCursor(); }, 20000);
}

// "Load in LX" clicked a number of times in a row, then the wait until the
// hand-off has ended.
inline bool handOffWith(QAction *loadInLX, int clicks = 1)
{
    for (int i = 0; i < clicks; ++i)
        loadInLX->trigger();
    return waitForHandOffEnd();
}
