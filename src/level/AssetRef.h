#pragma once
// References from records to other stored objects, and what the level data reads from
// templates without depending on the component classes that will use the same data.
//
// A sub-target's icon (`extraObject`) is either nothing, a sprite of the code-drawn atlas
// (by name) or a template. The template conventions read here:
//  - a template's own sprite: the "sprite" setting of the first "SpriteRenderer"
//    component found in the template tree (the template itself, then its children
//    depth-first, nested { "template": PATH } children included);
//  - a layered block: a component { "type": "LayeredBlock", "layers": [PATH, ...] } on
//    the template itself, layers bottom first;
//  - a coloured item: a component { "type": "IColorableComponent", "sprites": [...] } on
//    the template itself, one sprite per item colour; "sprites" may instead list
//    { "level": N, "sprites": [...] } entries, one set per level;
//  - a square (a cell layer that counts as a block): a "Square" component on the
//    template or on one of its children.
#include "platform/Template.h"

#include <string>
#include <string_view>
#include <vector>

namespace Quillet::Scripts {

class AssetRef {
 public:
  enum class Kind { None, Sprite, Template };

  AssetRef() = default;
  static AssetRef Sprite(std::string spriteName);
  static AssetRef Of(platform::TemplatePtr templ);

  Kind kind() const { return kind_; }
  bool empty() const { return kind_ == Kind::None; }
  bool IsSprite() const { return kind_ == Kind::Sprite; }
  bool IsTemplate() const { return kind_ == Kind::Template; }
  explicit operator bool() const { return !empty(); }

  // The sprite's name ("" unless this is a sprite).
  const std::string& spriteName() const { return sprite_; }
  // The template (null unless this is a template).
  const platform::TemplatePtr& templ() const { return templ_; }
  // The object's name: the sprite's name, or the template's `name`. Icons and
  // sub-targets are paired by it.
  std::string name() const;

  bool operator==(const AssetRef& o) const {
    return kind_ == o.kind_ && sprite_ == o.sprite_ && templ_ == o.templ_;
  }

 private:
  Kind kind_ = Kind::None;
  std::string sprite_;
  platform::TemplatePtr templ_;
};

// The colour component of an item template, read from the template's JSON.
struct ColorableRef {
  platform::TemplatePtr owner;  // the template carrying the IColorableComponent
  explicit operator bool() const { return owner != nullptr; }
  // One sprite per colour. Level 0 counts as 1; a per-level list gives the entry of that
  // level, else its first entry.
  std::vector<std::string> GetSprites(int level) const;
};

namespace TemplateData {
// The template's own sprite ("" when it has none).
std::string Sprite(const platform::Template& t);
// Whether the template carries a LayeredBlock component, and its layer paths (empty
// when it is not a layered block).
bool IsLayeredBlock(const platform::Template& t);
std::vector<std::string> LayerPaths(const platform::Template& t);
// The layer templates, loaded; a missing layer is logged and skipped.
std::vector<platform::TemplatePtr> Layers(const platform::Template& t);
// The colour component, when the template carries one on itself.
ColorableRef Colorable(const platform::TemplatePtr& t);
// Whether the template counts as a square (a "Square" component on it or a child).
bool IsSquare(const platform::Template& t);
// The item component's type name, when the template is an item ("" otherwise): one of
// its own components named like an item kind (Item, ItemSimple, ...); failing that, a
// template tagged "Item" counts as an item without a known kind ("Item").
std::string ItemComponent(const platform::Template& t);
}  // namespace TemplateData

}  // namespace Quillet::Scripts
