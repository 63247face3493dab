#pragma once

#include "planarviewstate.h"

// GL pieces of the views that show one picture as a textured quad (the
// planar views and the volume view). Each needs the current GL context.
namespace planargl {

// Compiles a display list that binds the texture and draws the picture's
// quad centred at the origin, imageWidth x imageHeight world units, facing
// the viewer at z = -5. firstRowAtTop: the texture's first row is the
// picture's top row (otherwise its bottom row, as in a mirrored upload).
unsigned int compileTexturedQuad(unsigned int texture, int imageWidth, int imageHeight,
                                 bool firstRowAtTop);

// Sets the bound texture to repeat its edge texels beyond its borders, so
// that a magnified picture's border blends with itself and never with the
// opposite edge.
void clampTextureToEdges();

// Multiplies the orthographic projection of the state's pose onto the
// current matrix (world y grows down the screen) and returns its width in
// world units through viewWidth. False, and nothing loaded, for a collapsed
// view or a picture with no height. The state's widget size must be current.
bool loadProjection(const PlanarViewState &state, bool hasTexture, double aspect,
                    double *viewWidth = nullptr);

// The side of the largest texture the GL implementation takes, from the
// current context or, without one, from a short-lived context of the
// default format; asked once. 0 when no context can be had.
int largestTextureSize();

} // namespace planargl
