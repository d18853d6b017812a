// The game window: the level map, the level start, play and the screens around it, with
// real pointer, keyboard and game controller input (Esc, a controller's B or a phone's
// back key is the back key). For scripted runs the window can replay timed input events
// and save screenshots at given frames.
#include "app/Commands.h"
#include "app/GameScene.h"
#include "game/World.h"

#include "platform/Atlas.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Languages.h"
#include "platform/Log.h"
#include "menus/SettingsScreen.h"
#include "online/CloudPrefsManager.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlLanguages.h"
#include "platform/sdl/Screenshot.h"
#include "platform/sdl/SdlWindow.h"
#include "sounds/Sounds.h"
#include "turn/LevelManager.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>

namespace glimmerdale::app {

namespace {

using Quillet::Scripts::GameState;
using Quillet::Scripts::Core::LevelManager;

// The board as JSON lines, for comparing a window run with a replay of the same moves:
// "ready" when play begins, "turn" after every turn end.
class BoardLog {
 public:
  bool Open(const std::string& file) {
    out_.open(file, std::ios::binary | std::ios::trunc);
    if (!out_) return false;
    turnEnd_ = platform::Subscription<>(LevelManager::OnTurnEnd, [this] { Write("turn"); });
    return true;
  }
  // Once a frame: notes play beginning.
  void Frame() {
    if (!out_.is_open()) return;
    const GameState s = LevelManager::GetGameStatus();
    // Play begins in Playing, or in a tutorial waiting for its move (which then goes on
    // into Playing without beginning again).
    auto inPlay = [](GameState g) { return g == GameState::Playing || g == GameState::Tutorial; };
    if (inPlay(s) && !inPlay(last_) && last_ != GameState::Pause) Write("ready");
    last_ = s;
  }

 private:
  void Write(const char* event) {
    LevelManager* lm = LevelManager::THIS.get();
    if (!lm) return;
    nlohmann::json j;
    j["event"] = event;
    j["moveID"] = lm->moveID;
    j["board"] = game::BoardRows(lm->field());
    out_ << j.dump() << '\n';
    out_.flush();
  }
  std::ofstream out_;
  platform::Subscription<> turnEnd_;
  GameState last_ = GameState::Map;
};

}  // namespace

int RunWindow(const CommonOptions& o) {
  // Options are checked before anything opens: a bad one ends the run with one line.
  if (o.frames < 0) {
    std::cerr << "glimmerdale: --frames must be 1 or more, got " << o.frames << "\n";
    return 2;
  }
  std::string dataError;
  if (!PrepareDataDir(o, dataError)) {
    std::cerr << "glimmerdale: " << dataError << "\n";
    return 2;
  }
  // Screenshots by frame.
  std::map<int, std::vector<std::string>> shots;
  for (const std::string& s : o.screenshotsAt) {
    const auto colon = s.find(':');
    int frame = -1;
    try {
      size_t used = 0;
      if (colon != std::string::npos) frame = std::stoi(s.substr(0, colon), &used);
      if (used != colon) frame = -1;
    } catch (const std::exception&) {
      frame = -1;
    }
    if (frame < 0 || colon + 1 >= s.size()) {
      std::cerr << "glimmerdale: --screenshot-at expects FRAME:FILE, got '" << s << "'\n";
      return 2;
    }
    shots[frame].push_back(s.substr(colon + 1));
  }
  InputScript script;
  if (!o.inputScript.empty()) {
    std::string error;
    if (!script.Load(o.inputScript, error)) {
      std::cerr << "glimmerdale: --input-script: " << error << "\n";
      return 2;
    }
  }

  platform::sdl::WindowOptions windowOptions;
  if (!o.windowSize.empty()) {
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(o.windowSize.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 160 || h < 160 || w > 8192 ||
        h > 8192) {
      std::cerr << "glimmerdale: --window expects WIDTHxHEIGHT (160 to 8192 pixels each), got '" << o.windowSize
                << "'\n";
      return 2;
    }
    windowOptions.width = w;
    windowOptions.height = h;
  }

  platform::sdl::SdlVideo video;
  if (!video.ok()) {
    std::cerr << "glimmerdale: no display to open the game window on (" << video.error() << ")\n";
    return 1;
  }
  std::string error;
  auto window = platform::sdl::Window::Open(windowOptions, error);
  if (!window) {
    std::cerr << "glimmerdale: cannot open the game window (" << error << ")\n";
    return 1;
  }
  SetScriptWindow(window->window());
  {
    // The pictures are drawn for a phone's full-size screen; a window whose short side is
    // small shows them at half size or less, so the atlas keeps them at half size (a
    // quarter of the memory) and the scaled draws sample less.
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(window->renderer(), &ow, &oh);
    const int shortSide = std::min(ow, oh);
    platform::Atlas::SetRegisteredScale(shortSide > 0 && shortSide <= 640 ? 0.5f : 1.f);
  }
  // The whole game, made after the window so that the engine (and the audio device it
  // holds) goes first.
  std::shared_ptr<platform::AudioBackend> audio = platform::sdl::SdlAudio::OpenOrSilent();
  if (auto* a = dynamic_cast<platform::sdl::SdlAudio*>(audio.get()))
    sounds::ForEachClip([&](const sounds::SoundInfo& s, const sounds::Pcm& p) {
      a->AddClip(std::string(s.name), p.samples.data(), p.frames(), p.channels, p.sampleRate);
    });
  if (!o.audioLog.empty()) {
    auto log = std::make_shared<platform::AudioLog>(audio, o.audioLog);
    if (!log->ok()) {
      std::cerr << "glimmerdale: --audio-log: cannot write " << o.audioLog << "\n";
      return 2;
    }
    audio = log;
  }
  game::WorldOptions wo;
  wo.seed = o.seed ? o.seed : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  wo.data = DataDir(o);
  wo.audio = audio;
  wo.map = !o.noMap;
  wo.level = o.level > 0 ? o.level : (o.noMap ? 1 : 0);
  // The system's preferred languages, read through SDL, before the localisation starts.
  platform::SetLanguages(std::make_shared<platform::sdl::SdlLanguages>());
  game::World world(wo);
  platform::Engine& engine = world.engine();
  BoardLog boardLog;
  if (!o.boardLog.empty() && !boardLog.Open(o.boardLog)) {
    std::cerr << "glimmerdale: --board-log: cannot write " << o.boardLog << "\n";
    return 2;
  }

  platform::sdl::LoopOptions options;
  const bool scripted = o.frames > 0 || !o.inputScript.empty() || !shots.empty();
  // A scripted run stores but is never paused by the focus of a window nobody sees.
  options.onStore = [scripted] { OnAppPause(true, !scripted); };
  options.onEvent = [](const SDL_Event& e) {
    if (e.type == SDL_QUIT || e.type == SDL_APP_TERMINATING) OnAppQuit();
    if (e.type == SDL_APP_DIDENTERFOREGROUND ||
        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED))
      OnAppPause(false, false);
  };
  // The back key is the screens' (closing the top pop-up, pausing play, and on the map the
  // quit question, whose "Quit" ends the game here).
  Quillet::Scripts::Menus::Exit::QuitApplication = [] {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  };
  // A cloud download reloads the play scene: between two frames, never inside one.
  bool reloadScene = false;
  Quillet::Scripts::Online::CloudPrefsManager::LoadScene = [&reloadScene](const std::string&) { reloadScene = true; };
  if (o.frames > 0) options.frameLimit = o.frames;
  if (scripted) {
    options.fixedFrameTime = true;
    options.pace = false;
  }
  options.beforeFrame = [&](platform::sdl::LoopFrame& f) {
    if (reloadScene) {
      reloadScene = false;
      world.ReloadScene();
    }
    if (!o.inputScript.empty()) script.Play(f.index);
  };
  // Focus changes of an unseen window must not pause a scripted run.
  if (scripted) options.pauseWhenInactive = false;
  // A screenshot that cannot be written fails the run (after it has ended normally).
  int failedShots = 0;
  auto save = [&](const std::string& file) {
    std::string why;
    if (platform::sdl::SaveScreenshot(window->renderer(), file, &why)) return;
    std::cerr << "glimmerdale: cannot write the screenshot " << file << " (" << why << ")\n";
    ++failedShots;
  };
  options.afterDraw = [&](platform::sdl::LoopFrame& f) {
    boardLog.Frame();
    if (auto it = shots.find(f.index); it != shots.end())
      for (const std::string& file : it->second) save(file);
    if (!o.screenshot.empty() && o.frames > 0 && f.index + 1 == o.frames) save(o.screenshot);
  };
  platform::sdl::SdlApp app(engine, *window, options);
  app.Run();
  OnAppQuit();
  return failedShots ? 1 : 0;
}

}  // namespace glimmerdale::app
