#pragma once

#include <QString>

class LXSTCore;

// One raw MRI slice (DICOM) document, owned by the core.
class DocRawData
{
public:
    explicit DocRawData(LXSTCore *owner);
    ~DocRawData();

    // Reads the file; false leaves nothing the caller may rely on.
    bool load(const QString &fileName);

    LXSTCore *owner;
};
