/*
 * Turns keys and controller actions into focus moves, button clicks and map steps. Each OnInput
 * first finds who owns the keys (a pop-up, a bar or neither), then lets FocusIn and Move work on
 * that owner's buttons or passes the keys to MapKeys, and last places or hides the one ring.
 * keyMode_ says whether the ring may show, onBar_ whether a bar holds the keys, and mapLevel_
 * keeps the ringed level between frames. The field's controller learns the owner through
 * KeysTaken.
 */
#include "menus/Navigation.h"

#include "map/LevelsMap.h"
#include "map/MapCamera.h"
#include "menus/MenuReference.h"
#include "menus/Screens.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "turn/LevelManager.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace Quillet::Scripts::Menus {

using Core::LevelManager;
using platform::GameObject;
using platform::Input;
using platform::NavAction;
using platform::Vector2;

namespace {

// Above every pop-up's own pictures (the loading screen sits at 80).
constexpr int kMarkOrder = 95;
constexpr platform::Color kMarkTint{1.f, 0.95f, 0.55f, 1.f};
// How far one key scrolls the map past the last open level (world units).
constexpr float kMapScrollStep = 2.5f;

Vector2 Centre(const Ui::Button& b) {
  const platform::Rect r = b.WorldRect();
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// The button a pop-up's keys start on, when it has one.
constexpr std::string_view kMainButtons[] = {"Play", "Resume", "Next", "Continue", "Yes", "Ok", "Spin", "Retry", "OK"};

}  // namespace

KeyNavigation::KeyNavigation() {
  // The pointer's module first: a press this frame hides the marks before keys act.
  Ui::UiPointer::Instance();
}

KeyNavigation& KeyNavigation::Instance() { return platform::Engine::Current().Get<KeyNavigation>(); }

// Looks the module up without asking for one to exist, so a run with no engine or no module simply
// gets false.
bool KeysTaken() {
  platform::Engine* e = platform::Engine::CurrentOrNull();
  KeyNavigation* k = e ? e->Find<KeyNavigation>() : nullptr;
  return k && k->keysTaken();
}

// A pop-up with a backdrop at 300 and buttons at 302 counts as 302 and beats one whose highest
// area is 80. On a tie the first one visited stays on top.
GameObject* KeyNavigation::TopPopup() {
  GameObject* top = nullptr;
  int best = 0;
  ScreenSet::ForEachPopup([&](GameObject* root, std::string_view) {
    if (!root || !root->activeInHierarchy()) return;
    // A pop-up's height is its highest blocking area (its backdrop or panel).
    int order = 0;
    bool any = false;
    // The first area replaces the starting 0 instead of being compared with it, so a pop-up with
    // only negative orders keeps its true height.
    for (Ui::HitArea* a : root->GetComponentsInChildren<Ui::HitArea>(false))
      if (a->isActiveAndEnabled()) order = any ? std::max(order, a->order) : a->order, any = true;
    for (Ui::Button* b : root->GetComponentsInChildren<Ui::Button>(false))
      if (b->isActiveAndEnabled()) order = any ? std::max(order, b->order) : b->order, any = true;
    if (!top || order > best) top = root, best = order;
  });
  return top;
}

std::vector<Ui::Button*> KeyNavigation::Buttons(GameObject* scope) {
  std::vector<Ui::Button*> out;
  if (!scope || !scope->activeInHierarchy()) return out;
  // Buttons that are disabled or not interactable are left out, so the focus can't land on one.
  for (Ui::Button* b : scope->GetComponentsInChildren<Ui::Button>(false))
    if (b->isActiveAndEnabled() && b->interactable) out.push_back(b);
  // Reading order: rows from the top (a row is a fifth of a unit high), then left to right.
  std::stable_sort(out.begin(), out.end(), [](Ui::Button* a, Ui::Button* b) {
    const Vector2 p = Centre(*a), q = Centre(*b);
    // Two centres at heights 1.0 and 0.9 count as one row and are ordered by x; at 1.0 and 0.7 the
    // higher one comes first.
    if (std::fabs(p.y - q.y) > 0.2f) return p.y > q.y;
    return p.x < q.x;
  });
  return out;
}

bool KeyNavigation::markShown() const {
  const GameObject* m = mark_.get();
  return m && m->activeInHierarchy();
}

// States other than the map, play and the tutorial have no bar. A hidden bar counts as none too,
// which makes OnInput drop onBar_.
GameObject* KeyNavigation::Bar() const {
  ScreenSet* s = ScreenSet::THIS.get();
  if (!s) return nullptr;
  const GameState state = LevelManager::GetGameStatus();
  const bool play = state == GameState::Playing || state == GameState::Tutorial;
  GameObject* bar = state == GameState::Map ? s->mapBar.get() : play ? s->hud.get() : nullptr;
  return bar && bar->activeInHierarchy() ? bar : nullptr;
}

// Without fresh, the focus stays put as long as its button is still on offer. With it, or once
// that button is gone or disabled, a new starting button is chosen.
void KeyNavigation::FocusIn(GameObject* scope, bool fresh) {
  const std::vector<Ui::Button*> buttons = Buttons(scope);
  Ui::Button* current = focus_.get();
  if (!fresh && current && std::find(buttons.begin(), buttons.end(), current) != buttons.end()) return;
  focus_.reset();
  if (buttons.empty()) return;
  // The names are the outer loop, so their order decides: "Play" wins over "Next" even where
  // "Next" comes first in reading order.
  for (std::string_view name : kMainButtons)
    for (Ui::Button* b : buttons)
      if (b->gameObject().name == name) {
        focus_ = b;
        return;
      }
  focus_ = buttons.front();
}

// A nonzero step walks the reading order and ignores dir; a step of 0 searches along dir.
void KeyNavigation::Move(GameObject* scope, int step, Vector2 dir) {
  const std::vector<Ui::Button*> buttons = Buttons(scope);
  if (buttons.empty()) return;
  Ui::Button* current = focus_.get();
  auto it = std::find(buttons.begin(), buttons.end(), current);
  // With no valid focus to start from, the key only sets the starting button.
  if (it == buttons.end()) {
    FocusIn(scope, true);
    return;
  }
  const int n = int(buttons.size()), i = int(it - buttons.begin());
  if (step != 0) {
    // Adding n before the second remainder keeps the index from going negative: step -1 from
    // button 0 of 3 gives 2.
    focus_ = buttons[size_t(((i + step) % n + n) % n)];
    return;
  }
  // The nearest button that way, a sideways offset counting double.
  const Vector2 from = Centre(*current);
  Ui::Button* best = nullptr;
  float bestScore = 0;
  for (Ui::Button* b : buttons) {
    if (b == current) continue;
    const Vector2 d = Centre(*b) - from;
    // For a unit direction these are the distance along it and the distance off its line. Going
    // right, an offset of (2, 0.5) scores 2 + 1 = 3 and beats (1, 1.5) at 1 + 3 = 4, though that
    // one is less far along.
    const float along = d.x * dir.x + d.y * dir.y;
    const float aside = std::fabs(d.x * dir.y - d.y * dir.x);
    // Buttons behind or level with the current one are skipped. If none remains, the focus stays,
    // so arrows don't wrap.
    if (along <= 0.05f) continue;
    const float score = along + 2.f * aside;
    if (!best || score < bestScore) best = b, bestScore = score;
  }
  if (best) focus_ = best;
}

// One ring serves buttons and map levels alike. It becomes a child of its target, so it moves and
// hides with it, and a new one is made whenever mark_ is empty.
void KeyNavigation::PlaceMark(GameObject* target, Vector2 size, const char* layer, int order) {
  GameObject* m = mark_.get();
  if (!m) {
    m = platform::Engine::Current().scene().CreateObject("FocusMark");
    auto* sr = m->AddComponent<platform::SpriteRenderer>();
    sr->sprite = "focus_ring";
    sr->color = kMarkTint;
    mark_ = m;
  }
  if (m->transform().parent() != &target->transform()) m->transform().SetParent(&target->transform(), false);
  m->transform().SetLocalPosition({0, 0, -0.01f});
  m->transform().SetLocalScale({1, 1, 1});
  auto* sr = m->GetComponent<platform::SpriteRenderer>();
  sr->size = size;
  sr->sortingLayerName = layer;
  sr->sortingOrder = order;
  if (!m->activeSelf()) m->SetActive(true);
}

void KeyNavigation::HideMarks() {
  if (GameObject* m = mark_.get(); m && m->activeSelf()) m->SetActive(false);
}

void KeyNavigation::MapKeys() {
  Map::LevelsMap* map = Map::LevelsMap::_instance.get();
  if (!map || !map->gameObject().activeInHierarchy()) return;
  int step = 0;
  if (Input::GetActionRepeat(NavAction::Up) || Input::GetActionRepeat(NavAction::Right)) step = 1;
  if (Input::GetActionRepeat(NavAction::Down) || Input::GetActionRepeat(NavAction::Left)) step = -1;
  const bool select = Input::GetActionDown(NavAction::Select);
  if (step == 0 && !select) return;
  const int latest = std::max(1, map->GetLastestReachedLevel());
  // The first key only brings the ring up and neither moves nor selects. After a pointer press
  // mapLevel_ is still set, so the ring returns to the level it had.
  if (mapLevel_ < 1 || !keyMode_) {
    keyMode_ = true;
    if (mapLevel_ < 1) mapLevel_ = latest;
  } else if (step != 0) {
    const int next = mapLevel_ + step;
    // On level 12 with 13 locked, Up scrolls the view by 2.5 and leaves the ring on 12. Down on
    // level 1 matches neither branch and just brings the view back to the ring.
    if (next >= 1 && map->GetLevel(next) && !Map::LevelsMap::IsLevelLocked(next)) {
      mapLevel_ = next;
    } else if (step > 0) {
      // Past the last open level the view goes on up to the locked ones ahead; the next
      // key down brings it back to the ring.
      if (Map::MapCamera* cam = map->MapCamera.get()) {
        cam->deltaV = {};
        cam->SetPosition(cam->position() + Vector2{0, kMapScrollStep});
      }
      return;
    }
  } else if (select) {
    Map::LevelsMap::OnLevelSelected(mapLevel_);
    return;
  }
  if (Map::MapLevel* level = map->GetLevel(mapLevel_))
    if (Map::MapCamera* cam = map->MapCamera.get()) {
      const platform::Vector3 p = level->transform().position();
      cam->deltaV = {};
      // Only the height follows the level; the view keeps its x.
      cam->SetPosition({cam->position().x, p.y});
    }
}

void KeyNavigation::OnInput() {
  platform::Engine* engine = platform::Engine::CurrentOrNull();
  if (!engine) return;
  if (Input::GetMouseButtonDown(0) || Input::touchCount() > 0) {
    keyMode_ = false;
    onBar_ = false;
  }
  const GameState state = LevelManager::GetGameStatus();
  // Leaving the map forgets the ring, so the next visit starts from the latest level reached.
  if (state != GameState::Map) mapLevel_ = 0;
  GameObject* popup = TopPopup();
  GameObject* bar = Bar();
  if (!bar) onBar_ = false;
  // Settled before any key acts, so a key that closes the pop-up or leaves the bar still counts as
  // theirs for this frame.
  taken_ = popup || onBar_;

  // The back key, on its release (as a phone's back button reports it).
  if (Input::GetActionUp(NavAction::Back)) ScreenSet::Back();
  // Home on the bare map asks to quit as well.
  if (Input::GetKeyUp(platform::KeyCode::Home) && !popup && state == GameState::Map) ScreenSet::Back();
  if (Input::GetActionDown(NavAction::Pause) && !popup && state == GameState::Playing)
    MenuReference::ShowMenu(MenuReference::Get().Pause.get(), true);

  // A held direction walks on.
  const bool dirUp = Input::GetActionRepeat(NavAction::Up), dirDown = Input::GetActionRepeat(NavAction::Down),
             dirLeft = Input::GetActionRepeat(NavAction::Left), dirRight = Input::GetActionRepeat(NavAction::Right);
  const bool next = Input::GetActionDown(NavAction::Next), prev = Input::GetActionDown(NavAction::Previous);
  const bool select = Input::GetActionDown(NavAction::Select);
  const bool anyKey = dirUp || dirDown || dirLeft || dirRight || next || prev || select;

  // popup was found before Back ran. If Back has just hidden it, Buttons returns nothing and
  // FocusIn clears the focus.
  GameObject* scope = popup ? popup : onBar_ ? bar : nullptr;
  if (!popup && !onBar_ && bar && (next || prev)) {
    // Into the bar from its first or last button.
    onBar_ = true;
    keyMode_ = true;
    scope = bar;
    const std::vector<Ui::Button*> buttons = Buttons(bar);
    focus_.reset();
    if (!buttons.empty()) focus_ = next ? buttons.front() : buttons.back();
  } else if (scope) {
    // A pop-up opening over another changes the scope, so the focus moves to the new one's
    // starting button.
    const bool fresh = scope_.get() != scope;
    scope_ = scope;
    FocusIn(scope, fresh);
    if (anyKey && !keyMode_) {
      keyMode_ = true;  // the first key only shows where the focus is
    } else if (anyKey) {
      const std::vector<Ui::Button*> buttons = Buttons(scope);
      Ui::Button* current = focus_.get();
      // Only Next on the last button and Previous on the first leave a bar; arrows never do. In a
      // pop-up the same keys go to Move, which wraps.
      const bool atEnd = !buttons.empty() && ((next && current == buttons.back()) || (prev && current == buttons.front()));
      if (onBar_ && !popup && atEnd) {
        onBar_ = false;
        focus_.reset();
      } else if (next || prev) {
        Move(scope, next ? 1 : -1, {});
      } else if (dirUp || dirDown || dirLeft || dirRight) {
        Move(scope, 0, dirUp ? Vector2{0, 1} : dirDown ? Vector2{0, -1} : dirLeft ? Vector2{-1, 0} : Vector2{1, 0});
      } else if (select && current) {
        if (platform::SoundBase* sounds = platform::SoundBase::Instance.get()) sounds->PlayOneShot("click");
        current->Click();
        // A bar's button used, the keys go back to the field or the map (to aim an armed
        // booster, say).
        if (onBar_ && !popup) {
          onBar_ = false;
          focus_.reset();
        }
      }
    }
  } else {
    // Forgetting the scope makes a pop-up that opens again count as fresh, so it starts on its
    // main button.
    scope_.reset();
    focus_.reset();
    if (state == GameState::Map) MapKeys();
  }

  // The mark: on the focused button, else on the map's level.
  Ui::Button* f = focus_.get();
  // The click above may have hidden the button, so its state is checked again. The ring stands out
  // 0.08 on every side: a 1.9 by 0.8 button gets one of 2.06 by 0.96.
  if (keyMode_ && f && f->isActiveAndEnabled()) {
    const Vector2 size{f->size.x + 0.16f, f->size.y + 0.16f};
    PlaceMark(&f->gameObject(), size, Ui::kLayer, kMarkOrder);
    return;
  }
  Map::LevelsMap* map = Map::LevelsMap::_instance.get();
  // The map's ring shows only while neither a pop-up nor a bar has the keys, so there are never
  // two marks.
  Map::MapLevel* level = map && mapLevel_ > 0 && keyMode_ && !scope && state == GameState::Map
                             ? map->GetLevel(mapLevel_)
                             : nullptr;
  if (level) {
    PlaceMark(&level->gameObject(), {1.25f, 1.25f}, "Default", 40);
    return;
  }
  HideMarks();
}

}  // namespace Quillet::Scripts::Menus
