/*
 * Shared base of the views: event() is the single entry for touch, gesture, mouse, wheel and key
 * events. Touch events update the device bookkeeping and, from a touch screen, become mouse events
 * that sendMouse() feeds back through event(); gestures reach the handlers only while
 * twoFingerTouch is 1. m_hasDocument, set by showDocument() and cleared by dropToNothing(),
 * decides whether input reaches the view's own handlers or only the strip. Most virtual hooks are
 * empty here and left to the views.
 */
#include "oglviewerbase.h"

#include "browsingmode.h"
#include "coverflowbrowser.h"
#include "lumiviewer.h"
#include "lxpiemenu.h"
#include "nativeglframe.h"
#include "pathhelpers.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>
#include <QTouchEvent>

#include <GL/gl.h>

OGLViewerBase::OGLViewerBase(QWidget *parent) : QOpenGLWidget(parent)
{
    // Without this attribute the widget receives no touch events at all.
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    grabGesture(Qt::PanGesture);
    grabGesture(Qt::SwipeGesture);
    // Single-shot, so one still finger gives at most one right-button press; touchHeld() runs on
    // timeout.
    m_touchHoldTimer = new QTimer(this);
    m_touchHoldTimer->setSingleShot(true);
    connect(m_touchHoldTimer, &QTimer::timeout, this, &OGLViewerBase::touchHeld);
    createTouchPieMenu();
}

OGLViewerBase::~OGLViewerBase() = default;

void OGLViewerBase::initializeGL() {}

void OGLViewerBase::paintGL()
{
    // Clears to black; views that draw replace this.
    QOpenGLFunctions *f = context()->functions();
    f->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    f->glClear(GL_COLOR_BUFFER_BIT);
}

// --- Touch -----------------------------------------------------------------

bool OGLViewerBase::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto *touch = static_cast<QTouchEvent *>(event);
        const bool screen =
            touch->device() && touch->device()->type() == QInputDevice::DeviceType::TouchScreen;
        // touchEventSeen() runs for touch pads as well, before any mouse emulation.
        touchEventSeen(screen, static_cast<int>(touch->points().size()));
        // Touch pad sequences produce no mouse events; they act only through gestures.
        if (screen) emulateMouseFromTouch(touch);
        // Accepted, or Qt delivers no further events of the sequence.
        event->accept();
        return true;
    }
    case QEvent::TouchCancel:
        // A cancelled sequence drops the emulated press without a release.
        endTouchMouse(false);
        event->accept();
        return true;
    case QEvent::Gesture:
        return gestureEvent(static_cast<QGestureEvent *>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        // Emulated mouse events from touch arrive here too, so they are dropped while nothing is
        // on show.
        if (!m_hasDocument) return inputWithoutDocument(event);
        return QOpenGLWidget::event(event);
    default:
        return QOpenGLWidget::event(event);
    }
}

bool OGLViewerBase::inputWithoutDocument(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A key goes to the strip only if it is a stepping key and a strip exists; otherwise it
        // falls through to ignore().
        if (stepsStripWithoutDocument(key) && passKeyToBrowser(key)) return true;
        // Goes on to the widgets around the view, as any key a view does
        // not take.
        event->ignore();
        return true;
    }
    // Mouse and wheel input is accepted so it stops here and reaches neither the view's handlers
    // nor the parent.
    event->accept();
    return true;
}

bool OGLViewerBase::stepsStripWithoutDocument(const QKeyEvent *event) const
{
    return isBrowseKey(event->key());
}

// --- Document on show ---------------------------------------------------------

void OGLViewerBase::showDocument()
{
    m_hasDocument = true;
    m_nothingOnShowText.clear();
}

void OGLViewerBase::showNothing(const QString &path)
{
    dropToNothing(QStringLiteral("%1 could not be read").arg(fileNameOfPath(path)));
}

void OGLViewerBase::showNoFiles()
{
    dropToNothing(noFilesText());
}

void OGLViewerBase::dropToNothing(const QString &line)
{
    // The flag and text are set before dropDocument() and reportNothingOnShow(), so both already
    // see hasDocument() false.
    m_hasDocument = false;
    m_nothingOnShowText = line;
    // Thumbnails made from the view go nowhere until a document loads.
    inspectedCover = ShownCover();
    dropDocument();
    update();
    reportNothingOnShow();
}

void OGLViewerBase::dropDocument() {}

void OGLViewerBase::reportNothingOnShow() {}

void OGLViewerBase::paintNothingOnShow(const QColor &background)
{
    QPainter painter(this);
    {
        // The frame ends before the text is drawn, so GL state is restored and the painter is
        // ready for 2D drawing.
        NativeGLFrame frame(painter);
        glClearColor(background.redF(), background.greenF(), background.blueF(),
                     background.alphaF());
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (m_nothingOnShowText.isEmpty()) return;
    // The window has no alpha channel: a see-through background shows as
    // its own colour, and the line stands out against that.
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    // Lightness runs 0-255: a dark background gets a light grey line, a light one a dark grey
    // line.
    painter.setPen(background.lightness() < 128 ? QColor(200, 200, 200) : QColor(64, 64, 64));
    // 8 px side margins; the line is elided in the middle to fit what remains.
    const QRect area = rect().adjusted(8, 0, -8, 0);
    painter.drawText(
        area, Qt::AlignCenter,
        painter.fontMetrics().elidedText(m_nothingOnShowText, Qt::ElideMiddle, area.width()));
}

void OGLViewerBase::touchEventSeen(bool fromTouchScreen, int pointCount)
{
    const int device = fromTouchScreen ? TouchScreenInput : TouchPadInput;
    if (mainWindow) mainWindow->inputDeviceMode = device;
    // seenInputDeviceMode starts at 0 (mouse), so the first touch always rebuilds and shows the
    // overlay.
    if (device != seenInputDeviceMode) {
        seenInputDeviceMode = device;
        makeInstructionImage(width(), height());
        showInstruction();
    }
    touchUsed = true;
    // On a touch screen a third finger sets it back to 0; on a pad one finger leaves it unchanged.
    if (fromTouchScreen)
        twoFingerTouch = pointCount == 2 ? 1 : 0;
    else if (pointCount >= 2)
        twoFingerTouch = 1;
    extraTouchStep(fromTouchScreen);
}

void OGLViewerBase::extraTouchStep(bool) {}

void OGLViewerBase::emulateMouseFromTouch(QTouchEvent *event)
{
    const QList<QEventPoint> &points = event->points();
    if (event->type() == QEvent::TouchBegin) {
        // A press left over from an earlier sequence is ended without a release.
        endTouchMouse(false);
        if (points.size() != 1) {
            // A multi-finger start also breaks any pending double tap.
            m_lastTapValid = false;
            return;
        }
        m_touchMouseActive = true;
        m_touchMousePos = m_touchPressPos = points.first().position();
        // A second tap soon after the first and close to it is a double
        // click, which takes the place of the press as with a mouse.
        const QStyleHints *hints = QGuiApplication::styleHints();
        const bool doubleTap =
            m_lastTapValid && m_lastTapClock.elapsed() < hints->mouseDoubleClickInterval() &&
            (m_touchPressPos - m_lastTapPos).manhattanLength() <= hints->touchDoubleTapDistance();
        // The double tap uses up the remembered tap, so a third quick tap is a plain press again.
        m_lastTapValid = !doubleTap;
        m_lastTapPos = m_touchPressPos;
        m_lastTapClock.restart();
        sendMouse(doubleTap ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress,
                  m_touchMousePos, Qt::LeftButton, Qt::LeftButton);
        m_touchHoldTimer->start(touchHoldDelay);
        return;
    }
    // Later events of a sequence that began with several fingers are ignored.
    if (!m_touchMouseActive) return;
    if (points.size() != 1) {
        // A second finger ends the one-finger drag.
        endTouchMouse(true);
        return;
    }
    const QPointF pos = points.first().position();
    if (pos != m_touchMousePos) {
        m_touchMousePos = pos;
        // Manhattan distance from the press: if the drag distance were 10, a move of (6,5) scores
        // 11 and cancels the hold press.
        if ((pos - m_touchPressPos).manhattanLength() >
            QGuiApplication::styleHints()->startDragDistance())
            m_touchHoldTimer->stop();
        // A move carries no button of its own, only the left button held in buttons.
        sendMouse(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
    }
    // On TouchEnd the last position is sent as a move first, then the release at that point.
    if (event->type() == QEvent::TouchEnd) endTouchMouse(true);
}

void OGLViewerBase::endTouchMouse(bool sendRelease)
{
    // The hold timer stops even when no emulated press is active.
    m_touchHoldTimer->stop();
    if (!m_touchMouseActive) return;
    m_touchMouseActive = false;
    if (sendRelease)
        sendMouse(QEvent::MouseButtonRelease, m_touchMousePos, Qt::LeftButton, Qt::NoButton);
}

void OGLViewerBase::touchHeld()
{
    if (!m_touchMouseActive) return;
    const QPointF pos = m_touchMousePos;
    // The left press is released first, then the right press follows at the same spot.
    endTouchMouse(true);
    sendMouse(QEvent::MouseButtonPress, pos, Qt::RightButton, Qt::RightButton);
}

void OGLViewerBase::sendMouse(QEvent::Type type, const QPointF &pos, Qt::MouseButton button,
                              Qt::MouseButtons buttons)
{
    // The position is local to the view and mapped to global; modifiers are the keyboard's current
    // ones.
    QMouseEvent mouse(type, pos, mapToGlobal(pos), button, buttons,
                      QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(this, &mouse);
}

// --- Gestures --------------------------------------------------------------

bool OGLViewerBase::gestureEvent(QGestureEvent *event)
{
    // Returning true consumes the gesture even when it is not acted on.
    if (twoFingerTouch != 1) return true;
    const GestureStep step = GestureStep::fromEvent(event);
    // With nothing on show only a swipe, which steps the strip, acts.
    if (!m_hasDocument && step.kind != GestureStep::Swipe) return true;
    switch (step.kind) {
    case GestureStep::Pinch:
        pinchTriggered(step.pinch);
        break;
    case GestureStep::Swipe:
        swipeTriggered(step.swipe);
        break;
    case GestureStep::Pan:
        panTriggered(step.pan);
        break;
    case GestureStep::None:
        break;
    }
    return true;
}

void OGLViewerBase::pinchTriggered(const PinchStep &) {}

void OGLViewerBase::panTriggered(const PanStep &) {}

void OGLViewerBase::swipeTriggered(const SwipeStep &step)
{
    // Started and updating swipes are ignored; only the finished one acts, once.
    if (step.state != Qt::GestureFinished) return;
    if (step.horizontal == QSwipeGesture::Left || step.horizontal == QSwipeGesture::Right) {
        if (!browser || browser->coverCount() == 0) return;
        // Left steps back and right steps forward.
        if (step.horizontal == QSwipeGesture::Left)
            browser->stepToPreviousCover();
        else
            browser->stepToNextCover();
        instructionVisible = false;
        browser->emitCurrentItemChanged();
    } else if (m_hasDocument) {
        verticalSwipe(step.vertical);
    }
    update();
}

void OGLViewerBase::verticalSwipe(QSwipeGesture::SwipeDirection) {}

// --- Interaction mode and context menu --------------------------------------

void OGLViewerBase::setZoomOnlyMode()
{
    interactionMode = 0;
}

void OGLViewerBase::setZoomPanMode()
{
    interactionMode = 1;
}

void OGLViewerBase::setZoomRotateMode()
{
    interactionMode = 2;
}

void OGLViewerBase::resetView() {}

void OGLViewerBase::createTouchPieMenu()
{
    // A live menu is kept; QPointer makes this null once the menu is deleted.
    if (touchPieMenu) return;
    auto *menu =
        new LxPieMenu(QStringLiteral("Root menu"), this, QStringLiteral("Root menu"), 10, 50);
    touchPieMenu = menu;
    menu->insertItem(QStringLiteral("Zoom-Rot Mode"), this, SLOT(setZoomRotateMode()), -1);
    menu->insertItem(QStringLiteral("Reset View"), this, SLOT(resetView()), -1);
    menu->insertItem(QStringLiteral("Zoom-Pan Mode"), this, SLOT(setZoomPanMode()), -1);
    menu->insertItem(QStringLiteral("Zoom Mode"), this, SLOT(setZoomOnlyMode()), -1);
    menu->setInnerRadius(15);
    menu->setOuterRadius(90);
    // Deleted on every hide; popupTouchPieMenuOnRightPress() rebuilds it for the next showing.
    connect(menu, &LxPieMenu::aboutToHide, this, &OGLViewerBase::deleteTouchPieMenu);
}

void OGLViewerBase::deleteTouchPieMenu()
{
    if (touchPieMenu) touchPieMenu->deleteLater();
}

bool OGLViewerBase::popupTouchPieMenuOnRightPress(QMouseEvent *event)
{
    // Returning false leaves the press to the view's own handling.
    if (event->button() != Qt::RightButton || !touchUsed) return false;
    if (!touchPieMenu) createTouchPieMenu();
    touchPieMenu->popup(event->globalPosition().toPoint());
    return true;
}

// --- Instruction overlay ----------------------------------------------------

QString OGLViewerBase::instructionText(int inputDeviceMode) const
{
    switch (inputDeviceMode) {
    case TouchScreenInput:
        return QStringLiteral("Touch and move one finger to move image\n"
                              "Use two-finger pinch gesture to zoom and rotate image\n"
                              "Touch and hold for a couple of seconds to get the context menu");
    case TouchPadInput:
        return QStringLiteral(
            "Use two-finger pan gesture to translate image\n"
            "Use two-finger pinch gesture to zoom and rotate image\n"
            "Perform \"secondary click\" (e.g. two-finger click) to get context menu");
    // Mode 0 and any unknown value get the mouse text.
    default:
        return QStringLiteral("Click and drag with the left mouse button to move image\n"
                              "Use both buttons, double click or wheel to zoom image");
    }
}

QImage OGLViewerBase::buildInstructionImage(const QString &text, const QFont &font, int width,
                                            int height)
{
    // A null image is what drawInstruction() skips.
    if (width <= 0) return QImage();
    const QFontMetrics metrics(font);
    // At least 4 px even when the font's leading is smaller.
    const int margin = qMax(metrics.leading(), 4);
    // Text is wrapped to the width less both margins, e.g. 800 px wide gives 792; the height
    // passed is only a starting box, the wrapped height is what boundingRect returns.
    const QRect box = metrics.boundingRect(QRect(0, 0, width - 2 * margin, height / 8),
                                           Qt::AlignCenter | Qt::TextWordWrap, text);
    // Only the band's height depends on the text; its width is always the view's.
    QImage image(width, box.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xc81e1e1e);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The text box is centred horizontally inside the full-width band.
    painter.drawText(QRect((width - box.width()) / 2, margin, box.width(), box.height()),
                     Qt::AlignCenter | Qt::TextWordWrap, text);
    return image;
}

void OGLViewerBase::makeInstructionImage(int width, int height)
{
    // Uses the last device kind seen, not the main window's.
    instructionImage =
        buildInstructionImage(instructionText(seenInputDeviceMode), font(), width, height);
}

void OGLViewerBase::showInstruction()
{
    instructionVisible = true;
    // Every showing schedules its own hide.
    QTimer::singleShot(instructionHideDelay, this, &OGLViewerBase::hideInstruction);
    update();
}

void OGLViewerBase::hideInstruction()
{
    instructionVisible = false;
    update();
}

void OGLViewerBase::drawInstruction(QPainter &painter)
{
    // Nothing is drawn while hidden or before an image has been built.
    if (!instructionVisible || instructionImage.isNull()) return;
    // Centred in both directions; an image larger than the view starts at negative coordinates.
    painter.drawImage(QPoint((width() - instructionImage.width()) / 2,
                             (height() - instructionImage.height()) / 2),
                      instructionImage);
}

// --- Keys shared by the views -----------------------------------------------

bool OGLViewerBase::isBrowseKey(int key)
{
    return CoverFlowBrowser::isStepKey(key);
}

bool OGLViewerBase::passKeyToBrowser(QKeyEvent *event)
{
    // False makes inputWithoutDocument() ignore the key instead.
    if (!browser) return false;
    // Straight to the strip's handler: the key has already passed the
    // application's filters on its way to this view.
    browser->keyPressEvent(event);
    return true;
}

void OGLViewerBase::requestCoverThumbnail(bool force)
{
    // Without a main window no thumbnail is made.
    if (!mainWindow) return;
    mainWindow->setCoverThumbnailFromViewer(inspectedCover, force);
}
