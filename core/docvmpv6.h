#pragma once

class DocVMR;

// The newer-format volume-map set of a volume.
// Owned by its DocVMR, which deletes it.
class DocVMPv6
{
public:
    explicit DocVMPv6(DocVMR *owner) : volume(owner) {}
    ~DocVMPv6() = default;
    DocVMPv6(const DocVMPv6 &) = delete;
    DocVMPv6 &operator=(const DocVMPv6 &) = delete;

    DocVMR *volume;
};
