#pragma once
// The window's frame loop: events in, one engine step, the picture out.
//
// A frame: the beforeFrame hook; every pending SDL event (input goes to the engine's
// Input queue, window size changes to Input and Camera, focus and background switch the
// pause); one Engine::Step with the real time since the last step (the engine clamps long
// frames) or the fixed frame time; the scene drawn through SdlRenderer; the afterDraw
// hook (screenshots are read here, before presenting); present; then waiting for the
// next frame: vsync when the renderer has it, else SDL_Delay to the display's refresh
// interval. A frame whose picture equals the last one drawn is neither drawn nor
// presented; after two such frames the loop rests: it sleeps on SDL's event queue until
// an event comes, the engine's next timed routine or callback is due, or restInterval
// has passed, so a still window costs next to nothing while timers stay on time and
// anything that starts moving is drawn at the display's rate again.
//
// Paused (the window lost focus, or the app went to the background) the engine is not
// stepped, the picture stands (shown again only when the window is exposed) and the
// time spent paused never reaches the engine. onStore is called when focus is lost, when the app is about to go
// to the background or to be ended by the system, and on quit, so the game can store the
// player's data while it still can. SDL_QUIT ends the loop cleanly.
//
// For scripted end-to-end runs: a frame limit, hooks before every frame (push SDL events
// with SDL_PushEvent there; they are handled in the same frame) and after every drawing,
// and a fixed frame time, which steps exactly fixedDelta per frame whatever the wall
// clock says, so runs repeat frame for frame (set pace = false to also run as fast as
// possible).
#include "platform/Atlas.h"
#include "platform/Engine.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <cstdint>
#include <functional>

namespace platform::sdl {

class SdlApp;

struct LoopFrame {
  int index = 0;        // frames run by this loop before this one
  bool paused = false;  // this frame is not stepping the engine
  SdlApp& app;
};

struct LoopOptions {
  int frameLimit = 0;              // end after this many frames; 0 = until quit
  bool fixedFrameTime = false;
  float fixedDelta = 1.f / 60.f;
  bool pace = true;                // wait for the display between frames
  bool pauseWhenInactive = true;
  float pausedFps = 10;            // redraws a second while paused
  // At rest (the picture unchanged two frames in a row) the loop sleeps on events until
  // the next routine or timed callback is due, and at most this long between steps.
  float restInterval = 0.1f;
  // With no event (input, window) for idleAfter seconds, frames that do change are drawn
  // at most idleFps times a second (0 = always at the display's rate), and a rest lasts
  // up to idleRestInterval.
  float idleFps = 30;
  float idleAfter = 3;
  float idleRestInterval = 0.25f;
  const Atlas* atlas = nullptr;    // null: Atlas::Get()

  std::function<void(LoopFrame&)> beforeFrame;
  std::function<void(LoopFrame&)> afterDraw;
  std::function<void(const SDL_Event&)> onEvent;  // every event, after the loop's own handling
  std::function<void()> onStore;
};

class SdlApp {
 public:
  // The window (and its renderer) must outlive the app.
  SdlApp(Engine& engine, Window& window, LoopOptions options = {});

  // Runs until quit or the frame limit; returns the number of frames run.
  int Run();
  // One frame; false when the loop should end.
  bool RunFrame();
  void Quit() { quit_ = true; }

  Engine& engine() { return engine_; }
  Window& window() { return window_; }
  SdlRenderer& renderer() { return renderer_; }
  SdlInput& input() { return input_; }
  LoopOptions& options() { return options_; }
  int frames() const { return frames_; }
  bool paused() const { return focusLost_ || background_; }
  bool quitting() const { return quit_; }
  bool vsync() const { return vsync_; }
  float refreshRate() const { return refreshRate_; }

 private:
  void HandleEvent(const SDL_Event& e);
  void SetFocusLost(bool lost);
  void SetBackground(bool background);
  void Store();
  void Pace(uint64_t frameStart);
  void Rest();
  bool Idle() const;
  double Seconds(uint64_t from, uint64_t to) const;

  Engine& engine_;
  Window& window_;
  LoopOptions options_;
  SdlRenderer renderer_;
  uint64_t lastEvent_ = 0;     // performance counter at the last event handled
  SdlInput input_;
  bool vsync_ = false;
  float refreshRate_ = 60;
  bool quit_ = false;
  bool focusLost_ = false;
  bool background_ = false;
  int frames_ = 0;
  uint64_t lastStep_ = 0;      // performance counter at the last step; 0 = none yet
  double nextFrame_ = 0;       // seconds on the performance clock
  int fastFrames_ = 0;         // frames in a row that presenting did not slow down
  int unchangedFrames_ = 0;    // frames in a row whose picture equalled the last one drawn
};

// Runs the loop over `engine` in `window`; returns the number of frames run.
int RunLoop(Engine& engine, Window& window, LoopOptions options = {});

}  // namespace platform::sdl
