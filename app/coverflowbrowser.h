#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QOpenGLWidget>
#include <QStringList>
#include <QVector>

class LumiViewer;
class QTimer;

// The strip of covers above the views: one 256 x 256 picture per file of the
// folder on show, the current cover in the middle. Keeps the cover store and
// tells the main window which file is current and which is to be shown.
class CoverFlowBrowser : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit CoverFlowBrowser(LumiViewer *mainWindow);
    ~CoverFlowBrowser() override;

    QSize sizeHint() const override;
    int coverCount() const { return coverImages.size(); }

    void setAnimating(bool on);
    void stepToNextCover();
    void stepToPreviousCover();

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

protected:
    void paintGL() override;

public:
    LumiViewer *mainWindow;
    QList<QImage> coverImages;
    QStringList coverFilePaths;
    QVector<int> thumbnailState;
    QVector<int> imageWidths;
    QVector<int> imageHeights;
    QVector<quint8> imageFlags;
    QHash<qint64, QImage> reflectionCache;
    int currentCoverIndex = -1;
    bool drawThumbnailFrame = true;
    bool animating = false;
    int animationPosition = 50;
    bool animationIncreasing = true;
    bool instructionVisible = true;
    QTimer *repaintTimer = nullptr;
};
