// The strip's construction, cover store, emitting and steps.

#include "coverflowbrowser.h"

#include "coverflowmotion.h"
#include "coverflowpictures.h"
#include "lumiviewer.h"
#include "pathhelpers.h"
#include "storedthumbnails.h"

#include <QResizeEvent>
#include <QSurfaceFormat>
#include <QTimeLine>
#include <QTimer>

CoverFlowBrowser::CoverFlowBrowser(LumiViewer *mainWindow)
    : QOpenGLWidget(mainWindow), mainWindow(mainWindow)
{
    // Multisampled unless the program asked for none (tests read frames back
    // exactly, so they turn it off through the default format).
    QSurfaceFormat surface = QSurfaceFormat::defaultFormat();
    // A negative sample count means the default format left it unset; a format that asks for zero
    // samples, as the tests' does, is kept as it is.
    if (surface.samples() < 0) surface.setSamples(4);
    setFormat(surface);

    // StrongFocus lets the strip take focus by tab or click, so its keys reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(50);

    repaintTimer = new QTimer(this);
    // Each tick repaints at once. setAnimating starts this timer at 25 ms, and paintStrip stops it
    // when the settle reaches rest.
    connect(repaintTimer, &QTimer::timeout, this, qOverload<>(&QWidget::repaint));
    monotonic.start();
    // dragClock holds the construction time until the first left-button move of a drag restarts
    // it.
    clock = [this] { return monotonic.elapsed(); };
    dragClock = clock();

    // The flick runs 700 ms over frames 0..100 and fires frameChanged about every 50 ms, easing
    // out. Each frame may move one cover through animateCoverTranslation.
    flickTimeLine = new QTimeLine(700, this);
    flickTimeLine->setFrameRange(0, 100);
    flickTimeLine->setUpdateInterval(50);
    flickTimeLine->setEasingCurve(QEasingCurve::OutCurve);
    connect(flickTimeLine, &QTimeLine::frameChanged, this,
            &CoverFlowBrowser::animateCoverTranslation);

    // Besides the pinch that resizes the strip, the three-finger swipe steps
    // and collapses it, as its touch-pad instructions say, and the two-finger
    // pan shows the move cursor.
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    grabGesture(Qt::SwipeGesture);
    grabGesture(Qt::PanGesture);

    fullScreenIcon = QImage(QStringLiteral(":/resources/Fullscreen3_32.png"));
}

CoverFlowBrowser::~CoverFlowBrowser() = default;

QSize CoverFlowBrowser::sizeHint() const
{
    return QSize(700, 350);
}

// While the thumbnail store still waits for this cover, its stored picture is decoded and put
// first. The returned reference points into coverImages, so it is only good until that list
// changes.
const QImage &CoverFlowBrowser::coverPicture(int index)
{
    if (storedThumbnails && storedThumbnails->waits(index, coverImages.at(index)))
        putStoredPicture(index, storedThumbnails->take(index));
    return coverImages.at(index);
}

// Only covers in range that still wait are collected, and their indices are clamped to the store:
// first -3 and last 5 with 4 covers check 0..3. take(waiting) returns its pictures in the same
// order as waiting.
void CoverFlowBrowser::decodeStoredPictures(int first, int last)
{
    if (!storedThumbnails) return;
    QList<qsizetype> waiting;
    for (int i = qMax(first, 0); i <= last && i < coverImages.size(); ++i)
        if (storedThumbnails->waits(i, coverImages.at(i))) waiting.append(i);
    // With fewer than two waiting covers, the work is left to coverPicture, which decodes one by
    // one.
    if (waiting.size() < 2) return;
    const QList<QImage> pictures = storedThumbnails->take(waiting);
    for (qsizetype k = 0; k < waiting.size(); ++k)
        putStoredPicture(waiting.at(k), pictures.at(k));
}

void CoverFlowBrowser::putStoredPicture(qsizetype index, const QImage &picture)
{
    // On a null picture, the shared placeholder stays in coverImages and the cover is marked as
    // without a thumbnail.
    if (picture.isNull())
        thumbnailState[index] = 0;
    else
        coverImages[index] = picture;
}

// reflectionCache is cleared here, but placeholderPictures is kept for the next folder. Setting
// the index to -1 makes hasCurrentCover false until a new index is set.
void CoverFlowBrowser::clearCoverStore()
{
    storedThumbnails.reset();
    coverImages.clear();
    reflectionCache.clear();
    coverFilePaths.clear();
    thumbnailState.clear();
    imageWidths.clear();
    imageHeights.clear();
    imageFlags.clear();
    currentCoverIndex = -1;
}

bool CoverFlowBrowser::addEmptyCover(QString path)
{
    // Covers with the same upper-cased suffix get the same picture, built on first use, so they
    // also share one cache key and one reflection.
    const QString label = lowerCaseSuffix(path).toUpper();
    auto placeholder = placeholderPictures.constFind(label);
    if (placeholder == placeholderPictures.constEnd())
        placeholder = placeholderPictures.insert(label, CoverFlowPictures::placeholder(label));
    coverImages.append(*placeholder);
    coverFilePaths.append(path);
    thumbnailState.append(0);
    // The per-cover sizes and flags grow only in picture mode, which keeps them aligned with
    // coverImages in that mode.
    if (mainWindow && mainWindow->showBitmaps) {
        imageWidths.append(-1);
        imageHeights.append(-1);
        imageFlags.append(0);
    }
    return true;
}

void CoverFlowBrowser::setCurrentCoverIndex(int index)
{
    // A repeated or out-of-range index changes nothing and emits nothing.
    if (index == currentCoverIndex || index < 0 || index >= coverImages.size()) return;
    currentCoverIndex = index;
    emitCurrentItemChanged();
}

void CoverFlowBrowser::setPosDiffBetweenCovers(int value)
{
    // The layout divides by it.
    posDiffBetweenCovers = qMax(1, value);
}

void CoverFlowBrowser::setSizeDiffBetweenSelAndUnSelected(int value)
{
    sizeDiffBetweenSelAndUnSelected = value;
}

void CoverFlowBrowser::setShowFileNameForSelectedItemState(bool on)
{
    showFileNameForSelectedItem = on;
}

void CoverFlowBrowser::hideInstruction()
{
    instructionVisible = false;
    repaint();
}

void CoverFlowBrowser::emitCurrentItemChanged()
{
    // The value() defaults cover size lists that are shorter than the store.
    if (!mainWindow || !hasCurrentCover()) return;
    const int i = currentCoverIndex;
    const QString path = coverFilePaths.at(i);
    // Each flag on its own: exactly one is set outside a mode switch.
    if (mainWindow->showBitmaps)
        emit currentItemChanged(i, path, imageWidths.value(i, -1), imageHeights.value(i, -1),
                                imageFlags.value(i, 0));
    if (mainWindow->showLXFiles) emit currentLXItemChanged(i, path);
    if (mainWindow->showRawMRIData) emit currentRawMRIItemChanged(i, path);
}

void CoverFlowBrowser::emitCurrentItemChangedForInspection()
{
    if (!mainWindow || !hasCurrentCover()) return;
    const int i = currentCoverIndex;
    const QString path = coverFilePaths.at(i);
    if (mainWindow->showBitmaps) emit imageForInspectionChanged(i, path);
    if (mainWindow->showLXFiles) emit LXFileForInspectionChanged(i, path);
    if (mainWindow->showRawMRIData) emit rawMRIFileForInspectionChanged(i, path);
}

void CoverFlowBrowser::setAnimating(bool on)
{
    animating = on;
    // The timer is touched only when its state must change, so repeated calls do not restart its
    // interval.
    if (on && !repaintTimer->isActive())
        repaintTimer->start(25);
    else if (!on && repaintTimer->isActive())
        repaintTimer->stop();
}

// Both steps wrap around: with 5 covers, a step from 4 goes to 0. A repaint comes first only when
// no animation is already driving repaints. Position 100 then settles down toward 50.
void CoverFlowBrowser::stepToNextCover()
{
    if (coverImages.isEmpty()) return;
    currentCoverIndex = currentCoverIndex + 1 >= coverImages.size() ? 0 : currentCoverIndex + 1;
    if (!animating) repaint();
    animationPosition = 100;
    animationIncreasing = false;
    setAnimating(true);
}

void CoverFlowBrowser::stepToPreviousCover()
{
    if (coverImages.isEmpty()) return;
    // A step back from index 0 goes to the last cover, and position 0 climbs toward 50.
    currentCoverIndex = currentCoverIndex - 1 < 0 ? coverImages.size() - 1 : currentCoverIndex - 1;
    if (!animating) repaint();
    animationPosition = 0;
    animationIncreasing = true;
    setAnimating(true);
}

void CoverFlowBrowser::resizeEvent(QResizeEvent *event)
{
    QOpenGLWidget::resizeEvent(event);
    // The overlay is built for the new size, and the drag threshold is scaled from the new height.
    makeInstructionImage(event->size().width(), event->size().height());
    dragStep = CoverFlowMotion::dragStepForHeight(event->size().height());
}

// The strip's current settings are copied into a geometry. paintStrip passes the frame size, and
// pickTarget passes the widget's size.
CoverFlowGeometry CoverFlowBrowser::geometryForSize(int width, int height) const
{
    CoverFlowGeometry geometry;
    geometry.width = width;
    geometry.height = height;
    geometry.posDiffBetweenCovers = posDiffBetweenCovers;
    geometry.sizeDiffBetweenSelAndUnSelected = sizeDiffBetweenSelAndUnSelected;
    geometry.sideCoverAngle = sideCoverAngle;
    geometry.verticalOffset = verticalOffset;
    geometry.usePerspective = usePerspective;
    geometry.perspectiveDepth = perspectiveDepth;
    return geometry;
}

bool CoverFlowBrowser::mainWindowFullScreen() const
{
    return mainWindow && mainWindow->fullScreen;
}
