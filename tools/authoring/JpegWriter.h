// JPEG pictures from ARGB pixels (alpha ignored), for the JPEG items of fixtures and data roots.
#pragma once

#include <string>

#include "authoring/SpriteWriter.h"

namespace authoring {

// The picture as a baseline JPEG at that quality (1..100), full chroma; empty on failure.
std::string BuildJpeg(const SpritePicture& picture, int quality = 90);
// A picture of one colour.
SpritePicture SolidPicture(int width, int height, uint32_t argb);

}  // namespace authoring
