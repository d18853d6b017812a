#include "game/World.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "economy/InitScript.h"
#include "items/Item.h"
#include "items/ObjectPooler.h"
#include "level/LevelData.h"
#include "level/PrefKeys.h"
#include "localisation/LocalizationManager.h"
#include "map/LevelsMap.h"
#include "matching/AI.h"
#include "turn/TutorialManager.h"
#include "menus/Screens.h"
#include "menus/Ui.h"
#include "online/InitGoogleService.h"
#include "platform/OnlineServices.h"
#include "platform/Events.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "sounds/Sounds.h"
#include "turn/LevelManager.h"

namespace glimmerdale::game {

namespace {

using Quillet::Scripts::GameState;
using Quillet::Scripts::Core::LevelManager;
using Quillet::Scripts::Menus::ScreenSet;

// Without a map the level start stands in for it: whenever play is back on the map with
// no pop-up open, the level start of the chosen level opens again.
class LevelStartInsteadOfMap : public platform::Component {
 public:
  void Update() override {
    if (LevelManager::GetGameStatus() != GameState::Map || ScreenSet::AnyMenuShown()) return;
    int level = Quillet::Scripts::Prefs::OpenLevel().Get();
    if (level < 1) level = 1;
    if (!ScreenSet::OpenLevelStart(level) && level != 1) ScreenSet::OpenLevelStart(1);
  }
};

// The map's tune on the map and the play tune in play, each looped; the "Music" group's
// volume (the player's setting) mutes them. A tune already playing goes on as it is.
class MusicPlayer : public platform::Component {
 public:
  void Awake() override {
    map_ = platform::Subscription<>(LevelManager::OnMapState, [this] { Play(kMusicClip); });
    game_ = platform::Subscription<>(LevelManager::OnEnterGame, [this] { Play(kGameMusicClip); });
  }
  void Start() override { Play(LevelManager::GetGameStatus() == GameState::Map ? kMusicClip : kGameMusicClip); }

 private:
  void Play(const char* name) {
    if (playing_ == name) return;
    if (platform::SoundBase* table = platform::SoundBase::Instance.get())
      if (const platform::AudioClip* clip = table->FindClip(name)) {
        platform::Audio::Instance().PlayMusic(*clip, true);
        playing_ = name;
      }
  }
  std::string playing_;
  platform::Subscription<> map_, game_;
};

}  // namespace

WorldOptions WorldOptions::Headless() {
  WorldOptions o;
  o.localisation = false;
  o.economy = false;
  o.sounds = false;
  o.screens = false;
  o.map = false;
  o.online = false;
  return o;
}

WorldOptions WorldOptions::Bare() {
  WorldOptions o = Headless();
  o.possibleMoves = false;
  return o;
}

World::World(const WorldOptions& options) : options_(options) {
  RegisterGameKinds();
  if (!options_.data.empty()) {
    std::filesystem::create_directories(options_.data);
    platform::PlayerPrefs::Open(options_.data / "prefs.sqlite");
    openedPrefs_ = true;
    if (options_.online)
      platform::OnlineClients::Set(platform::OnlineClients::Make(platform::OnlineClientSettings::Load(), options_.data));
  }
  engine_ = std::make_unique<platform::Engine>();
  if (options_.seed) platform::Random::InitState(*options_.seed);
  if (options_.audio) engine_->Get<platform::Audio>().SetBackend(options_.audio);
  Build();
}

World::~World() {
  // The engine goes first: the economy controller stores when it is disabled.
  engine_.reset();
  if (openedPrefs_) platform::PlayerPrefs::Close();
  LevelManager::LevelSource = nullptr;
  ResetClassWideValues();
}

void World::ReloadScene() {
  engine_->LoadScene("game");
  Build();
}

platform::SilentAudio* World::silentAudio() { return engine_->Get<platform::Audio>().silent(); }

void World::Build() {
  auto& scene = engine_->scene();
  auto* cameraObject = scene.CreateObject("Main Camera");
  cameraObject->tag = "MainCamera";
  cameraObject->transform().SetPosition({0, 0, -10});
  camera_ = cameraObject->AddComponent<platform::Camera>();
  camera_->orthographicSize = 5.3f;
  camera_->backgroundColor = {0.13f, 0.09f, 0.25f, 1};

  if (options_.localisation)
    scene.CreateObject("LocalizationManager")->AddComponent<Quillet::Scripts::Localization::LocalizationManager>();
  if (options_.online)
    scene.CreateObject("InitGoogleService")->AddComponent<Quillet::Scripts::Online::InitGoogleService>();
  // The economy controller fills the level controller's economy hooks and answers the
  // map's taps (it opens the level start).
  if (options_.economy) scene.CreateObject("InitScript")->AddComponent<Quillet::Scripts::Core::InitScript>();
  pool_ = scene.CreateObject("Pooler")->AddComponent<Quillet::Scripts::Items::ObjectPooler>();
  scene.CreateObject("FieldsParent");
  if (options_.levelSource) LevelManager::LevelSource = options_.levelSource;
  levelManager_ = scene.CreateObject("LevelManager")->AddComponent<LevelManager>();
  if (options_.possibleMoves) ai_ = scene.CreateObject("AI")->AddComponent<Quillet::Scripts::AI>();
  // Levels with a tutorial wait for its move in every runner (the window, replay, sim).
  scene.CreateObject("Tutorial")->AddComponent<Quillet::Scripts::Core::TutorialManager>();
  if (options_.sounds) {
    platform::GameObject* holder = scene.CreateObject("SoundBase");
    sounds_ = holder->AddComponent<platform::SoundBase>();
    sounds::RegisterAll(*sounds_);
    holder->AddComponent<MusicPlayer>();
  }
  if (!options_.screens) return;
  Quillet::Scripts::Menus::BuildScreens(scene);

  if (options_.map) {
    Quillet::Scripts::Map::MapBuildOptions mo;
    mo.camera = camera_;
    map_ = Quillet::Scripts::Map::BuildLevelsMap(scene, mo);
  }
  if (map_) {
    Quillet::Scripts::Map::LevelsMap::PointerOverUi = [] { return Quillet::Scripts::Menus::Ui::PointerConsumed(); };
  } else {
    scene.CreateObject("LevelStartInsteadOfMap")->AddComponent<LevelStartInsteadOfMap>();
  }
  const int level = options_.level > 0 ? options_.level : (map_ ? 0 : 1);
  if (level > 0) Quillet::Scripts::Prefs::OpenLevel().Set(level);
  // The level controller enters the map in its first frame; the level start opens after.
  if (level > 0 && map_) engine_->scheduler().Invoke(0.1f, [level] { ScreenSet::OpenLevelStart(level); });
}

// ---- Boards as text ----------------------------------------------------------------------

namespace {
constexpr const char* kKindLetters = "omjpvhistx";  // by ItemsTypes value
}

char KindLetter(int t) { return t >= 0 && t < 10 ? kKindLetters[t] : '?'; }

int KindOfLetter(char c) {
  for (int i = 0; i < 10; ++i)
    if (kKindLetters[i] == c) return i;
  return -1;
}

std::vector<std::string> BoardRows(const Quillet::Scripts::Level::FieldBoard* f) {
  std::vector<std::string> rows;
  if (!f) return rows;
  for (int r = 0; r < f->fieldData.maxRows; ++r) {
    std::string row;
    for (int c = 0; c < f->fieldData.maxCols; ++c) {
      if (c) row += ' ';
      const auto* s = f->GetSquare(c, r);
      if (!s || s->IsNone()) row += "##";
      else if (!s->item) row += "..";
      else {
        const int col = s->item->colorableComponent ? s->item->color() : -1;
        row += (col >= 0 && col <= 9) ? char('0' + col) : '-';
        row += KindLetter(int(s->item->currentType));
      }
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace glimmerdale::game
