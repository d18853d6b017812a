/*
 * Builds the level map and runs it: markers, the character that walks between them, and the
 * pointer input that picks a level. BuildLevelsMap creates all objects from a layout and then
 * marks the map as generated, after which each enable resets it from the saved stars. Stars decide
 * which levels are locked, and the highest unlocked one is where the character ends up. A tap goes
 * from Update to a marker, while OnLevelSelected and GoToLevel lead on to a walk or a jump. The
 * static functions act on the map that woke last.
 */
#include "map/LevelsMap.h"

#include "turn/LevelManager.h"
#include "level/LoadingManager.h"
#include "map/MapCamera.h"
#include "map/MapLayout.h"
#include "map/WaypointsMover.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Scene.h"

#include <algorithm>
#include <cmath>

namespace Quillet::Scripts::Map {

using platform::GameObject;
using platform::Input;
using platform::Ref;
using platform::Vector2;
using platform::Vector3;

// Set in Awake and cleared in OnDestroy; the static functions have to cope with it being empty.
platform::Ref<LevelsMap> LevelsMap::_instance;
LevelsMap::LevelEvent LevelsMap::LevelSelected;
LevelsMap::LevelEvent LevelsMap::LevelReached;
platform::Event<> LevelsMap::OnLevelReached;
// Tells whether the pointer is over a menu. While it is unset, every press counts as a press on
// the map.
std::function<bool()> LevelsMap::PointerOverUi;

namespace {

std::shared_ptr<IMapProgressManager>& ProgressManager() {
  // Made on first use, so progress can be read before a map exists.
  static std::shared_ptr<IMapProgressManager> manager = std::make_shared<PrefsMapProgressManager>();
  return manager;
}

// How far (world units) a press may travel and still be a tap rather than a drag.
constexpr float kTapSlop = 0.18f;

}  // namespace

// ---- Lifecycle ------------------------------------------------------------------------

void LevelsMap::Awake() { _instance = this; }

void LevelsMap::OnDestroy() {
  // If another map has woken in the meantime, the instance is already that one and must stay.
  if (_instance == this) _instance.reset();
}

void LevelsMap::OnEnable() {
  // A press begun before the map was hidden must not end as a tap after it is shown again.
  pressed_.reset();
  pressActive_ = false;
  // During building the markers and the character don't exist yet; BuildLevelsMap sets the flag
  // once they do.
  if (IsGenerated) Reset();
}

// ---- Progress -------------------------------------------------------------------------

IMapProgressManager& LevelsMap::GetMapProgressManager() { return *ProgressManager(); }

void LevelsMap::OverrideMapProgressManager(std::shared_ptr<IMapProgressManager> manager) {
  // Passing null brings the default manager back.
  ProgressManager() = manager ? std::move(manager) : std::make_shared<PrefsMapProgressManager>();
}

bool LevelsMap::IsLevelLocked(int number) {
  // Level 1 is open from the start. Level 5 opens once level 4 has at least one star.
  return number >= 2 && GetMapProgressManager().LoadLevelStarsCount(number - 1) == 0;
}

void LevelsMap::CompleteLevel(int number) { CompleteLevel(number, 1); }

void LevelsMap::CompleteLevel(int number, int starsCount) {
  if (IsLevelLocked(number)) {
    platform::Log::Warn("Can't complete locked level {}.", number);
    return;
  }
  if (starsCount < 1 || starsCount > 3) {
    platform::Log::Warn("Can't complete level {}. Invalid stars count {}.", number, starsCount);
    return;
  }
  IMapProgressManager& progress = GetMapProgressManager();
  // Keeps the better result: replaying a three-star level with one star leaves three.
  progress.SaveLevelStarsCount(number, std::max(progress.LoadLevelStarsCount(number), starsCount));
  // Progress is saved even with no map around; the markers then pick it up at the next Reset.
  if (_instance) _instance->UpdateMapLevels();
}

void LevelsMap::ClearAllProgress() {
  if (!_instance) return;
  // Goes by the markers, so only levels that have one on this map are cleared. The Reset
  // afterwards locks the markers again and moves the character back.
  for (const auto& m : _instance->GetMapLevels())
    if (m) GetMapProgressManager().ClearLevelProgress(m->Number);
  _instance->Reset();
}

bool LevelsMap::IsStarsEnabled() { return _instance && _instance->StarsEnabled; }
bool LevelsMap::GetIsClickEnabled() { return _instance && _instance->IsClickEnabled; }
bool LevelsMap::GetIsConfirmationEnabled() { return _instance && _instance->IsConfirmationEnabled; }

// ---- Markers --------------------------------------------------------------------------

const std::vector<Ref<MapLevel>>& LevelsMap::GetMapLevels() {
  // Collected on first use and then kept, so markers added after a first non-empty result would
  // not be found. Callers test each entry, because a marker may have been destroyed since.
  if (MapLevels.empty()) {
    for (MapLevel* m : gameObject().GetComponentsInChildren<MapLevel>(true)) MapLevels.emplace_back(m);
    std::stable_sort(MapLevels.begin(), MapLevels.end(),
                     [](const Ref<MapLevel>& a, const Ref<MapLevel>& b) { return a->Number < b->Number; });
  }
  return MapLevels;
}

MapLevel* LevelsMap::GetLevel(int number) {
  for (const auto& m : GetMapLevels())
    if (m && m->Number == number) return m.get();
  return nullptr;
}

int LevelsMap::GetLastestReachedLevel() {
  // Reads the locks held by the markers, not the saved stars, so UpdateMapLevels has to run first.
  // With stars on levels 1 to 4 the result is 5; without markers it is 0.
  int latest = 0;
  for (const auto& m : GetMapLevels())
    if (m && !m->IsLocked) latest = std::max(latest, m->Number);
  return latest;
}

void LevelsMap::UpdateMapLevels() {
  IMapProgressManager& progress = GetMapProgressManager();
  for (const auto& m : GetMapLevels())
    if (m) m->UpdateState(progress.LoadLevelStarsCount(m->Number), IsLevelLocked(m->Number));
  // Comes after the loop because the highest open level is known only once every lock is up to
  // date.
  if (MapLevel* current = GetLevel(GetLastestReachedLevel())) current->SetCurrent(true);
}

void LevelsMap::Reset() {
  UpdateMapLevels();
  // The character first stands one level back, so that after a win it has somewhere to
  // walk from.
  TeleportToLevelInternal(std::max(1, GetLastestReachedLevel() - 1), true);
  // With level 6 as the latest, the character was just put on 5; it now walks to 6 after a win and
  // is set on 6 directly otherwise. Level 1 has no earlier level to walk from, hence the test for
  // 2.
  const int latest = GetLastestReachedLevel();
  if (latest >= 2 && Core::LevelManager::crossSceneWin) {
    // One walk per win: showing the map again later must not replay it.
    Core::LevelManager::crossSceneWin = false;
    WalkToLevelInternal(latest);
  } else {
    TeleportToLevelInternal(latest, true);
  }
  // Jumps the view to the character at once; Update then follows a walk smoothly.
  if (MapCamera && WaypointsMover) MapCamera->SetPosition(WaypointsMover->transform().position());
}

// ---- The character --------------------------------------------------------------------

void LevelsMap::OnLevelSelected(int number) {
  // Listeners hear only of unlocked levels. With confirmation on nothing moves here, and GoToLevel
  // has to be called once the player agrees.
  if (!LevelSelected.empty() && !IsLevelLocked(number)) LevelSelected.Raise(_instance.get(), {number});
  if (!GetIsConfirmationEnabled()) GoToLevel(number);
}

void LevelsMap::GoToLevel(int number) {
  if (!_instance) return;
  if (_instance->TranslationType == Map::TranslationType::Walk)
    _instance->WalkToLevelInternal(number);
  else
    _instance->TeleportToLevelInternal(number, false);
}

void LevelsMap::TeleportToLevelInternal(int number, bool isQuietly) {
  MapLevel* m = GetLevel(number);
  if (!m) {
    platform::Log::Warn("map: there is no level number {} on the map", number);
    return;
  }
  // Plays before the lock test, so a tap on a locked level still gets an answer.
  m->SetEffect();
  if (m->IsLocked) {
    platform::Log::Warn("Can't jump to locked level number {}.", number);
    return;
  }
  PlaceCharacter(*m);
  CharacterLevel = m;
  // The quiet form used by Reset raises no event and loads no scene; otherwise merely showing the
  // map could start a level.
  if (!isQuietly) RaiseLevelReached(number);
}

void LevelsMap::WalkToLevelInternal(int number) {
  MapLevel* target = GetLevel(number);
  if (!target) {
    platform::Log::Warn("map: there is no level number {} on the map", number);
    return;
  }
  target->SetEffect();
  // A walk begins at the level just before the target, wherever the character stood. For level 1
  // this is null, and the character's present position is used instead.
  CharacterLevel = GetLevel(number - 1);
  if (target->IsLocked) {
    platform::Log::Warn("Can't go to locked level number {}.", number);
    return;
  }
  if (!WaypointsMover) return;
  const Vector3 from = CharacterLevel ? CharacterLevel->PivotPosition() : WaypointsMover->transform().position();
  // The walk may outlast the map, so the callback holds a checked reference instead of a bare
  // this.
  Ref<LevelsMap> self(this);
  WaypointsMover->Move(from, target->PivotPosition(), [self, number] {
    if (!self) return;
    // While LevelReached is being raised, CharacterLevel is still the level the walk came from.
    // OnLevelReached follows after the update, and only at the end of a walk.
    self->RaiseLevelReached(number);
    self->CharacterLevel = self->GetLevel(number);
    OnLevelReached.Raise();
  });
}

bool LevelsMap::IsWalking() const { return WaypointsMover && WaypointsMover->_isRunning; }

void LevelsMap::RaiseLevelReached(int number) {
  MapLevel* m = GetLevel(number);
  if (!m) return;
  m->SetEffect();
  // The scene is requested before the listeners of LevelReached are told.
  if (!m->SceneName.empty()) platform::Engine::Current().LoadScene(m->SceneName);
  LevelReached.Raise(this, {number});
}

void LevelsMap::PlaceCharacter(const MapLevel& level) {
  if (!WaypointsMover) return;
  WaypointsMover->StopAllRoutines();
  // Cleared along with the routines, because IsWalking reads it and Update would otherwise go on
  // steering the view after the character.
  WaypointsMover->_isRunning = false;
  WaypointsMover->transform().SetPosition(level.PivotPosition());
}

void LevelsMap::Show(bool show) {
  platform::Engine* engine = platform::Engine::CurrentOrNull();
  if (!engine) return;
  // Finds the root by the name BuildLevelsMap gives it, so the two strings must stay the same.
  if (GameObject* map = engine->scene().Find("LevelsMap", true)) map->SetActive(show);
}

// ---- Pointer --------------------------------------------------------------------------

MapLevel* LevelsMap::MarkerAt(Vector2 world) {
  MapLevel* best = nullptr;
  float bestD = 0;
  for (const auto& m : GetMapLevels()) {
    if (!m || !m->gameObject().activeInHierarchy() || !m->Contains(world)) continue;
    const float d = (Vector2(m->transform().position()) - world).sqrMagnitude();
    // Where markers overlap, the nearest centre wins. Squared distances give the same order
    // without a square root.
    if (!best || d < bestD) {
      best = m.get();
      bestD = d;
    }
  }
  return best;
}

// A press on a marker is a tap when it is released over the same marker without having
// travelled further than a small slop; anything further is the view's drag, and the
// marker lets go as the pointer would leave it.
void LevelsMap::Update() {
  // A map without its own view falls back to the main camera.
  platform::Camera* cam = MapCamera ? MapCamera->camera() : platform::Camera::main();
  if (!cam) return;
  const Vector2 screen = Input::mousePosition();
  auto toWorld = [cam](Vector2 s) { return Vector2(cam->ScreenToWorldPoint({s.x, s.y, 0})); };
  const Vector2 world = toWorld(screen);

  // The view keeps the walking character in sight unless the player holds it.
  if (IsWalking() && MapCamera && MapCamera->isActiveAndEnabled() && !MapCamera->touched)
    MapCamera->SetPosition(Vector2::Lerp(MapCamera->position(), Vector2(WaypointsMover->transform().position()),
                                         std::min(1.f, platform::Time::deltaTime() * 4.f)));

  if (Input::GetMouseButtonDown(0)) {
    uiPress_ = PointerOverUi && PointerOverUi();
    // Remembered past the release, so that the spot where a finger was lifted doesn't count as a
    // hovering mouse.
    touchPointer_ = Input::touchCount() > 0;
    // A press that begins on a menu stays dead for the map until it is released, even if it slides
    // off the menu.
    pressActive_ = !uiPress_;
    dragging_ = false;
    pressStart_ = screen;
    if (hovered_) hovered_->OnPointerExit();
    hovered_.reset();
    pressed_.reset();
    if (pressActive_ && IsClickEnabled)
      if (MapLevel* m = MarkerAt(world)) {
        pressed_ = m;
        m->OnPointerDown();
      }
  } else if (pressActive_ && !dragging_ && Input::GetMouseButton(0)) {
    // Both points are converted with the camera as it is now, so a view that scrolls under the
    // finger adds no travel. With 100 pixels to a unit, the slop is 18 pixels.
    if (Vector2::Distance(toWorld(pressStart_), world) > kTapSlop) {
      dragging_ = true;
      if (pressed_) pressed_->OnPointerExit();
      pressed_.reset();
    }
  }

  if (Input::GetMouseButtonUp(0)) {
    // The press is copied and cleared before the marker is told, so whatever the click sets off
    // finds no press still open.
    Ref<MapLevel> m = pressed_;
    const bool tap = pressActive_ && !dragging_ && m && m->Contains(world);
    pressed_.reset();
    pressActive_ = false;
    uiPress_ = false;
    if (m) {
      if (tap) m->OnPointerClick();
      else m->OnPointerExit();
    }
    return;
  }

  // A mouse moving over the map without a button held (a lifted finger hovers nothing).
  if (!touchPointer_ && !Input::GetMouseButton(0) && Input::touchCount() == 0) {
    MapLevel* over = IsClickEnabled ? MarkerAt(world) : nullptr;
    // Enter and exit are sent only when the marker under the pointer changes, not every frame.
    if (over != hovered_.get()) {
      if (hovered_) hovered_->OnPointerExit();
      hovered_ = over;
      if (over) over->OnPointerEnter();
    }
  }
}

// ---- Building -------------------------------------------------------------------------

int CountLevelFiles() { return Level::LoadingManager::GetLastLevelNum(); }

namespace {

// Half the height of one view in world units; it sets the least height of the map, 10.6.
constexpr float kViewHalfHeight = 5.3f;

// A Catmull-Rom curve through the control points, sampled about every `step` units;
// controlIndex receives the sample index of each control point.
std::vector<Vector2> SamplePath(const std::vector<Vector2>& pts, float step, std::vector<int>& controlIndex) {
  std::vector<Vector2> out;
  controlIndex.assign(pts.size(), 0);
  if (pts.empty()) return out;
  out.push_back(pts[0]);
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    // The curve needs a neighbour on both sides of each stretch. At the ends one is made by
    // mirroring: for a first pair (0,0) and (1,2) it is (-1,-2), which lets the curve leave in a
    // straight line.
    const Vector2 p0 = i > 0 ? pts[i - 1] : pts[i] * 2.f - pts[i + 1];
    const Vector2 p1 = pts[i], p2 = pts[i + 1];
    const Vector2 p3 = i + 2 < pts.size() ? pts[i + 2] : pts[i + 1] * 2.f - pts[i];
    // Rounds up so that samples lie about a step apart or closer: a distance of 1 with step 0.12
    // gives 9. At least 2 keeps the division valid when two points coincide.
    const int n = std::max(2, int(std::ceil(Vector2::Distance(p1, p2) / step)));
    // Starts at 1 because the stretch's first point is already in the list as the end of the one
    // before.
    for (int k = 1; k <= n; ++k) {
      const float t = float(k) / float(n), t2 = t * t, t3 = t2 * t;
      out.push_back((p1 * 2.f + (p2 - p0) * t + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * t2 +
                     (p1 * 3.f - p0 - p2 * 3.f + p3) * t3) *
                    0.5f);
    }
    out.back() = p2;  // exactly on the control point
    // With stretches of 9 and 2 samples the three control points get the indices 0, 9 and 11.
    controlIndex[i + 1] = int(out.size()) - 1;
  }
  return out;
}

platform::SpriteRenderer* AddSprite(GameObject& go, const std::string& sprite, int order) {
  auto* s = go.AddComponent<platform::SpriteRenderer>();
  s->sprite = sprite;
  s->sortingOrder = order;
  return s;
}

GameObject* Child(GameObject& parent, const char* name, Vector3 local, float scale = 1) {
  GameObject* go = parent.scene().CreateObject(name, &parent.transform());
  go->transform().SetLocalPosition(local);
  go->transform().SetLocalScale(Vector3::one() * scale);
  return go;
}

// Sorting orders on the "Default" layer, back to front; menus draw on "UI" above.
enum Order : int {
  // The road's edge must stay below the road, and the dots above both. Numbers and stars lie over
  // the marker's picture, and the character over them all.
  kGround = -100, kScenery = -40, kRoadEdge = -30, kRoad = -29, kDots = -28,
  kMarker = 10, kNumber = 12, kDecor = 13, kCharacter = 30,  // stars: kDecor and kDecor + 1
};

void BuildMarker(GameObject& parent, MapLevel*& out, int number, const MapLevelLayout& l, const MapLayout& layout) {
  GameObject* go = parent.scene().CreateObject("Level_" + std::to_string(number), &parent.transform());
  go->transform().SetPosition(l.position);
  go->transform().SetLocalScale(Vector3::one() * layout.markerScale);
  AddSprite(*go, "map_level_open", kMarker);

  auto* label = Child(*go, "Number", {0, 0.02f, 0})->AddComponent<platform::TextLabel>();
  label->text = std::to_string(number);
  // Three digits need the smaller size to fit the marker.
  label->fontSize = number >= 100 ? 30 : 38;
  label->color = platform::Color::white();
  label->outlineColor = {0.23f, 0.12f, 0.34f, 1};
  label->outlineWidth = 3;
  label->sortingLayerName = "Default";
  label->sortingOrder = kNumber;

  GameObject* lock = Child(*go, "Lock", {0.3f, -0.26f, 0}, 0.55f);
  AddSprite(*lock, "lock", kDecor);

  // Three small stars in a smile under the marker.
  GameObject* stars = Child(*go, "Stars", {0, -0.5f, 0});
  GameObject* slots = Child(*stars, "Slots", {});
  const Vector3 places[3] = {{-0.29f, 0.06f, 0}, {0, -0.03f, 0}, {0.29f, 0.06f, 0}};
  const float turns[3] = {14, 0, -14};
  GameObject* star[3] = {};
  for (int i = 0; i < 3; ++i) {
    GameObject* slot = Child(*slots, "Slot", places[i]);
    slot->transform().SetLocalRotation(turns[i]);
    // The empty slot has the same place and turn as its star but a lower order, so a visible star
    // covers it.
    AddSprite(*slot, "map_star_empty", kDecor);
    const std::string name = "Star" + std::to_string(i + 1);
    star[i] = Child(*stars, name.c_str(), places[i]);
    star[i]->transform().SetLocalRotation(turns[i]);
    AddSprite(*star[i], "map_star", kDecor + 1);
  }

  // The pivot is a child of the scaled marker, so the world offset is divided by the scale: 0.5 at
  // scale 2 becomes 0.25 and comes out as 0.5 again. The scale must not be zero.
  const Vector2 pivot = layout.pivotOffset / layout.markerScale;
  GameObject* pivotObject = Child(*go, "PathPivot", {pivot.x, pivot.y, 0});

  auto* m = go->AddComponent<MapLevel>();
  m->Number = number;
  m->Lock = &lock->transform();
  m->StarsHoster = &stars->transform();
  m->Star1 = &star[0]->transform();
  m->Star2 = &star[1]->transform();
  m->Star3 = &star[2]->transform();
  m->StarSlots = &slots->transform();
  m->PathPivot = &pivotObject->transform();
  m->hitRadius = 0.5f;
  out = m;
}

}  // namespace

// Creates the whole map under one root and returns its component. Markers, road and character path
// all come from the same level positions, so they line up. A layout that fails to load is logged
// and replaced by a plain one.
LevelsMap* BuildLevelsMap(platform::Scene& scene, const MapBuildOptions& options) {
  platform::ContentErrors errs;
  std::optional<MapLayout> loaded = MapLayout::Load(options.layout, errs);
  if (!loaded) platform::Log::Warn("map: the layout {} cannot be used; the map is laid out plainly", options.layout);
  const MapLayout layout = loaded ? *loaded : MapLayout::Fallback();
  // At least one level, because the bounds below read the first and last entry.
  const int count = options.levels > 0 ? options.levels : std::max(1, CountLevelFiles());

  GameObject* root = scene.CreateObject("LevelsMap");
  auto* map = root->AddComponent<LevelsMap>();
  map->Count = count;
  auto* view = root->AddComponent<MapCamera>();
  if (options.camera) view->Camera = options.camera;
  view->SetEnabled(map->ScrollingEnabled);
  map->MapCamera = view;

  std::vector<MapLevelLayout> levels;
  for (int n = 1; n <= count; ++n) levels.push_back(layout.LevelAt(n));

  // The view's bounds: the layout's width, from below the first marker to above the
  // last, and never shorter than one view.
  const float minY = levels.front().position.y - layout.marginBottom;
  float maxY = levels.back().position.y + layout.marginTop;
  // The path may bend downwards, so the highest marker need not be the last.
  for (const auto& l : levels) maxY = std::max(maxY, l.position.y + layout.marginTop);
  maxY = std::max(maxY, minY + 2 * kViewHalfHeight);
  view->Bounds = {-layout.width * 0.5f, minY, layout.width, maxY - minY};

  // Ground: tiles stacked up the whole map, three abreast (the side ones mirrored so
  // that they join), wider than any phone or landscape window shows.
  GameObject* ground = Child(*root, "Ground", {});
  constexpr float kTile = 6.f;
  const float tileW = layout.width + 4.f;
  int tile = 0;
  // Starts 2 units below the bounds and ends above them. For bounds from -3 to 10 the rows start
  // at -5, 1, 7 and 13 and reach up to 19.
  for (float y = minY - 2.f; y < maxY + 2.f + kTile * 0.5f; y += kTile, ++tile)
    for (int side = -1; side <= 1; ++side) {
      // Side tiles sit 0.02 closer than their width, so that they overlap slightly.
      GameObject* t = Child(*ground, side == 0 ? "Tile" : "SideTile", {float(side) * (tileW - 0.02f), y + kTile * 0.5f, 0});
      auto* s = AddSprite(*t, "map_ground", kGround);
      // A hair taller than the step, so that rounding to pixels never opens a seam.
      s->size = {tileW, kTile + 0.05f};
      // Even rows mirror the side tiles and odd rows the middle one, so each tile is the mirror
      // image of its neighbours beside, above and below.
      s->flipX = (tile % 2 == 1) != (side != 0);
    }

  GameObject* scenery = Child(*root, "Scenery", {});
  for (const auto& l : levels)
    for (const auto& s : l.scenery) {
      // Lower pictures stand in front of higher ones (farther z draws first).
      GameObject* go = Child(*scenery, s.sprite.c_str(), {s.position.x, s.position.y, s.position.y * 0.001f}, s.scale);
      AddSprite(*go, s.sprite, kScenery)->flipX = s.flipX;
    }

  // The path through every marker and bend.
  std::vector<Vector2> control;
  for (const auto& l : levels) {
    // A level's bends lie between it and the level before, so those of the first level are left
    // out.
    if (!control.empty())
      for (Vector2 v : l.via) control.push_back(v);
    control.push_back(l.position);
  }
  std::vector<int> controlSample;
  const std::vector<Vector2> samples = SamplePath(control, 0.12f, controlSample);

  GameObject* path = Child(*root, "Path", {});
  auto addLine = [&](const char* name, float width, platform::Color color, int order) {
    auto* line = Child(*path, name, {})->AddComponent<platform::LineRenderer>();
    for (Vector2 p : samples) line->points.push_back({p.x, p.y, 0});
    line->width = width;
    line->color = color;
    line->sortingOrder = order;
  };
  // A map of one level has a single sample, and no line can be drawn.
  if (samples.size() >= 2) {
    // The edge is 0.12 wider than the road over it and shows as a rim of 0.06 on either side.
    addLine("RoadEdge", 0.46f, {0.58f, 0.43f, 0.25f, 1}, kRoadEdge);
    addLine("Road", 0.34f, {0.95f, 0.84f, 0.6f, 1}, kRoad);
  }
  // Dots along the road, kept clear of the markers.
  {
    constexpr float kDotStep = 0.4f, kClear = 0.55f;
    // Distance from the start of the stretch to the next dot, carried over so that spacing ignores
    // where samples fall. With stretches of 0.12 it goes from 0.2 to 0.08, so the first dot lies
    // 0.08 into the second stretch.
    float carried = kDotStep * 0.5f;
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
      const Vector2 a = samples[i], b = samples[i + 1];
      const float len = Vector2::Distance(a, b);
      float at = carried;
      // A stretch of zero length never enters the loop, which also keeps the division below valid.
      while (at < len) {
        const Vector2 p = Vector2::Lerp(a, b, at / len);
        bool clear = true;
        for (const auto& l : levels) clear = clear && Vector2::Distance(p, l.position) > kClear;
        if (clear) AddSprite(*Child(*path, "Dot", {p.x, p.y, 0}, 0.7f), "map_path_dot", kDots);
        // Advances even when a dot is left out near a marker, so the dots beyond keep their
        // rhythm.
        at += kDotStep;
      }
      carried = at - len;
    }
  }

  GameObject* markers = Child(*root, "Levels", {});
  for (int n = 1; n <= count; ++n) {
    MapLevel* m = nullptr;
    BuildMarker(*markers, m, n, levels[size_t(n - 1)], layout);
  }

  GameObject* character = Child(*root, "Character", {});
  AddSprite(*character, "map_character", kCharacter);
  auto* mover = character->AddComponent<WaypointsMover>();
  // Shifted by the same offset as each marker's PathPivot, so a walk from pivot to pivot runs
  // along these points.
  for (Vector2 p : samples) mover->Path.Waypoints.push_back(Vector3(p + layout.pivotOffset));
  map->WaypointsMover = mover;

  // Set only now that everything exists. An active map is reset here, since its enabling came too
  // early; an inactive one gets its Reset from OnEnable when it is first shown.
  map->IsGenerated = true;
  if (options.active) map->Reset();
  else root->SetActive(false);
  return map;
}

}  // namespace Quillet::Scripts::Map
