#pragma once

class DocVMR;

// The older-format volume-map set of a volume, also the set the volume view draws.
// Owned by its DocVMR, which deletes it.
class DocVMP
{
public:
    explicit DocVMP(DocVMR *owner) : volume(owner) {}
    ~DocVMP() = default;
    DocVMP(const DocVMP &) = delete;
    DocVMP &operator=(const DocVMP &) = delete;

    DocVMR *volume;
};
