// Fills the sample folder that the build puts beside the program with
// content the project makes itself.
//
//   makesampledata <output folder>

#include "dicomwriter.h"
#include "gifwriter.h"
#include "smpwriter.h"
#include "srfwriter.h"
#include "vmpv6writer.h"
#include "vmpwriter.h"
#include "vmrwriter.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cstdio>

namespace {

QImage brainSlicePicture(int w, int h, const QColor &tint)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), Qt::black);
    // The gradient radius is 45% of the shorter side, so the shading stays round on both 640×480
    // and 480×640.
    QRadialGradient g(w / 2.0, h / 2.0, qMin(w, h) * 0.45);
    g.setColorAt(0, tint.lighter(150));
    g.setColorAt(0.7, tint);
    g.setColorAt(1, tint.darker(300));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(w * 0.1, h * 0.08, w * 0.8, h * 0.84));
    // The pen is at least 2 pixels wide: 640/120 gives 5, and 320/120 gives 2.
    p.setPen(QPen(tint.darker(250), qMax(2, w / 120)));
    // The nine arcs lie on a 3×3 grid, with i % 3 as the column and i / 3 as the row. Each starts
    // 40° further round and spans 200°.
    for (int i = 0; i < 9; ++i) {
        const double a = i * 40.0;
        p.drawArc(
            QRectF(w * 0.25 + (i % 3) * w * 0.12, h * 0.2 + (i / 3) * h * 0.18, w * 0.2, h * 0.16),
            int(a * 16), 200 * 16);
    }
    return img;
}

QImage landscapePicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(200, 220, 240));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 220, 120));
    // Both radii are 8% of the height, so the sun stays round in the wide picture.
    p.drawEllipse(QPointF(w * 0.8, h * 0.2), h * 0.08, h * 0.08);
    p.setBrush(QColor(50, 110, 60));
    // The polygon runs along the bottom corners, so the hills fill down to the lower edge.
    const QPointF hills[] = {{0, double(h)},        {0, h * 0.7},         {w * 0.3, h * 0.5},
                             {w * 0.6, h * 0.75},   {w * 0.85, h * 0.55}, {double(w), h * 0.65},
                             {double(w), double(h)}};
    p.drawPolygon(hills, 7);
    return img;
}

// A quality of -1 leaves the encoder's default; PNG ignores it.
bool save(const QImage &img, const QString &path, const char *format, int quality = -1)
{
    if (img.save(path, format, quality)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// A head volume with a volume-map file of each generation, a brain surface
// with its surface maps, and DICOM slices in both byte orders, with and
// without the file preamble.
bool writeSuiteAndDicomFiles(const QString &dir)
{
    // Each write is folded in with &=, so a failure does not stop the remaining files.
    bool ok = writeFileBytes(dir + "/head_synthetic.vmr", writeVmr(headVolumeOnViewAxes(256)));
    ok &= writeFileBytes(dir + "/head_synthetic_contrasts.vmp", writeVmp(headVmpOnViewAxes(256)));
    ok &= writeFileBytes(dir + "/head_synthetic_components.vmp",
                         writeVmpV6(headVmpV6OnViewAxes(256)));
    const SrfContent brain = syntheticBrainMesh(160, 240);
    ok &= writeFileBytes(dir + "/brain_synthetic.srf", writeSrf(brain));
    ok &= writeFileBytes(dir + "/brain_synthetic.smp", writeSmp(sampleSurfaceMaps(brain)));
    struct Slice
    {
        const char *name;
        bool bigEndian, explicitVR, preamble;
    };
    const Slice slices[] = {{"slice_01_le_explicit.dcm", false, true, true},
                            {"slice_02_le_implicit.dcm", false, false, true},
                            {"slice_03_be_explicit.dcm", true, true, true},
                            {"slice_04_le_bare.dcm", false, false, false},
                            {"slice_05_be_bare.dcm", true, true, false}};
    // level runs from 1 to 5 and goes both to syntheticHeadSlice and to dicomSlice, so each of the
    // five slices differs.
    int level = 0;
    for (const Slice &s : slices) {
        ++level;
        const DicomContent d = dicomSlice(256, 256, syntheticHeadSlice(256, level), s.bigEndian,
                                          s.explicitVR, s.preamble, level);
        ok &= writeFileBytes(dir + '/' + s.name, writeDicom(d));
    }
    // Only one message is printed for any failed file. The caller sees the failure through the
    // returned false.
    if (!ok) std::fprintf(stderr, "cannot write the volume, map, mesh or DICOM samples\n");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is set before QGuiApplication exists, so drawing works without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: makesampledata <output folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // The folder and its parents are made before any file is written. The result is not checked,
    // so a failure shows up as failed saves.
    QDir().mkpath(dir);
    bool ok = true;
    ok &= save(brainSlicePicture(640, 480, QColor(200, 140, 90)), dir + "/brain_slice_axial.png",
               "PNG");
    ok &= save(brainSlicePicture(480, 640, QColor(150, 150, 170)),
               dir + "/brain_slice_sagittal.jpg", "JPEG", 90);
    ok &= save(landscapePicture(800, 450), dir + "/lab_outing.jpg", "JPEG", 85);
    // writeGif returns a bool like save, so the GIF joins the same ok chain.
    ok &= writeGif(brainSlicePicture(320, 320, QColor(120, 180, 120)), dir + "/activation.gif");
    ok &= writeSuiteAndDicomFiles(dir);
    // Exits with 1 if any picture or data file failed to write.
    return ok ? 0 : 1;
}
