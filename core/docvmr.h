#pragma once

#include <QString>

class LXSTCore;

// One anatomical volume (.vmr) document, owned by the core.
class DocVMR
{
public:
    explicit DocVMR(LXSTCore *owner);
    ~DocVMR();

    // Reads the file; false leaves nothing the caller may rely on.
    bool load(const QString &fileName);

    LXSTCore *owner;
};
