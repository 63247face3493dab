#pragma once

#include "planaroglviewer.h"

#include <QString>

class DocRawData;

// The raw slice view (page 3): the DICOM slice the strip settles on in raw
// MRI mode, windowed by its own statistics onto the grey steps of the volume
// view's colour table (RawSliceWindow) and drawn as a textured quad on a
// dark grey background. The user pans, zooms and turns it as in every planar
// view; a two-finger pan moves it by the fingers' travel in widget pixels,
// without glide, and reports its steps on standard output.
//
// The document itself stays in the core; the view keeps only the windowed
// picture. A file that cannot be read, or a slice larger than the largest
// texture the GL implementation takes, leaves nothing on show, named in the
// view, and empties the header rows.
class RawMRIDataOGLViewer : public PlanarOGLViewer
{
    Q_OBJECT

public:
    explicit RawMRIDataOGLViewer(QWidget *parent = nullptr);
    ~RawMRIDataOGLViewer() override;

    // The slice on show: the core's raw document while the view shows one,
    // else null.
    const DocRawData *shownSlice() const;

public slots:
    void newRawMRIFileForInspection(int index, QString path);

protected:
    void panStep(const PanStep &step) override;
    void paintGL() override;
    void reportNothingOnShow() override;
};
