// Keyed rectangle blit between 16- or 32-bit images of one format.
#pragma once

#include "image/Color.h"
#include "image/Image.h"
#include "render3d/IntRect.h"

namespace Vorngen {

// Copies the source rectangle onto the destination rectangle from their top-left corners,
// columns and rows being the smaller of the two sizes, skipping source pixels equal to the key
// (packed into the source format). Pixels outside either image are never touched, whatever the
// corners. Returns false, drawing nothing, for formats that differ or are not 16/32-bit rgb.
bool BlitImageRect(CImage& destination, const CIntRect& destinationRect, CImage& source,
                   const CIntRect& sourceRect, const CColor& key);

}  // namespace Vorngen
