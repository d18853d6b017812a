#pragma once
// target interface stable
// Goal icons on the play screen: one TargetGUI per sub-target, with its counter, its
// tick (done) and cross (the level is being lost), and the position lookups the collect
// flights aim at.
#include "level/LevelData.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Render.h"

#include <string>
#include <vector>

namespace Quillet::Scripts::TargetScripts::TargetSystem {

// The counter of a goal icon: every frame its label shows what the level's target still
// asks for the sprite of the icon's image (empty with no target object).
class TargetUIText : public platform::Component {
 public:
  void Update() override;
};

class TargetGUI : public platform::Component {
 public:
  platform::Ref<platform::SpriteRenderer> image;
  // Editor-set icon sprites; nothing reads them during play.
  std::vector<std::string> targetSprites;
  platform::Ref<platform::TextLabel> text;
  platform::Ref<platform::GameObject> check;
  platform::Ref<platform::GameObject> uncheck;
  // Pairs the icon with a sub-target (SubTargetContainer::color).
  int color = 0;

  void OnEnable() override;
  void SetSprite(const std::string& spr);
  // The sprite the icon's image shows ("" with no image).
  std::string SpriteName() const;

  // World position (x, y) of the first active icon showing that sprite; the first icon
  // when none matches; (0, 0) with no icons.
  static platform::Vector2 GetTargetGUIPosition(const std::string& SpriteName);
  static platform::Vector2 GetTargetGUIPosition(int color);

  // One icon (image, counter, tick and cross marks) under `parent`, at local `at`.
  // `size` is the icon's edge in world units.
  static TargetGUI* Create(platform::Transform* parent, platform::Vector3 at, const std::string& sprite,
                           int color, float size = 0.9f);
};

// The icon group: one icon per sub-target of `level` that asks for something (count
// above 0), in a row centred on `parent`, `spacing` apart. Returns the icons made.
// A "Stars" level gets its icons too; they hide themselves.
std::vector<TargetGUI*> LayoutTargetIcons(platform::Transform& parent, const Level::LevelData& level,
                                          float spacing = 1.1f, float size = 0.9f);

}  // namespace Quillet::Scripts::TargetScripts::TargetSystem
