#pragma once

#include "coverflowgeometry.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QOpenGLWidget>
#include <QPinchGesture>
#include <QPoint>
#include <QStringList>
#include <QSwipeGesture>
#include <QVector>

#include <functional>
#include <memory>

class LumiViewer;
class StoredThumbnails;
class QGestureEvent;
class QPainter;
class QTimeLine;
class QTimer;

// The strip of covers above the views: one 256 x 256 picture per file of the
// folder on show, the current cover large in the middle, its neighbours
// smaller and turned to the sides, each with a faded mirror image below.
//
// It keeps the cover store (pictures, paths, per-cover thumbnail state),
// knows the current cover, animates a change of it, and tells the main
// window which file is current (current...Changed) and which is to be shown
// in a view (...ForInspectionChanged), each in the signal of the browsing
// mode the main window's flags name. The folder scan fills the store; the
// thumbnail store replaces placeholder pictures.
//
// The main window may be null (tests, benchmarks): the strip then emits
// nothing, shows no full-screen state and leaves the splitter alone.
//
// The class is split by concern: coverflowbrowser.cpp (store, emitting,
// steps), coverflowbrowser_paint.cpp (the frame and the settle animation),
// coverflowbrowser_input.cpp (mouse, keys, touch, gestures, flick, overlay).
// Layout and motion arithmetic live in CoverFlowGeometry and CoverFlowMotion.
class CoverFlowBrowser : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit CoverFlowBrowser(LumiViewer *mainWindow);
    ~CoverFlowBrowser() override;

    QSize sizeHint() const override;
    int coverCount() const { return coverImages.size(); }
    // A cover's picture, its stored thumbnail decoded first when it waits
    // for that (storedThumbnails); one that does not decode leaves the cover
    // its placeholder, without a thumbnail.
    const QImage &coverPicture(int index);
    // Decodes the stored thumbnails the covers first..last wait for side by
    // side, as coverPicture would one by one.
    void decodeStoredPictures(int first, int last);
    bool hasCurrentCover() const
    {
        return currentCoverIndex >= 0 && currentCoverIndex < coverImages.size();
    }

    // Starts (25 ms) or stops the repaint timer that drives the settle
    // animation.
    void setAnimating(bool on);
    // Next / previous cover with wrap-around, settling from the right / left.
    // They emit nothing; on an empty strip they do nothing.
    void stepToNextCover();
    void stepToPreviousCover();

    // The views forward their browse keys here.
    void keyPressEvent(QKeyEvent *event) override;
    // "+", "-", Left, Right, PageUp and PageDown step the strip.
    static bool isStepKey(int key)
    {
        return key == Qt::Key_Plus || key == Qt::Key_Minus || key == Qt::Key_Left ||
               key == Qt::Key_Right || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    }

    // Gesture handlers behind the event plumbing (GestureStep picks the one
    // gesture of an event); they act only while the last touch counted as
    // multi-finger (multiTouch == 1). The pinch's scale factors are totals
    // since it began, now and at the previous step.
    void pinchTriggered(QPinchGesture::ChangeFlags changes, qreal scaleFactor,
                        qreal lastScaleFactor);
    void swipeTriggered(Qt::GestureState state, QSwipeGesture::SwipeDirection horizontal,
                        QSwipeGesture::SwipeDirection vertical);
    void panTriggered(Qt::GestureState state);
    // A touch event's device and number of points: records the input device
    // (also in the main window) and the multi-finger state.
    void touchSeen(bool touchScreen, int pointCount);

    // Rebuilds instructionImage for the current input device.
    void makeInstructionImage(int width, int height);

    // The layout of the strip at the widget's present size.
    CoverFlowGeometry geometryForSize(int width, int height) const;

    // Paints one whole frame of the given size: black background, covers,
    // file name, counter, overlay and full-screen icon, and advances the
    // settle animation. Returns true when this frame reached rest.
    // paintGL uses it; so does the benchmark with image painters.
    bool paintStrip(QPainter &painter, int width, int height);

signals:
    void currentItemChanged(int index, QString path, int width, int height, int flags);
    void currentLXItemChanged(int index, QString path);
    void currentRawMRIItemChanged(int index, QString path);
    void imageForInspectionChanged(int index, QString path);
    void LXFileForInspectionChanged(int index, QString path);
    void rawMRIFileForInspectionChanged(int index, QString path);

public slots:
    void clearCoverStore();
    bool addEmptyCover(QString path);
    void setCurrentCoverIndex(int index);
    void setPosDiffBetweenCovers(int value);
    void setSizeDiffBetweenSelAndUnSelected(int value);
    void setShowFileNameForSelectedItemState(bool on);
    void hideInstruction();
    void emitCurrentItemChanged();
    void emitCurrentItemChangedForInspection();

private slots:
    // One frame of the flick time line.
    void animateCoverTranslation(int frame);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintGL() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool gestureEvent(QGestureEvent *event);
    void drawCover(QPainter &painter, const QImage &picture, const CoverPlacement &placement);
    const QImage &reflectionOf(const QImage &picture);
    // A decoded stored thumbnail onto its cover; a null one leaves the
    // placeholder and marks the cover as without a thumbnail.
    void putStoredPicture(qsizetype index, const QImage &picture);
    int pickTarget(int x) const;
    bool mainWindowFullScreen() const;
    void showInstructionForAWhile();

public:
    // The store and the state are public: the main window, the thumbnail
    // store and the views read and write them directly, and tests inspect
    // them. coverImages, coverFilePaths and thumbnailState always have one
    // entry per cover; imageWidths, imageHeights and imageFlags too in
    // picture mode (else they stay empty).
    LumiViewer *mainWindow;
    QList<QImage> coverImages;
    QStringList coverFilePaths;
    QVector<int> thumbnailState; // 0 placeholder, 1 thumbnail
    QVector<int> imageWidths;    // -1: not known
    QVector<int> imageHeights;
    QVector<quint8> imageFlags; // Exif orientation, stored by the picture view
    // Reflection of each picture by QImage::cacheKey(); emptied only by
    // clearCoverStore().
    QHash<qint64, QImage> reflectionCache;
    // Thumbnails read from the store and not decoded yet; dropped with the
    // covers.
    std::unique_ptr<StoredThumbnails> storedThumbnails;
    // One placeholder picture per label, shared by all its covers, so that
    // they share one reflection too.
    QHash<QString, QImage> placeholderPictures;
    int currentCoverIndex = -1;

    int posDiffBetweenCovers = 95;
    int sizeDiffBetweenSelAndUnSelected = 64;
    int sideCoverAngle = 60;
    int verticalOffset = 30;
    bool usePerspective = true;
    int perspectiveDepth = 100;
    bool showFileNameForSelectedItem = true;
    bool drawThumbnailFrame = true;

    // Settle animation: the position runs from 0 or 100 to 50 (at rest) by
    // animationStep per paint while animating.
    int animationPosition = 50;
    int animationStep = 3;
    bool animating = false;
    bool animationIncreasing = true;
    QTimer *repaintTimer = nullptr;
    int currentCoverAngle = 0;

    bool instructionVisible = true;
    QImage instructionImage;
    QImage fullScreenIcon;

    // Input state.
    QTimeLine *flickTimeLine = nullptr;
    // Monotonic milliseconds; tests replace it to control the release timing.
    std::function<qint64()> clock;
    qint64 dragClock = 0; // clock() when the drag clock was last restarted
    bool dragClockRunning = false;
    int flickVelocity = 0;
    int dragStep = 10;
    QPoint lastMousePos;
    bool doubleClicked = false;
    bool dragged = false;
    // The button now held was pressed on the full-screen icon.
    bool pressOnFullScreenIcon = false;
    int multiTouch = 0;
    int inputDeviceMode = 0; // the InputDeviceMode the overlay was built for

private:
    QElapsedTimer monotonic;
};
