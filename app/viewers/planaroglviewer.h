#pragma once

#include "oglviewerbase.h"
#include "planarviewstate.h"
#include "viewclock.h"

#include <QImage>

class QTimeLine;

// What the two planar views (picture and raw slice) share: one picture drawn
// as a textured quad that the user pans, zooms and turns by mouse, wheel,
// keys, pinch and pan gestures, with the inertia (1000 ms) and zoom (250 ms)
// animations; and the picture's texture, projection and GL set-up.
//
// The picture is kept on the CPU (image); setPicture() marks it for upload
// and the next paint builds the texture and the display list, since a view on
// a hidden page has no GL context yet. The projection is set again at every
// paint.
//
// A planar view gives its pinch gain and its pan-gesture step, loads its
// pictures through setPicture() and paints with paintPlanarScene().
class PlanarOGLViewer : public OGLViewerBase, public PlanarViewState
{
    Q_OBJECT

public:
    explicit PlanarOGLViewer(QWidget *parent = nullptr);
    ~PlanarOGLViewer() override;

    // Pinch: zoom in every interaction mode, turn in modes 2 and 3, pan in
    // modes 1 and 3.
    void pinchTriggered(const PinchStep &step) override;
    // Two-finger pan: ignored within 300 ms of a pinch step, else the view's
    // pan step; repaints on every panRepaintInterval-th update.
    void panTriggered(const PanStep &step) override;

    // Shows a new picture (pan, zoom and rotation are left to the caller).
    void setPicture(const QImage &picture);
    // Before a new picture: pan, zoom and rotation back to the start, and the
    // glide and the zoom animation of the previous picture stopped with their
    // velocity.
    void resetViewForNewPicture();

    // Uploads image as the texture and compiles the quad's display list;
    // returns the list, or 0 (no list) without a strip or for a picture with
    // no pixels. Needs the current GL context.
    unsigned int makeImageTexture();
    // Loads the orthographic projection for a widget aspect onto the current
    // matrix; false (nothing loaded) for a collapsed view or a picture with no
    // height. Needs the current GL context.
    bool setProjection(double aspect);

    ViewClock dragClock;
    ViewClock gestureClock;
    QTimeLine *translationTimeLine = nullptr;
    QTimeLine *zoomTimeLine = nullptr;
    int panUpdateCount = 0;
    int panRepaintInterval = 3;

    QImage image;
    QImage glImage;
    unsigned int textureId = 0;
    bool hasTexture = false;
    unsigned int displayList = 0;
    double viewWidth = 0.0;

public slots:
    void animateTranslation(int frame);
    void animateZoom(int frame);
    // Zooms back to rest in 250 ms unless at rest already.
    void resetView() override;

protected:
    // Widget pixels to world units gain of the pinch zoom; 1 by default.
    virtual double pinchGain() const;
    // The view's own pan-gesture step; the base does nothing.
    virtual void panStep(const PanStep &step);

    // An upward swipe zooms back to rest.
    void verticalSwipe(QSwipeGesture::SwipeDirection direction) override;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    void initializeGL() override;
    void resizeGL(int width, int height) override;

    // Builds the texture when the picture changed since the last paint (and
    // releases it when the picture went).
    void uploadPictureIfNeeded();
    // Clears to clearColor and draws the picture with the current pose;
    // call it inside a NativeGLFrame, which gives the GL state back.
    void paintPlanarScene(const QColor &clearColor);

    // The picture goes; the next paint releases its texture.
    void dropDocument() override;

    void startTimeLine(QTimeLine *timeLine);
    // The arithmetic works on the widget's current size (a hidden widget
    // gets its resize events only when shown).
    void syncWidgetSize();
    void releaseTexture();

    bool pictureDirty = false;
};
