#include "repaintcoalescer.h"

#include <QWidget>

RepaintCoalescer::RepaintCoalescer(QWidget *target, int intervalMs, QObject *parent)
    : QObject(parent), m_target(target)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &RepaintCoalescer::intervalEnded);
}

void RepaintCoalescer::beforeChange()
{
    if (!m_timer.isActive()) {
        // Quiet until now: this change repaints as usual and opens an
        // interval in which the next ones wait.
        m_timer.start();
        return;
    }
    if (m_holding || !m_target) return;
    m_holding = true;
    m_target->setUpdatesEnabled(false);
}

void RepaintCoalescer::flush()
{
    m_timer.stop();
    release();
}

void RepaintCoalescer::intervalEnded()
{
    if (!m_holding) return; // nothing waited: quiet again
    release();
    // The held change shows now; changes in the next interval wait again.
    m_timer.start();
}

void RepaintCoalescer::release()
{
    if (!m_holding) return;
    m_holding = false;
    // Turning updates on repaints the whole widget with what it holds now.
    if (m_target) m_target->setUpdatesEnabled(true);
}
