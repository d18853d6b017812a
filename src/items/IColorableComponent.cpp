/*
 * Holds an item's colour number and turns it into a sprite. Configure reads the sprite lists,
 * Awake caches the item, renderer, nested colour components and listeners, and SetColor then uses
 * those caches. RandomizeColor draws a colour that suits the item's square and passes it through
 * SetColor here and on the nested components.
 */
#include "items/IColorableComponent.h"

#include "items/ColorGenerator.h"
#include "items/HashCodes.h"
#include "items/Item.h"
#include "turn/LevelManager.h"
#include "platform/Render.h"
#include "platform/Template.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Quillet::Scripts::Items {

IColorableComponent::IColorableComponent() : hashCode_(detail::NextObjectHash()) {}

void IColorableComponent::Configure(platform::Settings& s) {
  if (!s.Has("sprites")) return;
  const auto& j = s.raw()["sprites"];
  if (!j.is_array()) {
    s.Fail("sprites", "expected a list of sprite names, or of {\"level\": N, \"sprites\": [...]}");
    return;
  }
  Sprites.clear();
  auto names = [&](const nlohmann::json& arr, std::vector<std::string>& out) {
    if (!arr.is_array()) return false;
    for (const auto& e : arr) {
      if (!e.is_string()) return false;
      out.push_back(e.get<std::string>());
    }
    return true;
  };
  // The first element decides the form: a string, or an empty list, means one list of names;
  // anything else means entries per level.
  if (j.empty() || j.front().is_string()) {
    SpritePerLevel all;
    if (!names(j, all.Sprites)) s.Fail("sprites", "expected a list of sprite names");
    Sprites.push_back(std::move(all));
    return;
  }
  for (const auto& e : j) {
    SpritePerLevel per;
    if (!e.is_object() || !e.contains("level") || !e["level"].is_number_integer() ||
        !names(e.value("sprites", nlohmann::json::array()), per.Sprites)) {
      s.Fail("sprites", "expected entries {\"level\": N, \"sprites\": [names]}");
      return;
    }
    per.level = e["level"].get<int>();
    Sprites.push_back(std::move(per));
  }
}

void IColorableComponent::Awake() {
  itemComponent = GetComponent<Item>();
  spriteRenderer = GetComponentInChildren<platform::SpriteRenderer>(true);
  // The component leaves itself out, since RandomizeColor sets its own colour before walking this
  // list.
  iColorableComponents.clear();
  for (auto* c : gameObject().GetComponentsInChildren<IColorableComponent>(true))
    if (c != this) iColorableComponents.push_back(c);
  iColorChangables = gameObject().GetComponentsInChildren<IColorChangable>(true);
}

void IColorableComponent::OnEnable() {
  // Hashes start above 1048576 while colour indices stay below 32, so the two cannot coincide.
  if (itemComponent && !itemComponent->Combinable) color = hashCode_;
}

const std::vector<std::string>& IColorableComponent::GetSprites(int level) const {
  static const std::vector<std::string> none;
  if (Sprites.empty()) return none;
  // Level 0 counts as 1. A level with no entry of its own gets the first one listed: with entries
  // for 1 and 20, level 7 uses that of level 1 if it comes first.
  if (level == 0) level = 1;
  for (const auto& e : Sprites)
    if (e.level == level) return e.Sprites;
  return Sprites.front().Sprites;
}

const std::vector<std::string>& IColorableComponent::GetSprites() const {
  auto lm = Core::LevelManager::THIS.get();
  int level = lm ? (lm->levelData ? lm->levelData->levelNum : lm->currentLevel) : 1;
  return GetSprites(level);
}

void IColorableComponent::SetColor(int c) {
  if (c < 0) return;
  const auto& sprites = GetSprites();
  // A colour without a sprite changes nothing: with six sprites, 5 is the last accepted.
  if (size_t(c) >= sprites.size()) return;
  // A MULTICOLOR item keeps its colour number, yet its sprite still changes and the listeners are
  // still told.
  if (!itemComponent || itemComponent->currentType != ItemsTypes::MULTICOLOR) color = c;
  if (!directSpriteRenderer) directSpriteRenderer = spriteRenderer;
  if (directSpriteRenderer) directSpriteRenderer->sprite = sprites[size_t(c)];
  for (IColorChangable* l : iColorChangables) l->OnColorChanged(c);
}

void IColorableComponent::RandomizeColor() {
  if (!itemComponent) return;
  // Stored directly, so the draw stays even where SetColor would not store it.
  color = ColorGenerator::GenColor(itemComponent->square);
  const int c = color;
  SetColor(c);
  for (IColorableComponent* nested : iColorableComponents) nested->SetColor(c);
}

}  // namespace Quillet::Scripts::Items
