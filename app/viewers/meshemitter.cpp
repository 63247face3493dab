#include "meshemitter.h"

MeshEmitter::MeshEmitter(const DocSRF &mesh, const float *hiddenColor, float alpha)
    : m_mesh(mesh), m_hidden(hiddenColor), m_rgba{mesh.concaveColor[0], mesh.concaveColor[1],
                                                  mesh.concaveColor[2], alpha}
{
}

void MeshEmitter::decodeColor(VertexColorCode code, const DocSRF &mesh, const float *hiddenColor,
                              float *rgb)
{
    const float *from = nullptr;
    if (code == 0)
        from = mesh.convexColor;
    else if (code > 0 && code < 1000)
        from = mesh.concaveColor;
    else if (code < 0)
        from = hiddenColor;
    if (from) {
        rgb[0] = from[0];
        rgb[1] = from[1];
        rgb[2] = from[2];
    } else if (code >= VertexColor::PackedBase) {
        rgb[0] = float(((code >> 16) & 0xff) / 255.0);
        rgb[1] = float(((code >> 8) & 0xff) / 255.0);
        rgb[2] = float((code & 0xff) / 255.0);
    }
}
