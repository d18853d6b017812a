/*
 * Stores player data when the window pauses or quits, and turns a JSON script into SDL mouse and
 * key events. Parse checks the whole script and sorts it by frame; Play then takes the steps that
 * are due, resolves their places against the live scene and queues events in pending_, pushing
 * those whose frame has come. Resolving needs a current engine for objects, a level manager for
 * cells and, for scaling, the window given to SetScriptWindow. Play has to be called with rising
 * frame numbers, since a step is consumed once and its later events wait for later calls.
 */
#include "app/GameScene.h"

#include "board/Square.h"
#include "economy/InitScript.h"
#include "turn/LevelManager.h"
#include "menus/MenuReference.h"
#include "menus/Screens.h"
#include "menus/Ui.h"
#include "platform/Log.h"
#include "platform/JsonRead.h"
#include "platform/PlayerPrefs.h"
#include "platform/Render.h"
#include "platform/Scene.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace glimmerdale::app {

namespace {

using Quillet::Scripts::GameState;
using Quillet::Scripts::Core::LevelManager;
using Quillet::Scripts::Menus::MenuReference;
using Quillet::Scripts::Menus::ScreenSet;

}  // namespace

void OnAppPause(bool paused, bool pausePlay) {
  // Only the Playing state opens the pause menu, so a tutorial or an ending level does not, and a
  // menu already on screen gets no second one over it.
  if (paused && pausePlay && LevelManager::GetGameStatus() == GameState::Playing && !ScreenSet::AnyMenuShown())
    MenuReference::ShowMenu(MenuReference::Get().Pause.get(), true);
  Quillet::Scripts::Core::InitScript::ApplicationPause(paused);
  // Saving comes last so that preferences changed by the menu or the economy in this call are
  // stored too.
  if (paused) platform::PlayerPrefs::Save();
}

void OnAppQuit() {
  Quillet::Scripts::Core::InitScript::ApplicationQuit();
  platform::PlayerPrefs::Save();
}


// ---- Scripted input -------------------------------------------------------------------

namespace {

// Walks a path such as "MenuPlay/Play": the first name is looked up in the whole scene, each later
// one among the direct children of the object just found. Null when any part is missing, when the
// path is empty or when no engine is running.
platform::GameObject* FindPath(const std::string& path) {
  platform::Engine* e = platform::Engine::CurrentOrNull();
  if (!e) return nullptr;
  std::stringstream in(path);
  std::string name;
  platform::GameObject* go = nullptr;
  while (std::getline(in, name, '/')) {
    if (!go) {
      go = e->scene().Find(name, true);
    } else {
      platform::GameObject* next = nullptr;
      // There is no early exit, so among children sharing a name the last one is taken.
      for (platform::GameObject* c : go->transform().children())
        if (c->name == name) next = c;
      go = next;
    }
    if (!go) return nullptr;
  }
  return go;
}

// Borrowed, not owned: the window must outlive any resolving of places. While null, drawable
// pixels count as window points.
SDL_Window* gScriptWindow = nullptr;

// Drawable pixels (bottom-left origin) to window points (top-left origin).
platform::Vector2 WorldToWindow(platform::Vector3 world) {
  // On a high-density screen the two sizes differ. With a 1080x1920 drawable in a 540x960 window,
  // the drawable point (540, 1440) is scaled by 0.5 and flipped to (270, 240).
  const platform::Vector2 s = Quillet::Scripts::Menus::Ui::ScreenPoint(world);
  const float dw = float(platform::Camera::screenWidth()), dh = float(platform::Camera::screenHeight());
  int ww = int(dw), wh = int(dh);
  if (gScriptWindow) SDL_GetWindowSize(gScriptWindow, &ww, &wh);
  const float sx = ww > 0 ? float(ww) / dw : 1.f, sy = wh > 0 ? float(wh) / dh : 1.f;
  return {s.x * sx, (dh - s.y) * sy};
}

}  // namespace

// A place of a step: [x, y] window points, {"world": [x, y]}, {"cell": [col, row]} or
// {"object": "Path/To/Object"}, with numbers in a sane range.
bool PlaceIsWellFormed(const nlohmann::json& place) {
  std::string reason;
  // Cells must be whole numbers within 1000 of zero, other coordinates any number within 100000.
  // The reason for a refusal is dropped, as callers only need yes or no.
  auto pair = [&](const nlohmann::json& v, bool whole) {
    double x = 0;
    int c = 0;
    return v.is_array() && v.size() == 2 &&
           std::all_of(v.begin(), v.end(), [&](const nlohmann::json& e) {
             return whole ? platform::Json::ToInt(e, c, -1000, 1000, reason)
                          : platform::Json::ToNumber(e, x, -1e5, 1e5, reason);
           });
  };
  if (place.is_array()) return pair(place, false);
  if (!place.is_object()) return false;
  // When an object holds several of these keys, the first in the order world, cell, object
  // decides; ResolvePlace tests them in the same order.
  if (place.contains("world")) return pair(place["world"], false);
  if (place.contains("cell")) return pair(place["cell"], true);
  if (place.contains("object")) return place["object"].is_string();
  return false;
}

void SetScriptWindow(SDL_Window* window) { gScriptWindow = window; }

// On false, window is left as it was.
bool ResolvePlace(const nlohmann::json& place, platform::Vector2& window) {
  if (!PlaceIsWellFormed(place)) return false;
  if (place.is_array() && place.size() == 2 && place[0].is_number() && place[1].is_number()) {
    window = {place[0].get<float>(), place[1].get<float>()};
    return true;
  }
  if (!place.is_object()) return false;
  if (place.contains("world")) {
    const auto& w = place["world"];
    if (!w.is_array() || w.size() != 2) return false;
    window = WorldToWindow({w[0].get<float>(), w[1].get<float>(), 0});
    return true;
  }
  if (place.contains("cell")) {
    const auto& c = place["cell"];
    LevelManager* lm = LevelManager::THIS.get();
    // A cell needs a level manager and a square at that position, so a well-formed cell can still
    // fail here, for example outside the field.
    if (!lm || !c.is_array() || c.size() != 2) return false;
    auto* sq = lm->GetSquare(c[0].get<int>(), c[1].get<int>());
    if (!sq) return false;
    window = WorldToWindow(sq->transform().position());
    return true;
  }
  if (place.contains("object")) {
    platform::GameObject* go = FindPath(place["object"].get<std::string>());
    // A hidden object counts as not found, so a script cannot click where nothing is shown.
    if (!go || !go->activeInHierarchy()) return false;
    window = WorldToWindow(go->transform().position());
    return true;
  }
  return false;
}

bool InputScript::Load(const std::string& file, std::string& error) {
  std::string why;
  auto j = platform::Json::ParseFile(file, why);
  if (!j) {
    error = file + ": " + why;
    return false;
  }
  return Parse(*j, error);
}

bool InputScript::Parse(const nlohmann::json& root, std::string& error) {
  // Both arms are references, so the list is not copied. An object without "events" falls through
  // to the array test and is refused there.
  const nlohmann::json& list = root.is_object() && root.contains("events") ? root["events"] : root;
  if (!list.is_array()) {
    error = "expected an array of steps";
    return false;
  }
  steps_.clear();
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& s = list[i];
    const std::string where = "step " + std::to_string(i);
    if (!s.is_object() || !s.contains("frame") || !s.contains("do")) {
      error = where + ": expected {\"frame\": N, \"do\": ...}";
      return false;
    }
    // An hour of frames at most; a drag of at most ten seconds.
    Step st;
    platform::Json::Fields f(s, "", where);
    f.Int("frame", st.frame, 0, 60 * 60 * 60);
    f.String("do", st.action, 16);
    f.Int("frames", st.frames, 1, 600);
    f.String("key", st.key, 64);
    if (f.failed()) {
      error = f.error().substr(2);  // no file name here: the caller names the file
      return false;
    }
    // An absent place becomes a JSON null, which the checks below treat as missing.
    st.at = s.value("at", nlohmann::json());
    st.to = s.value("to", nlohmann::json());
    const bool pointer = st.action == "down" || st.action == "move" || st.action == "up" || st.action == "tap" ||
                         st.action == "drag";
    const bool key = st.action == "key" || st.action == "keydown" || st.action == "keyup";
    if (!pointer && !key) {
      error = where + ": unknown action \"" + st.action + "\"";
      return false;
    }
    if (pointer && !PlaceIsWellFormed(st.at)) {
      error = where + ": \"at\" must be {\"cell\": [col, row]}, {\"object\": PATH} or {\"world\": [x, y]}";
      return false;
    }
    if (st.action == "drag" && !st.to.is_null() && !PlaceIsWellFormed(st.to)) {
      error = where + ": \"to\" must be {\"cell\": [col, row]}, {\"object\": PATH} or {\"world\": [x, y]}";
      return false;
    }
    if (pointer && st.at.is_null()) {
      error = where + ": \"at\" is missing";
      return false;
    }
    if (st.action == "drag" && st.to.is_null()) {
      error = where + ": \"to\" is missing";
      return false;
    }
    // A key step without a name has an empty one, which SDL does not know either, so it is refused
    // here.
    if (key && SDL_GetKeyFromName(st.key.c_str()) == SDLK_UNKNOWN) {
      error = where + ": unknown key \"" + st.key + "\"";
      return false;
    }
    steps_.push_back(std::move(st));
  }
  // Steps may be listed in any order, but Play stops at the first one not yet due, so they must be
  // sorted. The stable sort keeps a "down" and an "up" of the same frame in file order.
  std::stable_sort(steps_.begin(), steps_.end(), [](const Step& a, const Step& b) { return a.frame < b.frame; });
  next_ = 0;
  return true;
}

// After the last step is taken its events may still wait: a lone tap at frame 10 is finished only
// once Play(11) has pushed the release.
bool InputScript::finished() const { return next_ >= steps_.size() && pending_.empty(); }

void InputScript::Play(int frame) {
  // Steps of this frame become SDL events now or in later frames.
  for (; next_ < steps_.size() && steps_[next_].frame <= frame; ++next_) {
    const Step& s = steps_[next_];
    if (s.action == "key" || s.action == "keydown" || s.action == "keyup") {
      const SDL_Keycode k = SDL_GetKeyFromName(s.key.c_str());
      // "key" passes both tests and so queues a press and a release.
      if (s.action != "keyup") pending_.push_back({frame, SDL_KEYDOWN, {}, k});
      if (s.action != "keydown") pending_.push_back({frame + 1, SDL_KEYUP, {}, k});
      continue;
    }
    platform::Vector2 at, to;
    // Both ends of a drag are fixed now, so a target that moves during the drag is not followed. A
    // step whose place is not found is dropped, not tried again.
    if (!ResolvePlace(s.at, at) || (s.action == "drag" && !ResolvePlace(s.to, to))) {
      platform::Log::Warn("input script: step at frame {}: its place cannot be found now", s.frame);
      continue;
    }
    if (s.action == "down") pending_.push_back({frame, SDL_MOUSEBUTTONDOWN, at});
    else if (s.action == "move") pending_.push_back({frame, SDL_MOUSEMOTION, at});
    else if (s.action == "up") pending_.push_back({frame, SDL_MOUSEBUTTONUP, at});
    else if (s.action == "tap") {
      pending_.push_back({frame, SDL_MOUSEBUTTONDOWN, at});
      pending_.push_back({frame + 1, SDL_MOUSEBUTTONUP, at});
    } else {
      pending_.push_back({frame, SDL_MOUSEBUTTONDOWN, at});
      // With 4 frames from x = 100 to 180, starting at frame 10, the moves come in frames 11 to 14
      // at x = 120, 140, 160 and 180, and the release in frame 15.
      for (int i = 1; i <= s.frames; ++i) {
        const float t = float(i) / float(s.frames);
        pending_.push_back({frame + i, SDL_MOUSEMOTION, {at.x + (to.x - at.x) * t, at.y + (to.y - at.y) * t}});
      }
      pending_.push_back({frame + s.frames + 1, SDL_MOUSEBUTTONUP, to});
    }
  }
  std::vector<Pending> later;
  // Events leave in the order they were queued, so with taps at frames 10 and 11 the first release
  // goes out before the second press.
  for (const Pending& p : pending_) {
    if (p.frame > frame) {
      later.push_back(p);
      continue;
    }
    SDL_Event e{};
    e.type = p.type;
    if (p.type == SDL_KEYDOWN || p.type == SDL_KEYUP) {
      e.key.keysym.sym = p.key;
      e.key.keysym.scancode = SDL_GetScancodeFromKey(p.key);
      e.key.state = p.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    } else if (p.type == SDL_MOUSEMOTION) {
      e.motion.x = int(p.window.x);
      e.motion.y = int(p.window.y);
      // SDL does not update its own mouse state for pushed events, so the held button is written
      // into each motion, a plain "move" included.
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = p.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = int(p.window.x);
      e.button.y = int(p.window.y);
    }
    SDL_PushEvent(&e);
  }
  pending_ = std::move(later);
}

}  // namespace glimmerdale::app
