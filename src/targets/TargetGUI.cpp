/*
 * Builds the row of goal icons, keeps their counters and marks current, and tells collect flights
 * where to land. LayoutTargetIcons calls Create for each entry, and activating the finished icon
 * runs OnEnable, which starts the Marks routine. After that the label's text links the two halves:
 * TargetUIText writes the target's count into it, and Marks reads it back to choose between tick,
 * cross and number. The target is looked up through the level controller on each update, so an
 * icon keeps no pointer to it.
 */
#include "targets/TargetGUI.h"

#include "turn/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/Template.h"
#include "level/Target.h"

namespace Quillet::Scripts::TargetScripts::TargetSystem {

namespace {

using Core::LevelManager;

Target* PlayedTarget() {
  LevelManager* lm = LevelManager::THIS.get();
  return lm && lm->levelData ? lm->levelData->targetObject.get() : nullptr;
}

TargetGUI* IconOf(const platform::Component& c) { return c.GetComponentInParent<TargetGUI>(); }

platform::Routine Marks(platform::Ref<TargetGUI> icon) {
  for (;;) {
    co_await platform::Seconds{0.2f};
    // Resolved again after each wait, because the icon may be destroyed while the routine sleeps;
    // the routine then ends.
    TargetGUI* self = icon.get();
    if (!self) co_return;
    platform::TextLabel* label = self->text.get();
    const LevelManager* lm = LevelManager::THIS.get();
    const GameState state = lm ? lm->GameStatus : GameState::Map;
    // Block targets count what stands on the fields: before they are built (the level
    // start over the map) a 0 means "not counted yet", not "done".
    const bool counted = lm && !lm->fieldBoards.empty();
    const bool zero = label && label->text == "0";
    const bool done = counted && zero;
    const bool losing = state == GameState::PreFailed || state == GameState::GameOver;
    // At most one of tick, cross and number shows. A counted 0 gives the tick even while the level
    // is being lost; otherwise losing gives the cross; otherwise the number shows, unless it is a
    // 0 that was not counted yet.
    if (self->check) self->check->SetActive(done);
    if (self->uncheck) self->uncheck->SetActive(!done && losing);
    if (label) label->SetEnabled(!done && !losing && (counted || !zero));
  }
}

template <class Match>
platform::Vector2 PositionOf(Match&& match) {
  std::vector<TargetGUI*> icons = platform::Engine::Current().scene().FindObjectsOfType<TargetGUI>(true);
  for (TargetGUI* icon : icons)
    if (icon->gameObject().activeSelf() && match(*icon)) {
      platform::Vector3 p = icon->transform().position();
      return {p.x, p.y};
    }
  if (icons.empty()) return {0, 0};
  // The fallback does not check whether the icon is active, so a flight has an end point even when
  // no active icon matches.
  platform::Vector3 p = icons.front()->transform().position();
  return {p.x, p.y};
}

}  // namespace

void TargetUIText::Update() {
  auto* label = GetComponent<platform::TextLabel>();
  if (!label) return;
  Target* target = PlayedTarget();
  if (!target) {
    label->text.clear();
    return;
  }
  // The counter sits on a child object of the icon, so the icon is looked up through the parents.
  const TargetGUI* icon = IconOf(*this);
  label->text = std::to_string(target->GetCount(icon ? icon->SpriteName() : std::string()));
}

void TargetGUI::OnEnable() {
  const LevelManager* lm = LevelManager::THIS.get();
  if (lm && lm->levelData && lm->levelData->target.name == "Stars") {
    gameObject().SetActive(false);
    // Leaving here keeps the routine from being started on an icon that was just switched off.
    return;
  }
  if (check) check->SetActive(false);
  if (uncheck) uncheck->SetActive(false);
  StartRoutine(Marks(platform::Ref<TargetGUI>(this)), "TargetGUI.Marks");
}

void TargetGUI::SetSprite(const std::string& spr) {
  if (auto* img = image.get()) img->sprite = spr;
}

std::string TargetGUI::SpriteName() const { return image ? image->sprite : std::string(); }

platform::Vector2 TargetGUI::GetTargetGUIPosition(const std::string& SpriteName) {
  return PositionOf([&](const TargetGUI& icon) { return icon.SpriteName() == SpriteName; });
}

platform::Vector2 TargetGUI::GetTargetGUIPosition(int color) {
  return PositionOf([&](const TargetGUI& icon) { return icon.color == color; });
}

TargetGUI* TargetGUI::Create(platform::Transform* parent, platform::Vector3 at, const std::string& sprite, int color,
                             float size) {
  platform::Scene& scene = platform::Engine::Current().scene();
  platform::GameObject* root = scene.CreateObject("TargetGUI", parent);
  root->SetActive(false);  // the marks start once the icon is wired
  root->transform().SetLocalPosition(at);

  platform::GameObject* imageObject = scene.CreateObject("Image", &root->transform());
  auto* img = imageObject->AddComponent<platform::SpriteRenderer>();
  img->sprite = sprite;
  img->size = {size, size};
  img->sortingLayerName = "UI";
  img->sortingOrder = 5;

  platform::GameObject* textObject = scene.CreateObject("Counter", &root->transform());
  // The count stands under the picture, clear of it, and shrinks to stay as wide as
  // its place beside the next icon.
  textObject->transform().SetLocalPosition({0, -size * 0.8f, 0});
  auto* label = textObject->AddComponent<platform::TextLabel>();
  // At size 0.9 the font size is 43 (43.2 cut to an integer) and the box is 1.35 wide, half as
  // wide again as the picture.
  label->fontSize = int(size * 48);
  label->box = {size * 1.5f, size * 0.62f};
  label->outlineColor = {0.1f, 0.05f, 0.2f, 1};
  label->outlineWidth = 2;
  label->sortingOrder = 7;
  textObject->AddComponent<TargetUIText>();

  // Both marks share one spot at the picture's lower right and are drawn over it (order 8 against
  // 5). They start inactive, leaving it to the Marks routine to turn one on.
  auto mark = [&](const char* name, const char* picture) {
    platform::GameObject* go = scene.CreateObject(name, &root->transform());
    go->transform().SetLocalPosition({size * 0.32f, -size * 0.3f, 0});
    auto* r = go->AddComponent<platform::SpriteRenderer>();
    r->sprite = picture;
    r->size = {size * 0.55f, size * 0.55f};
    r->sortingLayerName = "UI";
    r->sortingOrder = 8;
    go->SetActive(false);
    return go;
  };

  auto* icon = root->AddComponent<TargetGUI>();
  icon->image = img;
  icon->text = label;
  icon->check = mark("Check", "tick");
  icon->uncheck = mark("Uncheck", "cross");
  icon->color = color;
  // OnEnable uses `check` and `uncheck`, so they must be set before this. On a "Stars" level it
  // switches the object off again, and the icon returned is inactive.
  root->SetActive(true);
  return icon;
}

std::vector<TargetGUI*> LayoutTargetIcons(platform::Transform& parent, const Level::LevelData& level, float spacing,
                                          float size) {
  struct Entry {
    std::string sprite;
    int color;
  };
  std::vector<Entry> entries;
  for (const auto& sub : level.subTargetsContainers)
    if (sub && sub->count > 0) entries.push_back({sub->IconSprite(), sub->color});
  // A target that counts live (blocks, score) shows one icon named like the target.
  if (entries.empty()) entries.push_back({level.target.name, 0});
  std::vector<TargetGUI*> icons;
  // The fallback entry above guarantees at least one element, so size() - 1 cannot wrap. Three
  // icons spaced 1.1 start at -1.1 and stand at -1.1, 0 and 1.1; a single icon stands at 0.
  const float first = -spacing * float(entries.size() - 1) / 2;
  for (size_t i = 0; i < entries.size(); ++i)
    icons.push_back(
        TargetGUI::Create(&parent, {first + spacing * float(i), 0, 0}, entries[i].sprite, entries[i].color, size));
  return icons;
}

}  // namespace Quillet::Scripts::TargetScripts::TargetSystem
