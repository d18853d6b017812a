#pragma once
// The one way to put a playable game together. The window, the replay command, the
// benchmarks and the test fixtures all build their world here, each leaving out what it
// does not need, so what the tests play is what the player plays.
//
// In the order the scene gets them: the main camera, the localisation manager, the
// online services' start-up component (before the economy, which marks the first
// launch the tracking post reads), the economy controller (InitScript), the item pool, the fields' parent, the level
// controller, the possible-move search (AI: hints, and the reshuffle of a field with no
// move), the sound table with the game's clips and the music, the screens (with the goal
// icons of the in-game panel), and the level map (or, without one, the level start that
// stands in for it).
//
// The world owns the engine. Its teardown ends the engine first (components that store
// on their way out still find the preference store), then closes the store it opened
// and puts the class-wide values of the game back as a fresh program has them, so the
// next world in the same process starts clean.
#include "platform/Audio.h"
#include "platform/Engine.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform { class Camera; }
namespace Quillet::Scripts { class AI; }
namespace Quillet::Scripts::Core { class LevelManager; class InitScript; }
namespace Quillet::Scripts::Items { class ObjectPooler; }
namespace Quillet::Scripts::Level { class LevelData; class FieldBoard; }
namespace Quillet::Scripts::Map { class LevelsMap; }

namespace glimmerdale::game {

// Registers every kind of the game by name: the components templates name, the target
// kinds, the content checks, the atlas pictures and the links between folders that the
// lower folders cannot make themselves. Idempotent; the world calls it.
void RegisterGameKinds();
// Puts the class-wide values of the game (score, economy values and hooks, the level
// source, the map's pointer question, the items' identity numbers, the standing claim of
// the thriving blocks, the last bonus prediction ...) back as a fresh program has them,
// so a world made after another plays as the first world of a program. The world's
// teardown calls it.
void ResetClassWideValues();

struct WorldOptions {
  // The random generator's seed; none: the generator is left as it is.
  std::optional<uint64_t> seed;
  // The preference store: a file "prefs.sqlite" in this folder; empty: the store is left
  // as it is (a store kept in memory when none is open).
  std::filesystem::path data;
  // What the sound table plays through; null: a silent backend that records every play.
  std::shared_ptr<platform::AudioBackend> audio;

  // The parts a runner may leave out.
  bool localisation = true;
  bool economy = true;         // the economy controller, which answers the map and fills the level's economy hooks
  bool possibleMoves = true;   // hints and the reshuffle of a field with no move
  bool sounds = true;          // the sound table and the music
  bool screens = true;         // menus, in-game panel and goal icons
  bool map = true;             // the level map (needs the screens; without it the level start stands in)
  // The online services' start-up component (sign-in, analytics, cloud save, tracking
  // post). With a data folder, the outside services' clients the settings choose keep
  // their files there; without one, the clients in use are left as they are.
  bool online = true;

  // The level whose start is shown first (0: none over the map, level 1 without it).
  int level = 0;
  // Stored records given in code: when it answers a record for a level number, that
  // record is played instead of the content's.
  std::function<std::shared_ptr<Quillet::Scripts::Level::LevelData>(int)> levelSource;

  // A headless world for play only: level controller, pool, camera and possible-move
  // search, no economy, screens, sounds or map.
  static WorldOptions Headless();
  // The least a level is played with: level controller, pool and camera (fixtures add
  // the parts a test is about).
  static WorldOptions Bare();
};

// The music the world plays (looped, in the "Music" group): one tune on the map, another
// in play.
inline constexpr const char* kMusicClip = "music";
inline constexpr const char* kGameMusicClip = "musicGame";

class World {
 public:
  explicit World(const WorldOptions& options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  platform::Engine& engine() { return *engine_; }
  Quillet::Scripts::Core::LevelManager* levelManager() const { return levelManager_; }
  Quillet::Scripts::Items::ObjectPooler* pool() const { return pool_; }
  platform::Camera* camera() const { return camera_; }
  Quillet::Scripts::AI* possibleMoves() const { return ai_; }
  platform::SoundBase* sounds() const { return sounds_; }
  Quillet::Scripts::Map::LevelsMap* map() const { return map_; }
  // The audio module's backend when it is the silent one (tests read its records).
  platform::SilentAudio* silentAudio();

  const WorldOptions& options() const { return options_; }

  // Loads the scene "game" again and builds it anew (objects kept across scene loads
  // stay): every component reads the preference store afresh. Call between two frames.
  void ReloadScene();

 private:
  void Build();

  WorldOptions options_;
  bool openedPrefs_ = false;
  std::unique_ptr<platform::Engine> engine_;
  Quillet::Scripts::Core::LevelManager* levelManager_ = nullptr;
  Quillet::Scripts::Items::ObjectPooler* pool_ = nullptr;
  platform::Camera* camera_ = nullptr;
  Quillet::Scripts::AI* ai_ = nullptr;
  platform::SoundBase* sounds_ = nullptr;
  Quillet::Scripts::Map::LevelsMap* map_ = nullptr;
};

// The board of a field as rows of two-letter cells: "##" a hole, ".." an empty cell,
// else the item's colour digit ('-' for none) and its kind letter (omjpvhistx by
// ItemsTypes). The replay prints it; the window writes it when asked.
std::vector<std::string> BoardRows(const Quillet::Scripts::Level::FieldBoard* field);
// The kind letter of an ItemsTypes value, and back.
char KindLetter(int itemsType);
int KindOfLetter(char letter);  // -1: no kind

}  // namespace glimmerdale::game
