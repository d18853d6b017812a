#include "platform/sdl/SdlApp.h"

#include "platform/Input.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform::sdl {

namespace {
#ifdef __GLIBC__
// Freed memory that malloc may keep before it is handed back, and how often that is looked at.
constexpr size_t kKeepFreeBytes = size_t(4) << 20;
constexpr int kTrimCheckFrames = 60;
#endif
}  // namespace

SdlApp::SdlApp(Engine& engine, Window& window, LoopOptions options)
    : engine_(engine),
      window_(window),
      options_(std::move(options)),
      renderer_(window.renderer(), options_.atlas),
      lastEvent_(SDL_GetPerformanceCounter()),
      input_(window.window(), window.renderer()) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(window.renderer(), &info) == 0) vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  refreshRate_ = std::max(window.RefreshRate(), 1.f);
  input_.SyncScreenSize(engine_.Get<Input>());
}

double SdlApp::Seconds(uint64_t from, uint64_t to) const {
  return double(to - from) / double(SDL_GetPerformanceFrequency());
}

void SdlApp::Store() {
  if (options_.onStore) options_.onStore();
}

void SdlApp::SetFocusLost(bool lost) {
  if (lost == focusLost_) return;
  const bool was = paused();
  focusLost_ = lost && options_.pauseWhenInactive;
  if (lost) {
    // Whatever is held now is let go: its release will not reach us.
    input_.ReleaseAll(engine_.Get<Input>());
    Store();
  }
  if (was && !paused()) lastStep_ = 0;  // the pause is not game time
}

void SdlApp::SetBackground(bool background) {
  const bool was = paused();
  background_ = background && options_.pauseWhenInactive;
  if (was && !paused()) lastStep_ = 0;
}

void SdlApp::HandleEvent(const SDL_Event& e) {
  Input& in = engine_.Get<Input>();
  lastEvent_ = SDL_GetPerformanceCounter();
  switch (e.type) {
    case SDL_QUIT:
      Store();
      quit_ = true;
      break;
    case SDL_APP_TERMINATING:
      Store();
      quit_ = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      Store();
      SetBackground(true);
      break;
    case SDL_APP_DIDENTERBACKGROUND: SetBackground(true); break;
    case SDL_APP_WILLENTERFOREGROUND: break;  // not drawn yet: wait for "did"
    case SDL_APP_DIDENTERFOREGROUND: SetBackground(false); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: SetFocusLost(true); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocusLost(false); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: renderer_.Invalidate(); break;  // the picture must be shown again
        default:
          renderer_.Invalidate();
          input_.Handle(e, in);  // size changes
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
    case SDL_RENDER_TARGETS_RESET:
      renderer_.ReleaseTextures();
      renderer_.Invalidate();
      break;
    default: input_.Handle(e, in); break;
  }
  if (options_.onEvent) options_.onEvent(e);
}

bool SdlApp::RunFrame() {
  const uint64_t frameStart = SDL_GetPerformanceCounter();
  LoopFrame f{frames_, paused(), *this};
  if (options_.beforeFrame) options_.beforeFrame(f);

  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  if (quit_) return false;

  if (!paused()) {
    float dt = options_.fixedDelta;
    if (!options_.fixedFrameTime) {
      const uint64_t now = SDL_GetPerformanceCounter();
      // The first frame (and the first after a pause) stands for one display interval.
      dt = lastStep_ ? float(Seconds(lastStep_, now)) : 1.f / refreshRate_;
      lastStep_ = now;
    }
    engine_.Step(dt);
  }
  // A run at the display's pace presents only a changed picture; scripted runs (a fixed
  // frame time) draw every frame, so that every frame can be saved.
  const bool drawn = options_.fixedFrameTime ? (renderer_.Draw(engine_), true) : renderer_.DrawIfChanged(engine_);
  f.paused = paused();
  if (drawn) {
    if (options_.afterDraw) options_.afterDraw(f);
    SDL_RenderPresent(window_.renderer());
    unchangedFrames_ = 0;
  } else {
    ++unchangedFrames_;
  }
#ifdef __GLIBC__
  // Loading a scene (at start the atlas painted on every core, the sounds made, the first
  // textures; later a level's objects and texts) leaves freed memory inside malloc's heaps,
  // where the next small allocation above it keeps it from being handed back, and glibc
  // raises its threshold for mapping big blocks on their own as they are freed, so later
  // big blocks land in the heap too. Every second or so, freed memory beyond a few
  // megabytes goes back to the system.
  if (frames_ % kTrimCheckFrames == kTrimCheckFrames / 2 && mallinfo2().fordblks > kKeepFreeBytes) malloc_trim(0);
#endif
  ++frames_;
  Pace(frameStart);
  return !quit_ && !(options_.frameLimit > 0 && frames_ >= options_.frameLimit);
}

void SdlApp::Rest() {
  // Nothing on screen moved: sleep until an event comes or the next routine or timed
  // callback is due, and at most restInterval, so that routines waiting on something else
  // still look at it a few times a second.
  float longest = options_.restInterval;
  if (Idle()) longest = std::max(longest, options_.idleRestInterval);
  double wait = double(std::max(longest, 0.001f));
  if (!paused()) wait = std::min(wait, engine_.SecondsUntilNextWake());
  const int ms = int(std::ceil(wait * 1000.0));
  if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
  nextFrame_ = 0;
}

bool SdlApp::Idle() const { return Seconds(lastEvent_, SDL_GetPerformanceCounter()) >= double(options_.idleAfter); }

void SdlApp::Pace(uint64_t frameStart) {
  if (!options_.pace) return;
  // Two frames in a row without a change: the picture stands still, so rest.
  if (unchangedFrames_ >= 2) return Rest();
  const double now = Seconds(0, SDL_GetPerformanceCounter());
  double interval = 1.0 / double(refreshRate_);
  // A player who has not touched anything for a while watches only the board's own small
  // motions (a hint's swell, the tutorial's hand): they are drawn at the idle rate.
  const bool idle = options_.idleFps > 0 && Idle();
  if (paused()) interval = 1.0 / double(std::max(options_.pausedFps, 0.5f));
  else if (idle) interval = std::max(interval, 1.0 / double(options_.idleFps));
  else if (vsync_) interval *= 0.5;  // presenting waited already; this only catches a present that does not
  const double started = Seconds(0, frameStart);
  // Some drivers say they wait for the display and do not: after enough frames that came
  // much faster than the display runs, pace by the clock instead.
  if (vsync_ && !paused()) {
    fastFrames_ = now - started < 0.6 / double(refreshRate_) ? fastFrames_ + 1 : 0;
    if (fastFrames_ >= 30) {
      vsync_ = false;
      Log::Info("window: presenting does not wait for the display; frames are paced by the clock");
      interval *= 2;
    }
  }
  // A deadline that moves on by whole intervals keeps the average rate even though
  // SDL_Delay counts in milliseconds; after a stall (or a change of rate) it starts again
  // from this frame.
  if (nextFrame_ <= 0 || now - nextFrame_ > interval || nextFrame_ - started > 2 * interval) nextFrame_ = started;
  nextFrame_ += interval;
  const double wait = nextFrame_ - now;
  if (wait > 0.0005) SDL_Delay(Uint32(std::lround(wait * 1000.0)));
}

int SdlApp::Run() {
  while (RunFrame()) {
  }
  return frames_;
}

int RunLoop(Engine& engine, Window& window, LoopOptions options) {
  SdlApp app(engine, window, std::move(options));
  return app.Run();
}

}  // namespace platform::sdl
