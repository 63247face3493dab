/*
 * Writes fuzz seed files under one root folder: meshes that carry a second vertex set, the store's
 * favourites, visited-folder and thumbnail files, and view-point text. Store files come from the
 * viewer's own storefiles writers run against an in-memory buffer. Damaged seeds are made by
 * cutting those bytes short. Every file goes through one helper that keeps writing after a failure
 * but records it in the returned flag.
 */
#include "viewerfuzzseeds.h"

#include "srfwriter.h"
#include "storefiles.h"
#include "vmrwriter.h" // writeFileBytes

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <functional>

namespace {

// The bytes a store writer puts on a device.
QByteArray storeBytes(const std::function<bool(QIODevice *)> &write)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The writer's own success flag is not checked; whatever it put in the buffer is used.
    write(&buffer);
    return buffer.data();
}

QImage picture(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A view-point file: its 29 values, after a label and its unused number
// when label is given.
QByteArray viewPointText(const QByteArray &label)
{
    QByteArray text = label.isEmpty() ? QByteArray() : label + " 3\n";
    return text + "187 -35 0 1.5 -2 -350 7 1 -0.8 -0.2 0.5 0.7 0.6 0.5\n"
                  "1 0.8 0.2 -0.5 0.4 0.3 0.2 9 9 1 0 30 116.67 1 1100\n";
}

// Where the mesh fuzz target splits its input into the mesh and the file of
// its second vertex set, "second.srf".
const QByteArray secondSetSeparator("\n--second vertex set--\n");

} // namespace

bool writeViewerFuzzSeeds(const QString &root)
{
    // The result of mkpath is not checked; a missing folder shows up when writeFileBytes fails on
    // the files inside it.
    for (const char *sub : {"srf", "favorites", "visited", "thumbnails", "viewpoint"})
        QDir().mkpath(root + '/' + sub);
    bool ok = true;
    auto put = [&](const QString &name, const QByteArray &bytes) {
        ok &= writeFileBytes(root + '/' + name, bytes);
    };

    SrfContent first = syntheticBrainMesh(5, 6);
    first.secondSurfaceName = "second.srf";
    SrfContent second = syntheticBrainMesh(5, 6);
    // Same counts and connectivity as first but shifted 10 units in x, so only the positions
    // differ.
    for (float &x : second.x)
        x += 10.0f;
    put("srf/v4-second-set.srf", writeSrf(first) + secondSetSeparator + writeSrf(second));
    // syntheticBrainMesh(5, 6) has 2 + 4 * 6 = 26 vertices and (6, 6) has 2 + 5 * 6 = 32, so the
    // second set's count does not match the mesh's.
    put("srf/second-set-vertex-count-differs.srf",
        writeSrf(first) + secondSetSeparator + writeSrf(syntheticBrainMesh(6, 6)));
    const QByteArray cut = writeSrf(second);
    put("srf/second-set-cut-short.srf",
        writeSrf(first) + secondSetSeparator + cut.left(cut.size() / 2));

    // The store's files, written by the viewer's own writers.
    const QStringList folders{"/data/scans", QString::fromUtf8("/home/u/Bilder \xc3\x9c")};
    put("favorites/two-favourites.lxf", storeBytes([&](QIODevice *out) {
            return storefiles::writeFavorites(out, folders, {1, 3});
        }));
    put("favorites/none.lxf",
        storeBytes([](QIODevice *out) { return storefiles::writeFavorites(out, {}, {}); }));
    // maps[1] stays empty, so the file carries three maps with an empty one between the others.
    QMap<QString, QString> maps[3];
    maps[0] = {{"/data/scans", "scans_1_2010-02-10T14-05-09.lxi"},
               {"/data/more", "more_1_2010-02-10T14-05-10.lxi"}};
    maps[2] = {{"/data/lx", "lx_3_2010-02-10T14-05-11.lxi"}};
    const QByteArray visited =
        storeBytes([&](QIODevice *out) { return storefiles::writeVisitedFolders(out, maps); });
    put("visited/three-maps.lxv", visited);
    put("visited/cut-in-first-map.lxv", visited.left(60));
    const QByteArray thumbnails = storeBytes([](QIODevice *out) {
        // The middle cover has a null image.
        return storefiles::writeThumbnails(out, {{"a.jpg", picture(4, 3, qRgba(255, 0, 0, 255)), {}},
                                                 {"b.png", QImage(), {}},
                                                 {"c.gif", picture(2, 2, qRgba(0, 0, 255, 128)), {}}});
    });
    put("thumbnails/three-covers.lxi", thumbnails);
    put("thumbnails/picture-wider-than-a-cover.lxi", storeBytes([](QIODevice *out) {
            return storefiles::writeThumbnails(out, {{"wide.jpg", picture(257, 1, 0xff00ff00), {}}});
        }));
    put("thumbnails/cut-inside-a-picture.lxi", thumbnails.left(thumbnails.size() - 40));
    // Pixels that hardly compress: the picture's data chunk is longer than the
    // read-ahead's far jump, so that locating it skips the chunk unread.
    QImage grain(128, 128, QImage::Format_ARGB32);
    // Each pixel takes the next value of a 32-bit multiply-and-add sequence with unsigned
    // wrap-around. OR-ing in the top byte keeps every pixel fully opaque.
    quint32 noise = 1;
    for (int y = 0; y < grain.height(); ++y)
        for (int x = 0; x < grain.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            grain.setPixel(x, y, noise | 0xff000000u);
        }
    const QByteArray large = storeBytes([&grain](QIODevice *out) {
        return storefiles::writeThumbnails(out,
                                           {{"grain.png", grain, {}}, {"b.png", QImage(), {}}});
    });
    put("thumbnails/large-picture.lxi", large);
    put("thumbnails/cut-in-a-large-picture.lxi", large.left(large.size() / 2));

    put("viewpoint/plain.vwp", viewPointText({}));
    put("viewpoint/labelled.vwp", viewPointText("FileVersion"));
    // Words and special float spellings sit among the numbers.
    put("viewpoint/not-a-number.vwp", "10 20 oops 1.5 nan inf -inf 1e999\n");
    return ok;
}
