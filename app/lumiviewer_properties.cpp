// Property panel: the rows that follow the strip's current cover and the
// headers of the documents on show. The header rows ask the views for their
// documents, never the core: a view that shows nothing has its rows empty.

#include "lumiviewer.h"

#include "docrawdata.h"
#include "docsrf.h"
#include "docvmr.h"
#include "lxpropertybrowser.h"
#include "pathhelpers.h"
#include "propertytexts.h"
#include "repaintcoalescer.h"
#include "viewers/meshoglviewer.h"
#include "viewers/rawmridataoglviewer.h"
#include "viewers/volumeoglviewer.h"

#include <QFileInfo>
#include <QListWidget>
#include <QTreeView>

namespace {

void setText(LxProperty *row, const QString &text)
{
    if (row) row->setValue(text);
}

// Name, folder and size of the file at path; all three empty for index -1
// (no current cover).
void setFileRows(LxProperty *name, LxProperty *folder, LxProperty *size, int index,
                 const QString &path)
{
    if (index == -1) {
        setText(name, QString());
        setText(folder, QString());
        setText(size, QString());
        return;
    }
    setText(name, fileNameOfPath(path));
    setText(folder, folderOfPath(path));
    // 0 for a file that is gone.
    setText(size, fileSizeText(QFileInfo(path).size()));
}

} // namespace

void LumiViewer::updateImageFileProperties(int index, QString path, int width, int height,
                                           int flags)
{
    Q_UNUSED(flags);
    setFileRows(imageNameProperty, imageFolderProperty, imageSizeProperty, index, path);
    if (index == -1) {
        setText(imageWidthProperty, QString());
        setText(imageHeightProperty, QString());
        return;
    }
    updateImageDimsProperties(width, height);
}

void LumiViewer::updateImageDimsProperties(int width, int height)
{
    // -1: not known until the picture is loaded.
    setText(imageWidthProperty, width == -1 ? QString() : QString::number(width));
    setText(imageHeightProperty, height == -1 ? QString() : QString::number(height));
}

void LumiViewer::updateLXFileProperties(int index, QString path)
{
    setFileRows(lxNameProperty, lxFolderProperty, lxSizeProperty, index, path);
}

void LumiViewer::updateRawMRIFileProperties(int index, QString path)
{
    setFileRows(dicomNameProperty, dicomFolderProperty, dicomSizeProperty, index, path);
}

void LumiViewer::updateCrossCoords()
{
    // Runs on every cross move: three texts, nothing more. The rows hold
    // them at once; the tree shows them at most once an interval while the
    // cross keeps moving, and the last ones always.
    const VolumeOGLViewer *v = volumeViewer;
    if (!v) return;
    const CrossCoordinateTexts rows =
        v->hasDocument() ? crossCoordinateTexts(v->crossX, v->crossY, v->crossZ, v->offsetX,
                                                v->offsetY, v->offsetZ, v->voxelSizeX,
                                                v->voxelSizeY, v->voxelSizeZ, v->referenceSpace)
                         : CrossCoordinateTexts();
    const LxProperty *const shown[3] = {vmrXProperty, vmrYProperty, vmrZProperty};
    const QString *const texts[3] = {&rows.x, &rows.y, &rows.z};
    bool changed = false;
    for (int i = 0; i < 3; ++i)
        changed |= shown[i] && shown[i]->value() != QVariant(*texts[i]);
    if (changed && crossRowsRepaint) crossRowsRepaint->beforeChange();
    setText(vmrXProperty, rows.x);
    setText(vmrYProperty, rows.y);
    setText(vmrZProperty, rows.z);
}

void LumiViewer::updateHeaderOfLoadedVMR()
{
    if (const DocVMR *volume = volumeViewer ? volumeViewer->currentVolume() : nullptr) {
        setText(
            vmrDimsProperty,
            QStringLiteral("%1 / %2 / %3").arg(volume->dimZ).arg(volume->dimX).arg(volume->dimY));
        // The labels follow the test that chooses the values
        // (updateCrossCoords), so that "TAL" never stands over voxel
        // indices: a version-4 file keeps its Talairach flag and its
        // reference space apart.
        const QStringList labels = crossCoordinateLabels(volume->referenceSpace);
        vmrXProperty->setPropertyName(labels.at(0));
        vmrYProperty->setPropertyName(labels.at(1));
        vmrZProperty->setPropertyName(labels.at(2));
    } else {
        const QStringList labels = crossCoordinateLabels(0);
        LxProperty *const rows[3] = {vmrXProperty, vmrYProperty, vmrZProperty};
        for (int i = 0; i < 3; ++i) {
            rows[i]->setPropertyName(labels.at(i));
            setText(rows[i], QString());
        }
        setText(vmrDimsProperty, QString());
    }
    lxPropertyBrowser->setExpanded(vmrGroupItem, true);
    lxPropertyBrowser->setExpanded(srfGroupItem, false);
}

void LumiViewer::updateHeaderOfLoadedSRF()
{
    LxProperty *const rows[6] = {srfTypeProperty,          srfVerticesProperty,
                                 srfMeanNeighborsProperty, srfTrianglesProperty,
                                 srfEdgesProperty,         srfMeanEdgeLengthProperty};
    if (const DocSRF *mesh = meshViewer ? meshViewer->currentMesh() : nullptr) {
        int edges = 0;
        float minLength = 0.0f;
        float maxLength = 0.0f;
        const float meanLength = mesh->edgeStatistics(edges, minLength, maxLength);
        // A mean over no vertices or no edges is no number: its row stays
        // empty.
        const QString texts[6] = {
            meshTypeText(mesh->meshType, mesh->triangleCount),
            QString::number(mesh->vertexCount),
            statisticText(mesh->meanNumberOfNeighbors(), mesh->vertexCount),
            QString::number(mesh->triangleCount),
            QString::number(edges),
            statisticText(meanLength, edges),
        };
        for (int i = 0; i < 6; ++i)
            setText(rows[i], texts[i]);
    } else {
        for (LxProperty *row : rows)
            setText(row, QString());
    }
    lxPropertyBrowser->setExpanded(vmrGroupItem, false);
    lxPropertyBrowser->setExpanded(srfGroupItem, true);
}

void LumiViewer::updateHeaderOfLoadedDICOM()
{
    const QStringList texts = dicomHeaderTexts(rawMRIViewer ? rawMRIViewer->shownSlice() : nullptr);
    for (int i = 0; i < dicomHeaderProperties.size() && i < texts.size(); ++i)
        setText(dicomHeaderProperties.at(i), texts.at(i));
}

void LumiViewer::setPropertyFontSize(float pointSize)
{
    // The whole style sheet: the sub-map list's own background goes too.
    const QString styleSheet = fontSizeStyleSheet(pointSize);
    for (QWidget *list :
         {static_cast<QWidget *>(favoritesList), static_cast<QWidget *>(directoryTree),
          static_cast<QWidget *>(mapsList), static_cast<QWidget *>(subMapsList)})
        if (list) list->setStyleSheet(styleSheet);
}
