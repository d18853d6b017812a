#pragma once
// The game's pictures: everything the atlas holds, drawn in code. RegisterAtlasContents
// (called by the world builder's registration) hands them to the process-wide atlas, so
// Atlas::Get() has them. See ArtStyle.h for sizes (pixels per unit) and colours.
#include "art/ArtStyle.h"
#include "platform/Atlas.h"

namespace art {

// Adds every picture of the game to `builder`.
void AddSprites(platform::AtlasBuilder& builder);
// Adds the pictures of the level map.
void AddMapSprites(platform::AtlasBuilder& builder);
// Registers both with the process-wide atlas ("art" and "map").
void RegisterAtlasContents();

}  // namespace art
