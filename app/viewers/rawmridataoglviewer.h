#pragma once

#include "oglviewerbase.h"

#include <QString>

class QListWidgetItem;

class RawMRIDataOGLViewer : public OGLViewerBase
{
    Q_OBJECT
public:
    explicit RawMRIDataOGLViewer(QWidget *parent = nullptr);

public slots:
    void newRawMRIFileForInspection(int index, QString path);
};
