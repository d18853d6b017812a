/*
 * Turns SDL's mouse, touch, keyboard and controller events into calls on the engine's input queue.
 * Handle takes one event at a time, converts positions with the sizes that Measure last read, and
 * notes what is now held down. Those notes let ReleaseAll and ReleasePad send the missing releases
 * when focus or a controller is lost. Controller buttons and the left stick both pass through
 * PadPress, which merges sources of the same key into one press.
 */
#include "platform/sdl/SdlInput.h"

#include "platform/Render.h"

#include <algorithm>

namespace platform::sdl {

KeyCode KeyFromSdl(SDL_Keycode key) {
  // Letters, digits and function keys are mapped by their distance from the first of the run:
  // SDLK_c is 2 past SDLK_a and becomes KeyCode::A + 2. This holds as long as KeyCode lists each
  // run in the same unbroken order.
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

KeyCode PadFromSdl(SDL_GameControllerButton button) {
  // The d-pad gives the same four keys as the left stick in StickAxis, so one key can have two
  // sources; PadPress sorts that out.
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::PadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::PadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::PadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::PadRight;
    case SDL_CONTROLLER_BUTTON_A: return KeyCode::PadA;
    case SDL_CONTROLLER_BUTTON_B: return KeyCode::PadB;
    case SDL_CONTROLLER_BUTTON_X: return KeyCode::PadX;
    case SDL_CONTROLLER_BUTTON_Y: return KeyCode::PadY;
    case SDL_CONTROLLER_BUTTON_START: return KeyCode::PadStart;
    case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::PadBack;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return KeyCode::PadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return KeyCode::PadRightShoulder;
    default: return KeyCode::None;
  }
}

SdlInput::SdlInput(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {
  Measure();
  // Without the controller layer the keyboard and pointer still work.
  controllerLayer_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!controllerLayer_) SDL_Log("no game controllers: %s", SDL_GetError());
}

SdlInput::~SdlInput() {
  // Controllers are closed while their subsystem is still up, and the subsystem is given back only
  // if the constructor managed to start it.
  for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
  controllers_.clear();
  if (controllerLayer_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInput::PadPress(Input& input, SDL_JoystickID id, int source, KeyCode key, bool down) {
  QueuedInput& q = input.queue();
  const auto slot = std::make_pair(id, source);
  const bool held = padHeld_.count(slot) > 0;
  // A source already in the asked state is ignored. The stick relies on this, as it sends the same
  // direction again with each movement.
  if (down == held) return;
  // A key another source of the same controller holds is pressed and released once.
  auto heldElsewhere = [&] {
    return std::any_of(padHeld_.begin(), padHeld_.end(), [&](const auto& h) { return h.first != slot && h.second == key; });
  };
  // With d-pad left held, pushing the stick left adds a second slot but no KeyDown. Letting go of
  // the d-pad then sends nothing, and KeyUp goes out when the stick comes back too. The check
  // covers the slots of all controllers, so two pads holding the same key also make one press.
  if (down) {
    if (!heldElsewhere()) q.KeyDown(key);
    padHeld_[slot] = key;
  } else {
    padHeld_.erase(slot);
    if (!heldElsewhere()) q.KeyUp(key);
  }
}

void SdlInput::StickAxis(Input& input, SDL_JoystickID id, int axis, int value) {
  if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  const bool x = axis == SDL_CONTROLLER_AXIS_LEFTX;
  // Sources -1..-4: the two ends of each axis (y grows downwards).
  const int negSource = x ? -1 : -3, posSource = x ? -2 : -4;
  const KeyCode neg = x ? KeyCode::PadLeft : KeyCode::PadUp, pos = x ? KeyCode::PadRight : KeyCode::PadDown;
  // Between the two thresholds a direction stays as it was.
  if (value <= -kStickPress) PadPress(input, id, negSource, neg, true);
  else if (value > -kStickRelease) PadPress(input, id, negSource, neg, false);
  // The negative end is dealt with first, so a jump from -20000 to 20000 in one event releases
  // left before it presses right.
  if (value >= kStickPress) PadPress(input, id, posSource, pos, true);
  else if (value < kStickRelease) PadPress(input, id, posSource, pos, false);
}

void SdlInput::ReleasePad(Input& input, SDL_JoystickID id) {
  // The slots are copied out first because PadPress erases from padHeld_, which would break a loop
  // running over it. A negative id selects the slots of every controller.
  std::vector<std::pair<SDL_JoystickID, int>> held;
  for (const auto& [slot, key] : padHeld_)
    if (id < 0 || slot.first == id) held.push_back(slot);
  for (const auto& slot : held) PadPress(input, slot.first, slot.second, padHeld_[slot], false);
}

void SdlInput::Measure() {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &dw, &dh);
  // Without a usable renderer size the window's own size stands in, which makes both scales 1.
  if (dw <= 0 || dh <= 0) {
    dw = ww;
    dh = wh;
  }
  // Kept at 1 or more, so a window with no area yet still gives a valid screen size and scales
  // that are not zero.
  drawW_ = std::max(dw, 1);
  drawH_ = std::max(dh, 1);
  scaleX_ = ww > 0 ? float(drawW_) / float(ww) : 1.f;
  scaleY_ = wh > 0 ? float(drawH_) / float(wh) : 1.f;
}

void SdlInput::SyncScreenSize(Input& input) {
  // Measured anew before telling the others, so Input, Camera and the conversions in this class
  // work with the same size.
  Measure();
  input.SetScreenSize(drawW_, drawH_);
  Camera::SetScreenSize(drawW_, drawH_);
}

Vector2 SdlInput::ToScreen(float windowX, float windowY) const {
  // For an 800x600 window drawn at 1600x1200 the scales are 2, and the window point (100, 50)
  // becomes (200, 1200 - 100) = (200, 1100).
  return {windowX * scaleX_, float(drawH_) - windowY * scaleY_};
}

// SDL's finger ids can be any large number, so each finger gets a small one for as long as it is
// down. With 0 and 2 in use, the next finger gets 1. When `make` is false an unknown finger gives
// -1 and nothing is stored.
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
  // Buttons beyond the three known ones give -1 and are turned away before they can index
  // buttons_.
  auto button = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;  // made up from a finger
      const int b = button(e.button.button);
      if (b < 0) return false;
      // The position and the button's state are kept as well as queued, because ReleaseAll needs a
      // place to release the button at.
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
      // Finger positions run from 0 to 1 from the top-left, so they are scaled by the drawable
      // size and flipped: (0.25, 0.25) on 1600x1200 becomes (400, 900).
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
          // Forgetting the finger frees its number for the next one to go down.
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
        // A repeat counts as used but queues nothing. After ReleaseAll, a key that is still
        // physically down therefore stays released until it is pressed afresh.
        if (e.key.repeat) return true;
        keysHeld_[e.key.keysym.sym] = k;
        q.KeyDown(k);
      } else {
        keysHeld_.erase(e.key.keysym.sym);
        q.KeyUp(k);
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      if (!controllerLayer_) return false;
      SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);  // a device index here
      if (!c) return false;
      // Later events name the controller by its instance id, not by the device index used to open
      // it, so the map is keyed by the instance id.
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      if (controllers_.count(id)) SDL_GameControllerClose(c);  // already open: SDL counts the opens
      else controllers_[id] = c;
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = controllers_.find(e.cdevice.which);  // an instance id here
      if (it == controllers_.end()) return false;
      // The keys are released before the entry goes, because button and stick events from a
      // controller not in controllers_ are dropped and could not end the press later.
      ReleasePad(input, it->first);
      SDL_GameControllerClose(it->second);
      controllers_.erase(it);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (!controllers_.count(e.cbutton.which)) return false;
      const KeyCode k = PadFromSdl(SDL_GameControllerButton(e.cbutton.button));
      if (k == KeyCode::None) return false;
      // The button's own number serves as the source; a repeated down or up changes nothing.
      PadPress(input, e.cbutton.which, e.cbutton.button, k, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (!controllers_.count(e.caxis.which)) return false;
      StickAxis(input, e.caxis.which, e.caxis.axis, e.caxis.value);
      return true;
    case SDL_WINDOWEVENT:
      // SDL can send both events for one resize; measuring twice gives the same result.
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
  // With the finger map emptied, a late move or lift of one of these fingers finds no number in
  // Handle and is ignored, so no second TouchUp follows.
  fingers_.clear();
  fingerAt_.clear();
  for (const auto& [sym, k] : keysHeld_) q.KeyUp(k);
  keysHeld_.clear();
  // The -1 releases the pad keys on every controller but leaves the controllers open. A stick
  // still pushed past the threshold presses again with its next movement.
  ReleasePad(input, -1);
}

}  // namespace platform::sdl
