#pragma once

#include <QString>

class LXSTCore;

// One triangle mesh (.srf) document, owned by the core.
class DocSRF
{
public:
    explicit DocSRF(LXSTCore *owner);
    ~DocSRF();

    // Reads the file; false leaves nothing the caller may rely on.
    bool load(const QString &fileName);

    LXSTCore *owner;
};
