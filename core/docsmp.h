#pragma once

class DocSRF;

// The surface-map set of a mesh.
// Owned by its DocSRF, which deletes it.
class DocSMP
{
public:
    explicit DocSMP(DocSRF *owner) : mesh(owner) {}
    ~DocSMP() = default;
    DocSMP(const DocSMP &) = delete;
    DocSMP &operator=(const DocSMP &) = delete;

    DocSRF *mesh;
};
