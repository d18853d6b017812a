#pragma once
// The window's own part of the game (the world itself is built by game/World.h): the
// storing points of the window, the back key, and the scripted input that drives the
// window in end-to-end runs.
#include "platform/Engine.h"
#include "platform/Math.h"

#include <nlohmann/json.hpp>

#include <SDL.h>

#include <string>
#include <vector>

namespace glimmerdale::app {

// The storing points of the window: going to the background or losing focus pauses play
// (the pause menu opens) and stores the player's data; coming back resumes the economy's
// timers; quitting stores once more.
// `pausePlay`: a level being played opens its pause menu.
void OnAppPause(bool paused, bool pausePlay = true);
void OnAppQuit();

// A timed list of input events, replayed into the SDL event queue frame by frame.
//
// The file is a JSON array of steps (or an object with "events": [...]); each step has
// "frame" (the loop frame it plays in) and "do":
//   "down", "move", "up"  — the primary mouse button at "at";
//   "tap"                 — down at "at", up one frame later;
//   "drag"                — down at "at", moving to "to" over "frames" frames (default 8),
//                           up one frame after;
//   "key", "keydown", "keyup" — the key "key" (an SDL key name: "Escape", "W", ...);
//                           "key" is down then up one frame later.
// A place ("at", "to") is one of:
//   [x, y]                — window pixels, top-left origin;
//   {"world": [x, y]}     — a world point through the main camera;
//   {"cell": [col, row]}  — the centre of a cell of the field being played;
//   {"object": "A/B/C"}   — the centre of a scene object found by its name path (the
//                           first name anywhere in the scene, then children by name),
//                           e.g. "MenuPlay/Play".
// Places are resolved in the frame the step plays, so they follow the camera.
class InputScript {
 public:
  // False with the reason in `error` for a file that cannot be read or a malformed step.
  bool Load(const std::string& file, std::string& error);
  bool Parse(const nlohmann::json& j, std::string& error);
  // Pushes the SDL events of loop frame `frame` (call from LoopOptions::beforeFrame).
  void Play(int frame);
  bool finished() const;

 private:
  struct Step {
    int frame = 0;
    std::string action;
    nlohmann::json at, to;
    int frames = 8;
    std::string key;
  };
  struct Pending {
    int frame = 0;
    Uint32 type = 0;
    platform::Vector2 window{};
    SDL_Keycode key = SDLK_UNKNOWN;
  };
  std::vector<Step> steps_;
  std::vector<Pending> pending_;
  size_t next_ = 0;
};

// Window pixels (top-left origin) of a place of the script (see above); false when it
// cannot be found now.
bool PlaceIsWellFormed(const nlohmann::json& place);
bool ResolvePlace(const nlohmann::json& place, platform::Vector2& window);
// The window whose points the script's places are converted to.
void SetScriptWindow(SDL_Window* window);

}  // namespace glimmerdale::app
