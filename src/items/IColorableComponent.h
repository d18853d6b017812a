#pragma once
// interface stable
// The colour of an item: an index 0..colorLimit-1 and the sprite that shows it.
//
// Template settings (the form the level data reads too, see level/AssetRef.h):
//   { "type": "IColorableComponent", "sprites": ["item_0", "item_1", ...] }
// or one list per level:
//   { "type": "IColorableComponent", "sprites": [ { "level": 1, "sprites": [...] }, ... ] }
#include "items/ItemInterfaces.h"
#include "platform/GameObject.h"

#include <string>
#include <vector>

namespace Quillet::Scripts::Items {

struct SpritePerLevel {
  int level = 0;
  std::vector<std::string> Sprites;
};

class IColorableComponent : public platform::Component {
 public:
  // Colour index; for an item that does not match by colour, the component's own hash.
  int color = 0;
  std::vector<SpritePerLevel> Sprites;
  platform::SpriteRenderer* directSpriteRenderer = nullptr;
  // First sprite renderer in the children (the object itself included).
  platform::SpriteRenderer* spriteRenderer = nullptr;
  Item* itemComponent = nullptr;
  // Colour components of the children: nested parts follow this colour.
  std::vector<IColorableComponent*> iColorableComponents;
  // Told about every colour change (the item itself among them).
  std::vector<IColorChangable*> iColorChangables;

  IColorableComponent();

  void Configure(platform::Settings& s) override;
  void Awake() override;
  void OnEnable() override;

  // Sets the colour: ignored when c < 0 or there is no sprite for c; a multicolour item
  // keeps its colour field but still shows the sprite and tells the listeners.
  void SetColor(int c);
  // The sprites for a level (0 counts as 1); the first list when none is for that level.
  const std::vector<std::string>& GetSprites(int level) const;
  // The sprites for the level being played.
  const std::vector<std::string>& GetSprites() const;
  // A fresh colour chosen by ColorGenerator for the item's square, set here and on the
  // nested components. Only with an owning item.
  void RandomizeColor();

  // A number unique to this component that is never a colour index.
  int GetHashCode() const { return hashCode_; }

 private:
  int hashCode_;
};

}  // namespace Quillet::Scripts::Items
