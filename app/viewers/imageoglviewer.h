#pragma once

#include "oglviewerbase.h"

#include <QString>

class QListWidgetItem;

class ImageOGLViewer : public OGLViewerBase
{
    Q_OBJECT
public:
    explicit ImageOGLViewer(QWidget *parent = nullptr);

public slots:
    void newImageForInspection(int index, QString path);
};
