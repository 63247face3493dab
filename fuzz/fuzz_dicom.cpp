// Feeds arbitrary bytes to the DICOM reader; a loaded slice must hold
// rows x columns pixels.
#include "docrawdata.h"
#include "lxstcore.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static LXSTCore *core = new LXSTCore;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    DocRawData doc(core);
    if (doc.readBytes(bytes) && doc.rows > 0 && doc.columns > 0) {
        const qint64 n = qint64(doc.rows) * doc.columns;
        volatile int last = doc.pixels[n - 1];
        (void)last;
        (void)std::strlen(doc.patientName);
    }
    return 0;
}
