#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Holds back the repaints of a widget whose content changes faster than it
// is worth showing: the first change after a quiet interval shows at once,
// later ones at most once an interval, and the last one always shows when
// its interval ends. What the widget holds changes at once all the same;
// only its pixels wait. (Each repaint of a widget beside GL views makes the
// toolkit compose and upload the whole window.)
//
// Call beforeChange() before each change of what the widget shows. While
// changes are held back the widget's updates are off, so that a change
// requests no repaint; the end of the interval turns them on again, which
// repaints the whole widget. Owned by its parent; the widget may go first.
class RepaintCoalescer : public QObject
{
    Q_OBJECT
public:
    RepaintCoalescer(QWidget *target, int intervalMs, QObject *parent);

    void beforeChange();
    // Shows a held change now (at the next paint) and ends the interval.
    void flush();

    int interval() const { return m_timer.interval(); }
    // 0 holds nothing back: every change repaints as it comes.
    void setInterval(int ms) { m_timer.setInterval(ms); }
    // True while a change waits for the end of the interval.
    bool holding() const { return m_holding; }

private:
    void intervalEnded();
    void release();

    QPointer<QWidget> m_target;
    QTimer m_timer;
    bool m_holding = false;
};
