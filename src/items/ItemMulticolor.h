#pragma once
// interface stable
// The item kind MULTICOLOR. Swapped with a plain item it removes every item of that
// colour; with a striped item, package or marmalade it turns the plain items of the
// partner's colour into the partner's kind and fires them; with another multicolour
// item it clears the field column by column. Hit by an explosion it removes the items
// of the exploding item's colour (a random colour when nothing exploded it).
// Template setting: "LightningTemplate" (template path of the lightning effect).
#include "items/ItemKind.h"
#include "platform/Render.h"
#include "platform/Template.h"

#include <functional>
#include <string>
#include <vector>

namespace Quillet::Scripts::Items {

// The lightning drawn from a multicolour item to an item it hits: a line renderer from
// the start point to the end point that flickers until Kill.
class Lightning : public platform::Component {
 public:
  platform::Vector2 startPoint{};
  platform::Vector2 endPoint{};
  platform::LineRenderer* line = nullptr;

  void Awake() override;
  void StartLightning();
  void Kill();

 private:
  platform::Routine Flicker();
};

class ItemMulticolor : public ItemKind {
 public:
  ItemMulticolor();
  void Configure(platform::Settings& s) override;
  void InitItem() override;
  void Destroy(Item* item1, Item* item2) override;
  void Check(Item* item1, Item* item2) override;

  std::string LightningTemplate;
  // The current combination spreads jelly.
  bool jellySpread = false;

  // Every item of the colour but this one is hit, two at a time; then this item fades.
  void DestroyColor(int color);
  // A colour drawn for a sweep that has no partner colour: 0 to colorLimit - 2.
  static int DrawnColour();
  // The plain items of item2's colour become item2's kind and go off (run on the level
  // controller's object).
  platform::Routine SetTypeByColor(platform::Ref<Item> item2);
  // The whole field, column by column from column 0; callback at the end.
  void DestroyDoubleMulticolor(int col, std::function<void()> callback);
  platform::Routine DestroyDoubleBombCor(std::function<void()> callback);
  platform::Routine IterateItems(std::vector<Item*> items, std::function<void(Item*)> iterateItem,
                                 std::function<void()> onFinished);
  void CreateLightning(platform::Vector3 pos1, platform::Vector3 pos2);

 private:
  // A combination of this item is being resolved (a second request is ignored).
  bool resolving_ = false;
  platform::TemplatePtr lightning_;
};

}  // namespace Quillet::Scripts::Items
