// The application-wide keys and full screen.
//
// The window filters the events of the whole application, so it sees a key
// press before any widget does: first at the top-level window, then once
// more for every widget the press travels through on its way up from the
// focus widget. The filter therefore decides by the focus widget, never by
// the object it is shown, and a press it lets pass leaves no trace: only a
// consumed press acts, and a consumed press goes no further.

#include "lumiviewer.h"

#include "coverflowbrowser.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeView>

namespace {

// The side lists' own font size: the application font's point size, 8.25
// when that font is given in pixels (its point size then reads -1).
float applicationListFontSize()
{
    const double size = QApplication::font().pointSizeF();
    return size < 4.0 ? 8.25f : float(size);
}

} // namespace

bool LumiViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (!treeFolderToShow.isEmpty()) treeTouched(watched, event);
    if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
    auto *press = static_cast<QKeyEvent *>(event);
    const int key = press->key();
    const Qt::KeyboardModifiers modifiers = press->modifiers();

    const bool controlF = key == Qt::Key_F && (modifiers & Qt::ControlModifier);
    if (key == Qt::Key_Escape || controlF) {
        // Ctrl+F is the action's shortcut while the tool bar that carries
        // the action is visible; in full screen, or when the user has hidden
        // the tool bar, the shortcut is off and Ctrl+F is the filter's.
        if (!fullScreen && (!controlF || viewModeToolBar->isVisible())) return false;
        slotToggleFullScreen();
        return true;
    }
    if (key == Qt::Key_F) {
        // Undoes the larger list font a touch-screen touch sets. F is taken
        // wherever the focus is, so no widget ever sees it.
        setPropertyFontSize(applicationListFontSize());
        return true;
    }

    if (favoritesList->hasFocus()) {
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            const int row = favoritesList->currentRow();
            if (row < 0) return false;
            removeFavoriteFolder(row);
            return true;
        }
        // Keypad Enter is left to the list.
        if (key == Qt::Key_Return) {
            QListWidgetItem *item = favoritesList->currentItem();
            if (!item) return false;
            clickedFavoriteFolder(item);
            return true;
        }
    } else if (directoryTree->hasFocus()) {
        if (key == Qt::Key_Return) {
            // Without a current folder there is nothing to open; the strip
            // keeps the folder on show.
            const QModelIndex index = directoryTree->currentIndex();
            if (index.isValid()) clickedFolder(index);
            return true;
        }
    } else {
        return false;
    }

    // Shift moves the strip from the side lists. The press is handed to the
    // strip's handler itself: sending it would bring it back here.
    if (!(modifiers & Qt::ShiftModifier)) return false;
    if (key == Qt::Key_Underscore) {
        // Shift turns the main keyboard's "-" into "_"; the user pressed "-".
        QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, modifiers, QStringLiteral("-"),
                        press->isAutoRepeat(), ushort(press->count()));
        coverFlowBrowser->keyPressEvent(&minus);
        return true;
    }
    if (CoverFlowBrowser::isStepKey(key)) {
        coverFlowBrowser->keyPressEvent(press);
        return true;
    }
    return false;
}

void LumiViewer::slotToggleFullScreen()
{
    fullScreen = !fullScreen;
    if (fullScreen) {
        // Visible as far as the window is concerned, so that the state
        // noted does not depend on whether the window is on screen yet.
        viewModeToolBarWasVisible = viewModeToolBar->isVisibleTo(this);
        directoryTreeDockWasVisible = directoryTreeDock->isVisibleTo(this);
        favoritesDockWasVisible = favoritesDock->isVisibleTo(this);
        propertiesDockWasVisible = propertiesDock->isVisibleTo(this);
        mapsDockWasVisible = mapsDock->isVisibleTo(this);
        viewModeToolBar->hide();
        directoryTreeDock->hide();
        favoritesDock->hide();
        propertiesDock->hide();
        mapsDock->hide();
        // The window has no menu; the menu bar made here is empty.
        menuBar()->hide();
        showFullScreen();
    } else {
        menuBar()->show();
        if (viewModeToolBarWasVisible) viewModeToolBar->show();
        if (directoryTreeDockWasVisible) directoryTreeDock->show();
        if (favoritesDockWasVisible) favoritesDock->show();
        if (propertiesDockWasVisible) propertiesDock->show();
        if (mapsDockWasVisible) mapsDock->show();
        showNormal();
        activateWindow();
        setFocus(Qt::OtherFocusReason);
    }
    // The strip shows the full-screen icon in place of its counter.
    coverFlowBrowser->update();
}
