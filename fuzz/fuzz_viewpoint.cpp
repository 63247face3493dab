// Feeds arbitrary text to the view-point reader: whatever the file holds,
// every value it gives is a finite number.
#include "viewers/viewpoint.h"

#include <QBuffer>

#include <cmath>
#include <cstdint>
#include <cstdlib>

// Called once per input by the fuzzing engine; it always returns 0 and reports a failure by
// aborting.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // fromRawData wraps the input without copying, so the buffer reads the engine's bytes and must
    // not outlive this call.
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const ViewPoint vp = readViewPoint(&buffer);
    // Rotations, translations, distance, projection values, clip planes and both lights' positions
    // and diffuse colours, gathered so that one loop tests them all.
    const double values[] = {
        vp.rotationX,         vp.rotationY,         vp.rotationZ,         vp.translationX,
        vp.translationY,      vp.distance,          vp.fieldOfView,       vp.orthoHalfWidth,
        vp.nearPlane,         vp.farPlane,          vp.light0Position[0], vp.light0Position[1],
        vp.light0Position[2], vp.light0Diffuse[0],  vp.light0Diffuse[1],  vp.light0Diffuse[2],
        vp.light1Position[0], vp.light1Position[1], vp.light1Position[2], vp.light1Diffuse[0],
        vp.light1Diffuse[1],  vp.light1Diffuse[2]};
    for (double v : values) {
        // An infinity or NaN in any field aborts, which the fuzzer records as a crash for this
        // input.
        if (!std::isfinite(v)) std::abort();
    }
    return 0;
}
