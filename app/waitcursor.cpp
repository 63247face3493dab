// The application's wait cursor (declared with the path helpers), kept apart
// from them so that they need no widgets.

#include "pathhelpers.h"

#include <QApplication>
#include <QCursor>

void setWaitCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void restoreCursor()
{
    QApplication::restoreOverrideCursor();
}
