// The application-wide key filter and full screen.

#include "lumiviewer.h"

bool LumiViewer::eventFilter(QObject *watched, QEvent *event)
{
    return QMainWindow::eventFilter(watched, event);
}

void LumiViewer::slotToggleFullScreen() {}
