#include "platform/sdl/SdlInput.h"

#include "platform/Render.h"

#include <algorithm>

namespace platform::sdl {

KeyCode KeyFromSdl(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return KeyCode(int(KeyCode::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (key - SDLK_F1));
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;  // a phone's back button
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return KeyCode::Minus;
    case SDLK_EQUALS: return KeyCode::Equals;
    case SDLK_COMMA: return KeyCode::Comma;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_SLASH: return KeyCode::Slash;
    default: return KeyCode::None;
  }
}

SdlInput::SdlInput(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) { Measure(); }

void SdlInput::Measure() {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &dw, &dh);
  if (dw <= 0 || dh <= 0) {
    dw = ww;
    dh = wh;
  }
  drawW_ = std::max(dw, 1);
  drawH_ = std::max(dh, 1);
  scaleX_ = ww > 0 ? float(drawW_) / float(ww) : 1.f;
  scaleY_ = wh > 0 ? float(drawH_) / float(wh) : 1.f;
}

void SdlInput::SyncScreenSize(Input& input) {
  Measure();
  input.SetScreenSize(drawW_, drawH_);
  Camera::SetScreenSize(drawW_, drawH_);
}

Vector2 SdlInput::ToScreen(float windowX, float windowY) const {
  return {windowX * scaleX_, float(drawH_) - windowY * scaleY_};
}

int SdlInput::FingerId(SDL_FingerID id, bool make) {
  auto it = fingers_.find(id);
  if (it != fingers_.end()) return it->second;
  if (!make) return -1;
  // The lowest number no finger down uses, so ids stay small (0 for a lone finger).
  int n = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == n; })) ++n;
  fingers_[id] = n;
  return n;
}

bool SdlInput::Handle(const SDL_Event& e, Input& input) {
  QueuedInput& q = input.queue();
  auto button = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;  // made up from a finger
      const int b = button(e.button.button);
      if (b < 0) return false;
      mouse_ = ToScreen(float(e.button.x), float(e.button.y));
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      buttons_[b] = down;
      if (down) q.PointerDown(mouse_, b);
      else q.PointerUp(mouse_, b);
      return true;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      mouse_ = ToScreen(float(e.motion.x), float(e.motion.y));
      q.PointerMove(mouse_);
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;  // made up from the mouse
      const Vector2 p{e.tfinger.x * float(drawW_), float(drawH_) - e.tfinger.y * float(drawH_)};
      if (e.type == SDL_FINGERDOWN) {
        const int id = FingerId(e.tfinger.fingerId, true);
        fingerAt_[id] = p;
        q.TouchDown(id, p);
      } else {
        const int id = FingerId(e.tfinger.fingerId, false);
        if (id < 0) return false;  // a finger that went down before we looked
        if (e.type == SDL_FINGERMOTION) {
          fingerAt_[id] = p;
          q.TouchMove(id, p);
        } else {
          q.TouchUp(id, p);
          fingers_.erase(e.tfinger.fingerId);
          fingerAt_.erase(id);
        }
      }
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const KeyCode k = KeyFromSdl(e.key.keysym.sym);
      if (k == KeyCode::None) return false;
      if (e.type == SDL_KEYDOWN) {
        if (e.key.repeat) return true;
        keysHeld_[e.key.keysym.sym] = k;
        q.KeyDown(k);
      } else {
        keysHeld_.erase(e.key.keysym.sym);
        q.KeyUp(k);
      }
      return true;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
        SyncScreenSize(input);
        return true;
      }
      return false;
    default: return false;
  }
}

void SdlInput::ReleaseAll(Input& input) {
  QueuedInput& q = input.queue();
  for (int b = 0; b < 3; ++b)
    if (buttons_[b]) {
      q.PointerUp(mouse_, b);
      buttons_[b] = false;
    }
  for (const auto& [id, p] : fingerAt_) q.TouchUp(id, p);
  fingers_.clear();
  fingerAt_.clear();
  for (const auto& [sym, k] : keysHeld_) q.KeyUp(k);
  keysHeld_.clear();
}

}  // namespace platform::sdl
