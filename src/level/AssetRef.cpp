/*
 * Holds a reference to either a sprite name or a template, and answers questions about templates
 * from their JSON data without cloning them. The helpers look up a component and read its fields,
 * treating absent or wrongly typed data as empty instead of failing. ColorableRef finds its sprite
 * lists the same way, through the template that Colorable put in it.
 */
#include "level/AssetRef.h"
#include "platform/JsonRead.h"

#include "platform/Log.h"
#include "platform/Resources.h"

#include <array>

namespace Quillet::Scripts {

using nlohmann::json;

AssetRef AssetRef::Sprite(std::string spriteName) {
  AssetRef r;
  if (spriteName.empty()) return r;
  r.kind_ = Kind::Sprite;
  r.sprite_ = std::move(spriteName);
  return r;
}

AssetRef AssetRef::Of(platform::TemplatePtr templ) {
  AssetRef r;
  // A null template gives the None kind, so name() can dereference the template whenever the kind
  // is Template.
  if (!templ) return r;
  r.kind_ = Kind::Template;
  r.templ_ = std::move(templ);
  return r;
}

std::string AssetRef::name() const {
  switch (kind_) {
    case Kind::Sprite: return sprite_;
    case Kind::Template: return templ_->name();
    case Kind::None: break;
  }
  return {};
}

namespace {

std::vector<std::string> Strings(const json& arr) {
  std::vector<std::string> out;
  if (!arr.is_array()) return out;
  // Elements that are not strings are skipped silently, so positions can shift against the JSON
  // list.
  for (const auto& e : arr)
    if (e.is_string()) out.push_back(e.get<std::string>());
  return out;
}

// Depth-first search for the first SpriteRenderer's sprite, following nested templates.
bool FindSprite(const json& node, int depth, std::string& out) {
  // Nested templates and children both add to the depth; the limit ends the search when templates
  // include each other.
  if (depth > 16 || !node.is_object()) return false;
  // A node that names a template is decided by that template alone; its own components and
  // children are not searched.
  if (node.contains("template") && node["template"].is_string()) {
    auto nested = platform::Resources::LoadTemplate(node["template"].get<std::string>());
    return nested && FindSprite(nested->data(), depth + 1, out);
  }
  // The first renderer ends the search even when it has no sprite, leaving the name empty. A
  // node's own components come before its children.
  if (node.contains("components") && node["components"].is_array())
    for (const auto& c : node["components"])
      if (c.is_object() && platform::Json::StringOr(c, "type", "") == "SpriteRenderer") {
        const auto it = c.find("sprite");
        out = (it != c.end() && it->is_string()) ? it->get<std::string>() : std::string();
        return true;
      }
  if (node.contains("children") && node["children"].is_array())
    for (const auto& ch : node["children"])
      if (FindSprite(ch, depth + 1, out)) return true;
  return false;
}

// ItemComponent tries these in order and returns the first one found.
constexpr std::array<std::string_view, 10> kItemComponents = {
    "Item", "ItemSimple", "ItemStriped", "ItemPackage", "ItemMulticolor",
    "ItemMarmalade", "itemTimeBomb", "ItemIngredient", "ItemSpiral", "ItemMonster"};

}  // namespace

std::vector<std::string> ColorableRef::GetSprites(int level) const {
  if (!owner) return {};
  const json* c = owner->FindComponent("IColorableComponent");
  if (!c || !c->contains("sprites")) return {};
  const json& s = (*c)["sprites"];
  if (!s.is_array() || s.empty()) return {};
  // Two layouts are accepted: a plain list of names, which serves every level, or a list of
  // objects with a level and its sprites.
  if (!s.front().is_object()) return Strings(s);
  // Level 0 reads as level 1. If no entry has the level, the first one serves: with entries for 1
  // and 5, asking for 3 gives the sprites of 1.
  if (level == 0) level = 1;
  for (const auto& e : s)
    if (e.is_object() && platform::Json::IntOr(e, "level", -1) == level) return Strings(e.value("sprites", json::array()));
  return Strings(s.front().value("sprites", json::array()));
}

namespace TemplateData {

std::string Sprite(const platform::Template& t) {
  std::string out;
  // The result can be ignored, since the name stays empty when nothing is found.
  FindSprite(t.data(), 0, out);
  return out;
}

bool IsLayeredBlock(const platform::Template& t) { return t.FindComponent("LayeredBlock") != nullptr; }

std::vector<std::string> LayerPaths(const platform::Template& t) {
  const json* c = t.FindComponent("LayeredBlock");
  if (!c || !c->contains("layers")) return {};
  return Strings((*c)["layers"]);
}

std::vector<platform::TemplatePtr> Layers(const platform::Template& t) {
  std::vector<platform::TemplatePtr> out;
  for (const auto& path : LayerPaths(t)) {
    // A missing layer is logged and left out, so the result may be shorter than LayerPaths and its
    // indexes need not match.
    if (auto layer = platform::Resources::LoadTemplate(path)) out.push_back(std::move(layer));
    else platform::Log::Error("{}: layer '{}' of the layered block is missing", t.path(), path);
  }
  return out;
}

ColorableRef Colorable(const platform::TemplatePtr& t) {
  if (t && t->FindComponent("IColorableComponent")) return ColorableRef{t};
  return {};
}

bool IsSquare(const platform::Template& t) { return t.HasComponentInTree("Square"); }

std::string ItemComponent(const platform::Template& t) {
  for (auto kind : kItemComponents)
    if (t.FindComponent(kind)) return std::string(kind);
  // A template with none of the listed components still counts as an item by its tag; otherwise
  // the answer is empty.
  return t.tag() == "Item" ? "Item" : "";
}

}  // namespace TemplateData

}  // namespace Quillet::Scripts
