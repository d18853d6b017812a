#pragma once
// The game's pictures: everything the atlas holds, drawn in code. Registered with the
// process-wide atlas from a static initialiser, so Atlas::Get() has them in every program
// that links the game. See ArtStyle.h for sizes (pixels per unit) and colours.
#include "art/ArtStyle.h"
#include "platform/Atlas.h"

namespace art {

// Adds every picture of the game to `builder`.
void AddSprites(platform::AtlasBuilder& builder);

}  // namespace art
