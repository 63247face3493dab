#pragma once

#include <QOpenGLWidget>

class LumiViewer;
class CoverFlowBrowser;

// What the four views share: the main window and strip they report to.
class OGLViewerBase : public QOpenGLWidget
{
    Q_OBJECT
public:
    explicit OGLViewerBase(QWidget *parent = nullptr);

    LumiViewer *mainWindow = nullptr;
    CoverFlowBrowser *browser = nullptr;

protected:
    void initializeGL() override;
    void paintGL() override;
};
