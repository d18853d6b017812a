#pragma once
// SDL input events into the engine's Input queue.
//
// Positions become drawable pixels (on a high-DPI display a window point is several
// pixels) with the origin at the bottom-left and y up, as Input expects. The mouse drives
// pointer events with its buttons (left 0, right 1, middle 2); fingers drive touch events
// (SDL reports them normalised to the window, so they are scaled to its drawable size).
// Mouse events SDL makes up from touches, and touches it makes up from the mouse, are
// skipped so nothing arrives twice. Keys go by KeyFromSdl; key repeats are not presses.
//
// Game controllers go through SDL's game controller layer: every controller SDL reports
// (at start and when plugged in) is opened, its buttons become the Pad keys (PadFromSdl)
// and its left stick the d-pad: pushed to kStickPress or beyond it presses that direction, and
// the press ends when the stick comes back under kStickRelease. A controller unplugged
// releases what it held.
#include "platform/Input.h"

#include <SDL.h>

#include <map>

namespace platform::sdl {

// The Input key for an SDL key; KeyCode::None for keys the game has no name for.
KeyCode KeyFromSdl(SDL_Keycode key);
// The Input key for a game controller button; KeyCode::None for the ones the game ignores.
KeyCode PadFromSdl(SDL_GameControllerButton button);

inline constexpr int kStickPress = 16000;
inline constexpr int kStickRelease = 8000;

class SdlInput {
 public:
  // `renderer` tells the drawable size (null: the window's own size is used).
  SdlInput(SDL_Window* window, SDL_Renderer* renderer);
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Controllers open now.
  size_t controllers() const { return controllers_.size(); }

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
  // Open controllers by instance id, and the Pad keys each holds down.
  bool controllerLayer_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  std::map<std::pair<SDL_JoystickID, int>, KeyCode> padHeld_;  // (controller, button or -1..-4 stick)
  void PadPress(Input& input, SDL_JoystickID id, int source, KeyCode key, bool down);
  void StickAxis(Input& input, SDL_JoystickID id, int axis, int value);
  void ReleasePad(Input& input, SDL_JoystickID id);
};

}  // namespace platform::sdl
