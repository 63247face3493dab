#include "coverflowbrowser.h"

#include "lumiviewer.h"
#include "pathhelpers.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

CoverFlowBrowser::CoverFlowBrowser(LumiViewer *mainWindow)
    : QOpenGLWidget(mainWindow), mainWindow(mainWindow)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(50);
    repaintTimer = new QTimer(this);
    connect(repaintTimer, &QTimer::timeout, this, qOverload<>(&QWidget::repaint));
}

CoverFlowBrowser::~CoverFlowBrowser() = default;

QSize CoverFlowBrowser::sizeHint() const
{
    return QSize(700, 350);
}

void CoverFlowBrowser::clearCoverStore()
{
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
    QImage img(256, 256, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(32, 32, 32));
    {
        QPainter p(&img);
        QLinearGradient g(0, 0, 0, 256);
        g.setColorAt(0, QColor(0, 0, 0, 255));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(img.rect(), g);
        QFont f = QFont();
        f.setFamily(QStringLiteral("Verdana"));
        f.setWeight(QFont::Bold);
        f.setPointSize(38);
        p.setFont(f);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(QColor(230, 230, 100));
        const QString label = lowerCaseSuffix(path).toUpper();
        const QRect box = p.fontMetrics().boundingRect(label);
        p.drawText(128 - box.width() / 2, static_cast<int>(box.height() * 0.5 + 128), label);
        p.setPen(QPen(QColor(128, 128, 128), 0));
        for (int k = 0; k < 4; ++k)
            p.drawRect(QRect(QPoint(k, k), QPoint(255 - k, 255 - k)));
    }
    coverImages.append(img);
    coverFilePaths.append(path);
    thumbnailState.append(0);
    if (mainWindow && mainWindow->showBitmaps) {
        imageWidths.append(-1);
        imageHeights.append(-1);
        imageFlags.append(0);
    }
    return true;
}

void CoverFlowBrowser::setCurrentCoverIndex(int index)
{
    if (index == currentCoverIndex || index < 0 || index >= coverImages.size())
        return;
    currentCoverIndex = index;
    emitCurrentItemChanged();
}

void CoverFlowBrowser::setPosDiffBetweenCovers(int) {}

void CoverFlowBrowser::setSizeDiffBetweenSelAndUnSelected(int) {}

void CoverFlowBrowser::setShowFileNameForSelectedItemState(bool) {}

void CoverFlowBrowser::hideInstruction()
{
    instructionVisible = false;
    repaint();
}

void CoverFlowBrowser::emitCurrentItemChanged()
{
    const int i = currentCoverIndex;
    if (i < 0 || i >= coverFilePaths.size() || !mainWindow)
        return;
    const QString path = coverFilePaths.at(i);
    if (mainWindow->showBitmaps)
        emit currentItemChanged(i, path, imageWidths.value(i, -1), imageHeights.value(i, -1),
                                imageFlags.value(i, 0));
    if (mainWindow->showLXFiles)
        emit currentLXItemChanged(i, path);
    if (mainWindow->showRawMRIData)
        emit currentRawMRIItemChanged(i, path);
}

void CoverFlowBrowser::emitCurrentItemChangedForInspection()
{
    const int i = currentCoverIndex;
    if (i < 0 || i >= coverFilePaths.size() || !mainWindow)
        return;
    const QString path = coverFilePaths.at(i);
    if (mainWindow->showBitmaps)
        emit imageForInspectionChanged(i, path);
    if (mainWindow->showLXFiles)
        emit LXFileForInspectionChanged(i, path);
    if (mainWindow->showRawMRIData)
        emit rawMRIFileForInspectionChanged(i, path);
}

void CoverFlowBrowser::setAnimating(bool on)
{
    animating = on;
    if (on && !repaintTimer->isActive())
        repaintTimer->start(25);
    else if (!on && repaintTimer->isActive())
        repaintTimer->stop();
}

void CoverFlowBrowser::stepToNextCover()
{
    if (coverImages.isEmpty())
        return;
    currentCoverIndex = currentCoverIndex + 1 >= coverImages.size() ? 0 : currentCoverIndex + 1;
    if (!animating)
        repaint();
    animationPosition = 100;
    animationIncreasing = false;
    setAnimating(true);
}

void CoverFlowBrowser::stepToPreviousCover()
{
    if (coverImages.isEmpty())
        return;
    currentCoverIndex = currentCoverIndex - 1 < 0 ? coverImages.size() - 1 : currentCoverIndex - 1;
    if (!animating)
        repaint();
    animationPosition = 0;
    animationIncreasing = true;
    setAnimating(true);
}

void CoverFlowBrowser::paintGL()
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (currentCoverIndex < 0 || currentCoverIndex >= coverImages.size())
        return;
    const QImage &img = coverImages.at(currentCoverIndex);
    const int s = qMin(height() - 20, 256);
    p.drawImage(QRect(width() / 2 - s / 2, 10, s, s), img);
    if (animating) {
        animationPosition = 50;
        setAnimating(false);
        QMetaObject::invokeMethod(this, &CoverFlowBrowser::emitCurrentItemChangedForInspection,
                                  Qt::QueuedConnection);
    }
}
