#pragma once

#include "oglviewerbase.h"

#include <QString>

class QListWidgetItem;

class VolumeOGLViewer : public OGLViewerBase
{
    Q_OBJECT
public:
    explicit VolumeOGLViewer(QWidget *parent = nullptr);

public slots:
    void newVolumeItemForInspection(int index, QString path);
    void clickedMap(QListWidgetItem *item);
    void clickedSubMap(QListWidgetItem *item);
};
