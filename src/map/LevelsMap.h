#pragma once
// interface stable
// The scrolling level map: numbered markers joined by a winding path, the character
// standing at the latest level reached, stars and locks read from the preference store.
//
// Building and showing (the app):
//   auto* map = Quillet::Scripts::Map::BuildLevelsMap(engine.scene());
// makes the root scene object "LevelsMap" (markers, path, scenery, character and the
// MapCamera that scrolls the main camera) from the layout "Map/Map" with one marker per
// level file Levels/Level_N.json. The level controller shows and hides it through
// EnableMap (it looks the object "LevelsMap" up by name); without a controller use
// LevelsMap::Show(bool). Each time the map becomes active its state is rebuilt from the
// store (Reset): after a win (LevelManager::crossSceneWin, which the map then clears)
// the character walks from the previous level to the newly opened one in 1 s, raises
// LevelReached and calls every OnLevelReached listener.
//
// Taps: a press and release on an unlocked marker that did not turn into a drag raises
// LevelSelected(sender = the map, {Number}); the economy subscribes its OnLevelClicked.
// A drag scrolls the view; releasing while moving glides and stops inside the bounds.
// Presses that belong to the interface (PointerOverUi) neither scroll nor tap.
#include <utility>  // before Events.h, which uses std::exchange

#include "map/MapLevel.h"
#include "map/PrefsMapProgressManager.h"
#include "platform/Events.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform { class Camera; class Scene; }

namespace Quillet::Scripts::Map {

class MapCamera;
class WaypointsMover;

struct LevelReachedEventArgs {
  int Number = 0;
};

enum class TranslationType { Teleportation = 0, Walk = 1 };
enum class StarsType { Separated = 0, Solid = 1 };

class LevelsMap : public platform::Component {
 public:
  // (sender, args); the sender is the map (or a menu that replays a level).
  using LevelEvent = platform::Event<platform::Component*, LevelReachedEventArgs>;

  // The map of the current scene; set when created, empty once destroyed.
  static platform::Ref<LevelsMap> _instance;
  // A marker of an unlocked level was tapped.
  static LevelEvent LevelSelected;
  // The character arrived at, or jumped (not quietly) to, a level.
  static LevelEvent LevelReached;
  // The character finished a walk.
  static platform::Event<> OnLevelReached;
  // Whether the pointer press being played belongs to the interface (a menu or button
  // over the map); such presses neither scroll nor tap. Empty: never. The app sets it to
  // the interface toolkit's PointerConsumed.
  static std::function<bool()> PointerOverUi;

  bool IsGenerated = false;
  int Count = 10;
  platform::Ref<Map::WaypointsMover> WaypointsMover;
  platform::Ref<MapLevel> CharacterLevel;
  Map::TranslationType TranslationType = Map::TranslationType::Walk;
  bool StarsEnabled = true;
  Map::StarsType StarsType = Map::StarsType::Separated;
  bool ScrollingEnabled = true;
  platform::Ref<Map::MapCamera> MapCamera;
  bool IsClickEnabled = true;
  // On: a tap only raises LevelSelected (the level start opens). Off: the character also
  // goes to the tapped level (GoToLevel).
  bool IsConfirmationEnabled = true;
  std::vector<platform::Ref<MapLevel>> MapLevels;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Update() override;   // pointer: press, drag detection, tap on a marker

  // ---- Progress ----
  static IMapProgressManager& GetMapProgressManager();
  // Replaces the store the map reads and writes (tests); null restores the preference store.
  static void OverrideMapProgressManager(std::shared_ptr<IMapProgressManager> manager);
  // false below 2; otherwise whether level number - 1 has no stars.
  static bool IsLevelLocked(int number);
  // Stores max(stored, starsCount) for an unlocked level (stars 1..3; else logged).
  static void CompleteLevel(int number);
  static void CompleteLevel(int number, int starsCount);
  static void ClearAllProgress();
  static bool IsStarsEnabled();
  static bool GetIsClickEnabled();
  static bool GetIsConfirmationEnabled();

  // ---- Markers ----
  int GetLastestReachedLevel();
  MapLevel* GetLevel(int number);
  const std::vector<platform::Ref<MapLevel>>& GetMapLevels();
  void UpdateMapLevels();
  // Rebuilds the state from the store and places (or walks) the character.
  void Reset();

  // ---- The character ----
  // A tapped marker: LevelSelected when it is unlocked and someone listens; then, unless
  // confirmation is enabled, GoToLevel.
  static void OnLevelSelected(int number);
  static void GoToLevel(int number);
  void WalkToLevelInternal(int number);
  void TeleportToLevelInternal(int number, bool isQuietly);
  // Whether the character is walking now.
  bool IsWalking() const;

  // Shows or hides the scene's map ("LevelsMap"); what EnableMap does to it.
  static void Show(bool show);

 private:
  void RaiseLevelReached(int number);
  void PlaceCharacter(const MapLevel& level);
  MapLevel* MarkerAt(platform::Vector2 world);
  platform::Ref<MapLevel> pressed_;
  platform::Ref<MapLevel> hovered_;
  platform::Vector2 pressStart_{};
  bool pressActive_ = false;
  bool dragging_ = false;
  bool uiPress_ = false;
  bool touchPointer_ = false;   // the last press was a finger
};

struct MapBuildOptions {
  // Layout resource ("Map/Map" is content/Map/Map.json).
  std::string layout = "Map/Map";
  // Markers to make; 0 = one per level file Levels/Level_N.json (at least 1).
  int levels = 0;
  // The camera the map scrolls; null = the main camera.
  platform::Camera* camera = nullptr;
  // Whether the map starts shown.
  bool active = true;
};

// Builds the map in the scene (see the top of this file). A missing or bad layout is
// logged and a plain straight layout is used instead, so a map always appears.
LevelsMap* BuildLevelsMap(platform::Scene& scene, const MapBuildOptions& options = {});

// Level files Levels/Level_N.json in the content folder (as the level loading counts them).
int CountLevelFiles();

}  // namespace Quillet::Scripts::Map
