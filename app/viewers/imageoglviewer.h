#pragma once

#include "planaroglviewer.h"

#include <QString>

// The picture view (page 0): the GIF, PNG or JPEG file the strip settles on
// in picture mode, turned upright by its Exif orientation and drawn as a
// textured quad over a transparent black background, with the instruction
// overlay on top. The user pans, zooms and turns it as in every planar view.
//
// A load records the picture's upright size and orientation in the strip's
// per-cover lists, shows the size in the property panel and lets the main
// window make the cover's thumbnail from the picture. A file that cannot be
// read leaves nothing on show, named in the view, and empties the size rows.
class ImageOGLViewer : public PlanarOGLViewer
{
    Q_OBJECT

public:
    explicit ImageOGLViewer(QWidget *parent = nullptr);
    ~ImageOGLViewer() override;

    QSize minimumSizeHint() const override;

    // A finished swipe also writes its horizontal direction and its angle to
    // the debug stream.
    void swipeTriggered(const SwipeStep &step) override;

    // Largest picture the reader may decode: a 100-megapixel photo at four
    // bytes a pixel, in MiB.
    static const int kReaderAllocationLimitMiB;

public slots:
    void newImageForInspection(int index, QString path);

protected:
    double pinchGain() const override;
    void panStep(const PanStep &step) override;
    void paintGL() override;
    void reportNothingOnShow() override;
};
