// The game window. Until the level flow and its screens are in place, the window shows a
// level's first field as it is built for play (cells, blocks, walls, teleports and items),
// with its name and limit; Esc (the back key) quits.
#include "app/Commands.h"

#include "board/FieldBoard.h"
#include "items/ObjectPooler.h"
#include "level/LevelData.h"
#include "level/LevelFormat.h"
#include "level/LevelManager.h"
#include "targets/TargetEditorScriptable.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/Screenshot.h"
#include "platform/sdl/SdlWindow.h"
#include "sounds/Sounds.h"

#include <algorithm>
#include <chrono>
#include <iostream>

namespace glimmerdale::app {

namespace {

using Quillet::Scripts::GameState;
using Quillet::Scripts::LIMIT;
using Quillet::Scripts::Core::LevelManager;
using Quillet::Scripts::Items::ObjectPooler;
using Quillet::Scripts::Level::FieldBoard;
using Quillet::Scripts::Level::LevelData;

platform::TextLabel* Label(platform::Scene& scene, const std::string& text, platform::Vector3 at, int size,
                           platform::Color color) {
  auto* go = scene.CreateObject("Label");
  go->transform().SetPosition(at);
  auto* label = go->AddComponent<platform::TextLabel>();
  label->text = text;
  label->fontSize = size;
  label->color = color;
  label->outlineColor = {0.1f, 0.05f, 0.2f, 1};
  label->outlineWidth = 2;
  return label;
}

// Builds the first field of `levelNum` as the level start does, centred under the camera.
FieldBoard* BuildPreview(platform::Engine& engine, int levelNum, std::string& caption) {
  platform::ContentErrors errs;
  const std::string path = "Levels/Level_" + std::to_string(levelNum);
  auto json = platform::Resources::LoadJson(path, &errs);
  if (!json) return nullptr;
  auto catalogue = Quillet::Scripts::TargetScripts::TargetSystem::TargetEditorScriptable::Load();
  Quillet::Scripts::Level::Format::ReadContext ctx;
  ctx.file = path + ".json";
  ctx.level = levelNum;
  ctx.catalogue = catalogue.get();
  auto record = Quillet::Scripts::Level::Format::ReadLevel(*json, ctx, errs);
  if (!record || record->fields.empty()) return nullptr;
  auto level = std::make_shared<LevelData>(std::move(*record));
  level->levelNum = levelNum;

  auto& scene = engine.scene();
  auto* lm = scene.CreateObject("LevelManager")->AddComponent<LevelManager>();
  lm->levelData = level;
  lm->GameStatus = GameState::PrepareGame;  // shown as built, without the level start
  scene.CreateObject("Pooler")->AddComponent<ObjectPooler>();
  auto* field = scene.CreateObject("Field")->AddComponent<FieldBoard>();
  field->fieldData = level->fields[0];
  field->squaresArray.assign(size_t(field->fieldData.maxRows) * size_t(field->fieldData.maxCols), nullptr);
  lm->fieldBoards.push_back(field);
  lm->CurrentSubLevel(1);
  field->CreateField();

  // Items entering from above the entry cells stay hidden until they are inside the field.
  const float half = field->squareWidth / 2;
  platform::Vector3 a = field->GetSquare(0, 0)->transform().position();
  platform::Vector3 b = field->GetSquare(field->fieldData.maxCols - 1, field->fieldData.maxRows - 1)->transform().position();
  platform::SpriteMask::SetFieldRect(platform::Rect{std::min(a.x, b.x) - half, std::min(a.y, b.y) - half,
                                                    std::abs(b.x - a.x) + 2 * half, std::abs(b.y - a.y) + 2 * half});
  caption = "Level " + std::to_string(levelNum) + "  ·  " + std::to_string(level->limit) +
            (level->limitType == LIMIT::MOVES ? " moves" : " seconds");
  return field;
}

}  // namespace

int RunWindow(const CommonOptions& o) {
  platform::sdl::SdlVideo video;
  if (!video.ok()) {
    std::cerr << "glimmerdale: no display to open the game window on (" << video.error() << ")\n";
    return 1;
  }
  std::string error;
  auto window = platform::sdl::Window::Open({}, error);
  if (!window) {
    std::cerr << "glimmerdale: cannot open the game window (" << error << ")\n";
    return 1;
  }
  // The engine is made after the window so that it (and the audio device it holds) goes first.
  platform::Engine engine;
  platform::Random::InitState(o.seed ? o.seed : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(DataDir(o));
  platform::PlayerPrefs::Open(DataDir(o) / "prefs.sqlite");

  auto audio = platform::sdl::SdlAudio::OpenOrSilent();
  if (auto* a = dynamic_cast<platform::sdl::SdlAudio*>(audio.get()))
    sounds::ForEachClip([&](const sounds::SoundInfo& s, const sounds::Pcm& p) {
      a->AddClip(std::string(s.name), p.samples.data(), p.frames(), p.channels, p.sampleRate);
    });
  engine.Get<platform::Audio>().SetBackend(audio);

  auto& scene = engine.scene();
  auto* cameraObject = scene.CreateObject("Main Camera");
  cameraObject->tag = "MainCamera";
  cameraObject->transform().SetPosition({0, 0, -10});
  auto* camera = cameraObject->AddComponent<platform::Camera>();
  camera->orthographicSize = 5.3f;
  camera->backgroundColor = {0.13f, 0.09f, 0.25f, 1};

  std::string caption;
  const int levelNum = o.level > 0 ? o.level : 1;
  if (!BuildPreview(engine, levelNum, caption)) {
    std::cerr << "glimmerdale: level " << levelNum << " cannot be shown (see the log)\n";
    return 1;
  }
  // The captions ride with the camera, which frames the field (the level controller moves
  // it onto the field once the field is ready).
  const FieldBoard* field = LevelManager::THIS ? LevelManager::THIS->field() : nullptr;
  if (field) camera->orthographicSize = LevelManager::THIS->CameraSizeFor(*field);
  const float top = camera->orthographicSize;
  Label(scene, "Glimmerdale", {0, top - 1.2f, 0}, 110, {1, 0.89f, 0.47f, 1})->transform().SetParent(&cameraObject->transform(), false);
  Label(scene, caption, {0, top - 2.2f, 0}, 60, {0.9f, 0.9f, 1, 1})->transform().SetParent(&cameraObject->transform(), false);

  platform::sdl::LoopOptions options;
  options.onStore = [] { platform::PlayerPrefs::Save(); };
  options.onEvent = [&](const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  };
  if (o.frames > 0) {
    options.frameLimit = o.frames;
    options.fixedFrameTime = true;
  }
  if (!o.screenshot.empty())
    options.afterDraw = [&](platform::sdl::LoopFrame& f) {
      if (o.frames > 0 && f.index + 1 == o.frames) platform::sdl::SaveScreenshot(window->renderer(), o.screenshot);
    };
  platform::sdl::SdlApp app(engine, *window, options);
  app.Run();
  platform::PlayerPrefs::Close();
  return 0;
}

}  // namespace glimmerdale::app
