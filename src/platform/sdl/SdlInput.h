#pragma once
// SDL input events into the engine's Input queue.
//
// Positions become drawable pixels (on a high-DPI display a window point is several
// pixels) with the origin at the bottom-left and y up, as Input expects. The mouse drives
// pointer events with its buttons (left 0, right 1, middle 2); fingers drive touch events
// (SDL reports them normalised to the window, so they are scaled to its drawable size).
// Mouse events SDL makes up from touches, and touches it makes up from the mouse, are
// skipped so nothing arrives twice. Keys go by KeyFromSdl; key repeats are not presses.
#include "platform/Input.h"

#include <SDL.h>

#include <map>

namespace platform::sdl {

// The Input key for an SDL key; KeyCode::None for keys the game has no name for.
KeyCode KeyFromSdl(SDL_Keycode key);

class SdlInput {
 public:
  // `renderer` tells the drawable size (null: the window's own size is used).
  SdlInput(SDL_Window* window, SDL_Renderer* renderer);

  // Feeds one event to `input`'s queue; true when it was an input event it used.
  bool Handle(const SDL_Event& e, Input& input);

  // Tells Input and Camera the drawable size (at start and when the window changes).
  void SyncScreenSize(Input& input);
  // Releases every button, finger and key still held (the window lost focus: their "up"
  // would otherwise never come).
  void ReleaseAll(Input& input);

  // From window coordinates (points, top-left origin) to Input's pixels.
  Vector2 ToScreen(float windowX, float windowY) const;
  int drawableWidth() const { return drawW_; }
  int drawableHeight() const { return drawH_; }

 private:
  void Measure();
  int FingerId(SDL_FingerID id, bool make);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  int drawW_ = 1, drawH_ = 1;
  float scaleX_ = 1, scaleY_ = 1;  // drawable pixels per window point
  std::map<SDL_FingerID, int> fingers_;
  std::map<int, Vector2> fingerAt_;
  bool buttons_[3] = {false, false, false};
  Vector2 mouse_{};
  std::map<SDL_Keycode, KeyCode> keysHeld_;
};

}  // namespace platform::sdl
