#pragma once

#include "gesturestep.h"
#include "showncover.h"
#include "viewclock.h"

#include <QImage>
#include <QOpenGLWidget>
#include <QPointF>
#include <QPointer>

class LumiViewer;
class CoverFlowBrowser;
class LxPieMenu;
class QGestureEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QTimer;
class QTouchEvent;

// What the four views share: the main window and strip they report to, the
// touch bookkeeping, the gesture dispatch, the interaction mode, the circular
// context menu, the instruction overlay and the swipe that steps the strip.
//
// Touch: every touch event records the device kind in the main window's
// inputDeviceMode; a change of kind rebuilds the instruction overlay and shows
// it for instructionHideDelay ms. On a touch screen twoFingerTouch follows
// every event (1 for exactly two points); on a touch pad it becomes 1 with two
// or more points and stays so. Gestures reach the handlers only while
// twoFingerTouch is 1. The view accepts the touch events (so it sees every
// point of a sequence) and turns a one-finger touch-screen sequence into left
// button mouse events; a second tap soon after and near the first is a double
// click, as it is with a mouse; holding the finger still for touchHoldDelay ms
// gives a right-button press instead (the context menu once a touch has been
// seen).
//
// Every view subscribes to the pinch, the two-finger pan and the three-finger
// swipe (Qt delivers a gesture only to a widget that asked for it).
//
// A view derives from this class, implements its own mouse, wheel and key
// handling (calling popupTouchPieMenuOnRightPress() first in its press
// handler) and overrides the hooks it needs: the gesture handlers,
// verticalSwipe(), instructionText() and extraTouchStep().
//
// What a view shows is a document or nothing. Nothing is on show before the
// first load, after a load that failed or that the view refused, and while
// the folder on show holds no file of the view's kind: the document core
// keeps its last document, but the view drops what it drew of it
// (dropDocument()), clears to its background and says why in one line (the
// file it could not read, or that there is no such file here). Its mouse,
// wheel, keys and gestures then leave everything alone; only the keys and
// swipes that step the strip still do so. The property panel, the map lists,
// the thumbnails and the hand-off ask the view (hasDocument()), never the
// core, so they describe what is on screen; the view has them follow
// (reportNothingOnShow()) whenever it goes to nothing.
class OGLViewerBase : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit OGLViewerBase(QWidget *parent = nullptr);
    ~OGLViewerBase() override;

    // The touch bookkeeping of one touch event from a touch screen (else a
    // touch pad) carrying pointCount points.
    void touchEventSeen(bool fromTouchScreen, int pointCount);

    // Takes the one gesture of the event that counts (GestureStep) to its
    // handler while twoFingerTouch is 1; returns true.
    bool gestureEvent(QGestureEvent *event);

    // Gesture handlers; called only while twoFingerTouch is 1. The base pinch
    // and pan handlers do nothing. The base swipe handler, for a finished
    // swipe, steps the strip one cover back (left) or on (right), hides the
    // overlay and has the strip report its current cover; with no cover in
    // the strip a horizontal swipe does nothing. Any other finished swipe
    // goes to verticalSwipe() while a document is on show. Then the view
    // repaints.
    virtual void pinchTriggered(const PinchStep &step);
    virtual void swipeTriggered(const SwipeStep &step);
    virtual void panTriggered(const PanStep &step);

    // Builds instructionImage for a view of width x height pixels from the
    // text for seenInputDeviceMode: a band of the full width, dark and
    // translucent, the text centred in white.
    virtual void makeInstructionImage(int width, int height);
    // The overlay text for an input device (0 mouse, 1 touch screen, 2 touch
    // pad). The default gives the texts of the picture views.
    virtual QString instructionText(int inputDeviceMode) const;
    static QImage buildInstructionImage(const QString &text, const QFont &font, int width,
                                        int height);

    // Builds the context menu unless one exists: "Zoom-Rot Mode",
    // "Reset View", "Zoom-Pan Mode", "Zoom Mode". The menu deletes itself
    // after every showing.
    void createTouchPieMenu();

    // Shows the overlay and schedules its hide (the key I).
    void showInstruction();

    // Whether a document is on show.
    bool hasDocument() const { return m_hasDocument; }
    // The line drawn while nothing is on show: the file that could not be
    // read, by name, or noFilesText; empty before any load and while a
    // document is on show.
    QString nothingOnShowText() const { return m_nothingOnShowText; }

    // The folder on show holds no file of the view's kind: whatever the view
    // showed of another folder goes, and it shows nothing, saying so.
    void showNoFiles();
    static QString noFilesText() { return QStringLiteral("No files of this kind here"); }

    LumiViewer *mainWindow = nullptr;
    CoverFlowBrowser *browser = nullptr;

    // The cover of the file on show, set by each successful load; thumbnails
    // made from the view go to it.
    ShownCover inspectedCover;

    int twoFingerTouch = 0;
    // 0 zoom only, 1 zoom and pan, 2 zoom and rotate (3 all three, set by
    // nothing).
    int interactionMode = 0;
    int seenInputDeviceMode = 0;
    bool touchUsed = false;
    bool instructionVisible = false;
    QImage instructionImage;
    QPointer<LxPieMenu> touchPieMenu;

    // How long a showing of the overlay lasts, and how long a still finger
    // is held for a right-button press (ms). Tests shorten them.
    int instructionHideDelay = 10000;
    int touchHoldDelay = 1000;

public slots:
    void hideInstruction();
    void setZoomOnlyMode();
    void setZoomPanMode();
    void setZoomRotateMode();
    // Back to the view's rest position; the base does nothing.
    virtual void resetView();
    void deleteTouchPieMenu();

protected:
    bool event(QEvent *event) override;
    void initializeGL() override;
    void paintGL() override;

    // The right-button press while a touch has been seen pops up the context
    // menu at the press; returns true when it did (the press is then done).
    bool popupTouchPieMenuOnRightPress(QMouseEvent *event);
    // The vertical part of a finished swipe; the base does nothing.
    virtual void verticalSwipe(QSwipeGesture::SwipeDirection direction);
    // Called after the touch bookkeeping of every touch event.
    virtual void extraTouchStep(bool fromTouchScreen);

    // Draws instructionImage centred in the view while it is visible.
    void drawInstruction(QPainter &painter);

    // A load succeeded: its document is on show from now on.
    void showDocument();
    // A load failed, or the view refused the document: the view drops its
    // document and shows nothing, naming the file at path.
    void showNothing(const QString &path);
    // The view's own part of dropping its document (pictures, textures,
    // copied header values, pending work and animations); the base does
    // nothing.
    virtual void dropDocument();
    // Has the main window's rows and lists of the view's document follow
    // once nothing is on show; the base does nothing.
    virtual void reportNothingOnShow();
    // The whole frame while nothing is on show: the background, and the
    // line naming the file over it. Called from the view's paintGL.
    void paintNothingOnShow(const QColor &background);
    // Whether a key press, with nothing on show, is one the view hands to
    // the strip; every other press is left to the widgets around it. By
    // default the strip's step keys.
    virtual bool stepsStripWithoutDocument(const QKeyEvent *event) const;

    // "+", "-", Left, Right, PageUp, PageDown move the strip.
    static bool isBrowseKey(int key);
    // Hands a key press to the strip; false without a strip.
    bool passKeyToBrowser(QKeyEvent *event);
    // Has the main window remake the thumbnail of the inspected cover from
    // this view (the key U); force replaces an existing one.
    void requestCoverThumbnail(bool force);

private:
    void emulateMouseFromTouch(QTouchEvent *event);
    void endTouchMouse(bool sendRelease);
    void sendMouse(QEvent::Type type, const QPointF &pos, Qt::MouseButton button,
                   Qt::MouseButtons buttons);
    void touchHeld();

    // The input that acts while nothing is on show; the rest is dropped.
    bool inputWithoutDocument(QEvent *event);
    // Nothing on show from now on, with this line over the background.
    void dropToNothing(const QString &line);

    bool m_hasDocument = false;
    QString m_nothingOnShowText;

    bool m_touchMouseActive = false;
    QPointF m_touchMousePos;
    QPointF m_touchPressPos;
    // The last one-finger press, for telling a double tap; cleared by the
    // double click it made.
    bool m_lastTapValid = false;
    QPointF m_lastTapPos;
    ViewClock m_lastTapClock;
    QTimer *m_touchHoldTimer = nullptr;
};
