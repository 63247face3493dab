#pragma once

#include "oglviewerbase.h"

#include <QString>

class QListWidgetItem;

class MeshOGLViewer : public OGLViewerBase
{
    Q_OBJECT
public:
    explicit MeshOGLViewer(QWidget *parent = nullptr);

public slots:
    void newMeshItemForInspection(int index, QString path);
    void clickedMap(QListWidgetItem *item);
    void clickedSubMap(QListWidgetItem *item);
};
