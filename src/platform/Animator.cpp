/*
 * Advances a clip timer for each animator and turns the time it crosses into callbacks and state
 * changes. Parameter setters only store a value and raise transitionsDirty_; Update later runs
 * CheckTransitions, moves time_ on and hands the crossed interval to SendEvents, which calls out
 * through Send. Enter is the one place that changes state_, and it counts entries_ so that code
 * returning from a callback can tell its state was left or restarted. Callbacks may play another
 * state, add clips or destroy the animator, so nothing read before one is relied on after it
 * without a check. Clips and transitions sit in a graph shared between clones, which Own copies
 * before a change.
 */
#include "platform/Animator.h"
#include "platform/JsonRead.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Template.h"

#include <algorithm>
#include <cmath>

namespace platform {

// ---- Parameters ------------------------------------------------------------------------

namespace {
// A name never set reads as the fallback and is not added to the map. A condition on an unset
// parameter therefore compares with false, 0.0 or 0.
template <class Map, class V>
V Lookup(const Map& m, std::string_view name, V fallback) {
  auto it = m.find(name);
  return it == m.end() ? fallback : it->second;
}
// The key string is built only the first time a name is stored; later calls find it by string_view
// and overwrite the value in place.
template <class Map, class V>
void Store(Map& m, std::string_view name, V v) {
  auto it = m.find(name);
  if (it == m.end()) m.emplace(std::string(name), v);
  else it->second = v;
}
}  // namespace

// Every setter raises the flag even when the value is unchanged, which also takes Update off its
// short path for the next frame.
void Animator::SetTrigger(std::string_view name) { Store(triggers_, name, true); transitionsDirty_ = true; }
void Animator::ResetTrigger(std::string_view name) { Store(triggers_, name, false); transitionsDirty_ = true; }
bool Animator::IsTriggerSet(std::string_view name) const { return Lookup(triggers_, name, false); }
void Animator::SetBool(std::string_view name, bool v) { Store(bools_, name, v); transitionsDirty_ = true; }
bool Animator::GetBool(std::string_view name) const { return Lookup(bools_, name, false); }
void Animator::SetFloat(std::string_view name, float v) { Store(floats_, name, v); transitionsDirty_ = true; }
float Animator::GetFloat(std::string_view name) const { return Lookup(floats_, name, 0.f); }
void Animator::SetInteger(std::string_view name, int v) { Store(ints_, name, v); transitionsDirty_ = true; }
int Animator::GetInteger(std::string_view name) const { return Lookup(ints_, name, 0); }

// ---- States and clips ------------------------------------------------------------------

const AnimationClip* Animator::FindClip(std::string_view clip) const {
  // The pointer leads into the graph's vector, so it must not be kept across AddClip or Configure,
  // which may move or replace the clips.
  for (const auto& c : graph_->clips)
    if (c.name == clip) return &c;
  return nullptr;
}

// A state needs no clip: being the default, the target of a transition or the "next" of a clip is
// enough. A name that appears only as a transition's "from" does not count.
bool Animator::HasState(std::string_view state) const {
  if (state.empty()) return false;
  if (state == default_ || FindClip(state)) return true;
  for (const auto& t : graph_->transitions)
    if (t.to == state) return true;
  for (const auto& c : graph_->clips)
    if (c.next == state) return true;
  return false;
}

float Animator::GetClipLength(std::string_view clip) const {
  if (const AnimationClip* c = FindClip(clip)) return c->length;
  Log::Warn("Animator: no clip \"{}\"", clip);
  return 0;
}

// time_ keeps growing after a one-shot clip has ended, hence the cap. With a length of 0.5 and
// time_ at 0.75, a looping clip gives 1.5 and a one-shot gives 1.
float Animator::GetNormalizedTime() const {
  const AnimationClip* c = FindClip(state_);
  if (!c || c->length <= 0) return 0;
  const float n = time_ / c->length;
  return c->loop ? n : std::min(n, 1.f);
}

void Animator::Play(std::string_view state, float normalizedTime) {
  if (!HasState(state)) {
    Log::Warn("Animator on \"{}\": no state \"{}\" to play", gameObject().name, state);
    return;
  }
  const AnimationClip* c = FindClip(state);
  // Starting part-way skips the events before that point, since Update sends only from time_
  // onwards: 0.5 into a clip of 0.5 s starts at 0.25, and an event at 0.1 is not sent. A state
  // without a clip starts at 0.
  Enter(std::string(state), c ? Clamp01(normalizedTime) * c->length : 0);
}

void Animator::Enter(const std::string& state, float time) {
  state_ = state;
  time_ = time;
  held_ = false;
  // Counted even when the same state is entered again; comparing names would miss a restart made
  // by a callback.
  ++entries_;
  // Which transitions apply depends on the current state, so a trigger left waiting for another
  // "from" state gets a new look here.
  transitionsDirty_ = true;
  stateClipValid_ = false;
}

void AnimatorGraph::Add(AnimationClip clip) {
  // SendEvents stops at the first event past its interval, so it needs this order. The sort is
  // stable, so events with equal times are sent as they were authored.
  std::stable_sort(clip.events.begin(), clip.events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  for (auto& c : clips)
    if (c.name == clip.name) { c = std::move(clip); return; }
  clips.push_back(std::move(clip));
}

const std::shared_ptr<const AnimatorGraph>& Animator::EmptyGraph() {
  static const auto empty = std::make_shared<const AnimatorGraph>();  // never changed
  return empty;
}

// Copies the graph on the first change. The use count covers the common empty graph, which its
// static pointer always holds as well, so an animator built in code never writes into it. Later
// changes by the same sole owner reuse the copy.
AnimatorGraph& Animator::Own() {
  if (shared_ || graph_.use_count() > 1) graph_ = std::make_shared<AnimatorGraph>(*graph_);
  shared_ = false;
  return const_cast<AnimatorGraph&>(*graph_);  // made by this animator, never shared since
}

void Animator::AddClip(AnimationClip clip) {
  Own().Add(std::move(clip));
  // The new clip may belong to the current state, which had none until now, or replace its clip
  // with one that has events. Clearing this makes Update search again and work out quiet_ anew.
  stateClipValid_ = false;
}

void Animator::AddTransition(AnimatorTransition t) {
  Own().transitions.push_back(std::move(t));
  transitionsDirty_ = true;
}

void Animator::SetDefaultState(std::string state) {
  default_ = std::move(state);
  // Conditions without a "from" are tested against the default state. The flag also brings Update
  // off its short path, so an animator with no state yet enters the new default.
  transitionsDirty_ = true;
}

// Event listeners are kept; only parameters, state and time start over. Without a default the
// state becomes empty.
void Animator::Rebind() {
  triggers_.clear();
  bools_.clear();
  floats_.clear();
  ints_.clear();
  if (!default_.empty()) Enter(default_, 0);
  else Enter({}, 0);
}

// ---- Events ----------------------------------------------------------------------------

Event<>::Token Animator::OnEvent(const std::string& function, std::function<void()> fn) {
  return listeners_[function].Subscribe(std::move(fn));
}

void Animator::RemoveEventListener(const std::string& function, Event<>::Token token) {
  // Uses find so that an unknown name adds no entry. An entry whose last listener has gone stays
  // in the map.
  auto it = listeners_.find(function);
  if (it != listeners_.end()) it->second.Unsubscribe(token);
}

void Animator::Send(const std::string& function) {
  // The token is held by its own pointer, so it can still be read after a listener has destroyed
  // the animator. It must be checked after each callback, before any member is touched.
  const auto life = this->life();
  if (auto it = listeners_.find(function); it != listeners_.end()) it->second.Raise();
  if (!life->alive) return;
  onAnyEvent.Raise(function);
  if (!life->alive) return;
  for (IAnimationEventReceiver* r : gameObject().GetComponents<IAnimationEventReceiver>()) {
    // A receiver may destroy another one (or the object) while handling the event.
    auto* c = dynamic_cast<Component*>(r);
    if (c && !c->IsAlive()) continue;
    r->OnAnimationEvent(function);
    if (!life->alive) return;
  }
}

bool Animator::SendEvents(size_t clipIndex, float from, float to, bool atEnd, uint64_t entry) {
  if (clipIndex >= graph_->clips.size()) return true;
  // Most steps cross no event: skip to the first one due before holding the life token.
  size_t first = 0;
  const auto& events = graph_->clips[clipIndex].events;
  while (first < events.size() && events[first].time < from) ++first;
  if (first == events.size() || events[first].time > to || (events[first].time == to && !atEnd)) return true;
  const auto life = this->life();
  // The clip is looked up through graph_ on each pass, bounds included, because the previous
  // callback may have replaced the graph or the clip's events.
  for (size_t i = first; clipIndex < graph_->clips.size() && i < graph_->clips[clipIndex].events.size(); ++i) {
    const AnimationEvent& ev = graph_->clips[clipIndex].events[i];
    if (ev.time < from) continue;
    if (ev.time > to || (ev.time == to && !atEnd)) break;
    const std::string function = ev.function;  // the clip may change under the callback
    Send(function);
    // The life check must come first, as entries_ belongs to the animator.
    if (!life->alive || entries_ != entry) return false;
  }
  return true;
}

// ---- Frame -----------------------------------------------------------------------------

bool Animator::CheckTransitions() {
  // Makes at most one move per call. After a move the flag stays up, because Enter raises it, so a
  // chain of transitions advances one state per frame; it is cleared only when a full pass finds
  // nothing to do.
  if (!transitionsDirty_) return false;
  for (auto& t : graph_->transitions) {
    if (t.kind == AnimatorTransition::Kind::Trigger) {
      if (!t.from.empty() && t.from != state_) continue;
      auto it = triggers_.find(t.parameter);
      if (it == triggers_.end() || !it->second) continue;
      // Consumed before entering; otherwise a trigger without a "from" would restart its state
      // every frame.
      it->second = false;
      Enter(t.to, 0);
      return true;
    }
    // A condition holds for many frames: it moves only out of its own "from" state (or
    // the default state), so it cannot cut a clip short that a trigger started.
    if (t.from.empty() ? state_ != default_ : t.from != state_) continue;
    if (state_ == t.to) continue;
    bool holds = false;
    switch (t.kind) {
      case AnimatorTransition::Kind::Bool: holds = GetBool(t.parameter) == t.boolValue; break;
      // Both float comparisons are strict: with "greater" 0.5, a value of exactly 0.5 does not
      // move.
      case AnimatorTransition::Kind::FloatGreater: holds = GetFloat(t.parameter) > t.floatValue; break;
      case AnimatorTransition::Kind::FloatLess: holds = GetFloat(t.parameter) < t.floatValue; break;
      case AnimatorTransition::Kind::IntEquals: holds = GetInteger(t.parameter) == t.intValue; break;
      case AnimatorTransition::Kind::Trigger: break;
    }
    if (holds) {
      Enter(t.to, 0);
      return true;
    }
  }
  transitionsDirty_ = false;
  return false;
}

void Animator::Awake() {
  // A state already entered by Play is kept.
  if (state_.empty() && !default_.empty()) Enter(default_, 0);
}

void Animator::OnEnable() {
  // The pool turns items off and on: a re-enabled animator starts over, as a fresh one.
  if (everEnabled_ && !keepStateOnDisable) Rebind();
  // The first enabling does not rebind, so parameters and a state set before it survive.
  everEnabled_ = true;
}

void Animator::Update() {
  // A state with nothing to send however long it runs, and no change since the last
  // frame: only its time runs on (most animators, most frames).
  if (quiet_ && stateClipValid_ && !transitionsDirty_) {
    time_ += Time::deltaTime() * speed;
    return;
  }
  if (state_.empty() && !default_.empty()) Enter(default_, 0);
  // Runs before the time step, so a state entered here starts at 0 and already covers this frame's
  // time, including its events at 0.
  if (transitionsDirty_) CheckTransitions();

  const float dt = Time::deltaTime() * speed;
  const float prev = time_;
  time_ += dt;
  if (!stateClipValid_) {
    // The clip count serves as the index for "no clip".
    stateClip_ = graph_->clips.size();
    for (size_t i = 0; i < graph_->clips.size(); ++i)
      if (graph_->clips[i].name == state_) { stateClip_ = i; break; }
    stateClipValid_ = true;
  }
  const size_t idx = stateClip_;
  // No clip, a clip that ended and holds, or a loop without events.
  quiet_ = idx == graph_->clips.size() || held_ ||
           (graph_->clips[idx].loop && graph_->clips[idx].length > 0 && graph_->clips[idx].events.empty());
  // With a speed of 0 or below no events are sent and no clip ends.
  if (idx == graph_->clips.size() || held_ || dt <= 0) return;

  const uint64_t entry = entries_;
  const float len = graph_->clips[idx].length;
  // A looping clip of length 0 cannot be divided into loops, so it is handled below as a one-shot.
  if (graph_->clips[idx].loop && len > 0) {
    // A looping clip without events has nothing to send however far it ran.
    if (graph_->clips[idx].events.empty()) return;
    // Events of every loop the step ran through; a time of `length` is the next loop's 0.
    float a = prev - std::floor(prev / len) * len;
    float left = dt;
    // With a length of 1, a step of 1.5 from 2.75 sends [0.75, 1), then [0, 1), then [0, 0.25).
    // The cap bounds the work of one frame when the step is far longer than the clip; time_
    // already holds the whole step, so events beyond the cap are not sent later.
    for (int guard = 0; guard < 1000; ++guard) {
      const float b = a + left;
      if (b < len) { SendEvents(idx, a, b, false, entry); return; }
      if (!SendEvents(idx, a, len, false, entry)) return;
      left = b - len;
      a = 0;
    }
    return;
  }

  // The last step is cut at the clip's length and includes it: from 0.48 to 0.51 in a clip of 0.5
  // s, an event at 0.5 is still sent. A clip of length 0 ends on its first step.
  const bool atEnd = time_ >= len;
  if (!SendEvents(idx, prev, atEnd ? len : time_, atEnd, entry)) return;
  if (!atEnd) return;
  const std::string next = graph_->clips[idx].next.empty() ? default_ : graph_->clips[idx].next;
  // A clip whose next state is itself holds rather than restarts, until Enter clears held_.
  // Otherwise the next state starts at 0, and the time run past the end is not carried over.
  if (next.empty() || next == state_) held_ = quiet_ = true;  // stays on its last frame
  else Enter(next, 0);
}

// ---- Template settings -----------------------------------------------------------------

std::shared_ptr<const AnimatorGraph> Animator::ReadGraph(Settings& s) {
  auto graph = std::make_shared<AnimatorGraph>();
  const nlohmann::json& j = s.raw();
  if (s.Has("clips")) {
    const auto& arr = j.at("clips");
    if (!arr.is_array()) s.Fail("clips", "expected an array of clips");
    // The type is tested again here so that a value that is no array is never indexed. Below, a
    // clip without a usable name is dropped, while a bad length, loop or next leaves that field at
    // its default.
    for (size_t i = 0; arr.is_array() && i < arr.size(); ++i) {
      const std::string key = "clips[" + std::to_string(i) + "]";
      const auto& c = arr[i];
      if (!c.is_object() || !c.contains("name") || !c["name"].is_string()) {
        s.Fail(key, "expected an object with a \"name\"");
        continue;
      }
      AnimationClip clip;
      clip.name = c["name"].get<std::string>();
      if (c.contains("length")) {
        if (c["length"].is_number() && c["length"].get<float>() >= 0) clip.length = c["length"].get<float>();
        else s.Fail(key + ".length", "expected a number of seconds, 0 or more");
      }
      if (c.contains("loop")) {
        if (c["loop"].is_boolean()) clip.loop = c["loop"].get<bool>();
        else s.Fail(key + ".loop", "expected true or false");
      }
      if (c.contains("next")) {
        if (c["next"].is_string()) clip.next = c["next"].get<std::string>();
        else s.Fail(key + ".next", "expected a state name");
      }
      if (c.contains("events")) {
        const auto& evs = c["events"];
        for (size_t e = 0; evs.is_array() && e < evs.size(); ++e) {
          const auto& ev = evs[e];
          if (!ev.is_object() || !ev.contains("time") || !ev["time"].is_number() || !ev.contains("function") ||
              !ev["function"].is_string()) {
            s.Fail(key + ".events[" + std::to_string(e) + "]", "expected {\"time\": seconds, \"function\": name}");
            continue;
          }
          clip.events.push_back({ev["time"].get<float>(), ev["function"].get<std::string>()});
          // The event is reported but stays in the clip; a one-shot clip sends nothing past its
          // length.
          if (clip.events.back().time > clip.length)
            s.Fail(key + ".events[" + std::to_string(e) + "].time", "after the end of the clip");
        }
        if (!evs.is_array()) s.Fail(key + ".events", "expected an array of events");
      }
      // Add sorts the events, so a template may list them in any order, and a repeated name
      // replaces the earlier clip.
      graph->Add(std::move(clip));
    }
  }
  if (s.Has("transitions")) {
    const auto& arr = j.at("transitions");
    if (!arr.is_array()) s.Fail("transitions", "expected an array of transitions");
    for (size_t i = 0; arr.is_array() && i < arr.size(); ++i) {
      const std::string key = "transitions[" + std::to_string(i) + "]";
      const auto& t = arr[i];
      if (!t.is_object() || !t.contains("to") || !t["to"].is_string()) {
        s.Fail(key, "expected an object with a \"to\" state");
        continue;
      }
      AnimatorTransition tr;
      tr.to = t["to"].get<std::string>();
      if (t.contains("from") && t["from"].is_string()) tr.from = t["from"].get<std::string>();
      auto name = [&](const char* k) { return t.contains(k) && t[k].is_string(); };
      // The kinds are tried in this order and the first that fits wins, so an entry with both
      // "trigger" and "bool" becomes a trigger transition.
      if (name("trigger")) {
        tr.kind = AnimatorTransition::Kind::Trigger;
        tr.parameter = t["trigger"].get<std::string>();
      } else if (name("bool")) {
        tr.kind = AnimatorTransition::Kind::Bool;
        tr.parameter = t["bool"].get<std::string>();
        if (t.contains("value") && !t["value"].is_boolean()) s.Fail(key + ".value", "expected true or false");
        else tr.boolValue = Json::BoolOr(t, "value", true);
      } else if (name("float") && (t.contains("greater") || t.contains("less"))) {
        tr.parameter = t["float"].get<std::string>();
        // "greater" wins when both limits are given.
        const bool greater = t.contains("greater");
        tr.kind = greater ? AnimatorTransition::Kind::FloatGreater : AnimatorTransition::Kind::FloatLess;
        const auto& v = t[greater ? "greater" : "less"];
        if (v.is_number()) tr.floatValue = v.get<float>();
        else { s.Fail(key, "expected a number to compare with"); continue; }
      } else if (name("int") && t.contains("equals") && t["equals"].is_number_integer()) {
        tr.kind = AnimatorTransition::Kind::IntEquals;
        tr.parameter = t["int"].get<std::string>();
        tr.intValue = t["equals"].get<int>();
      } else {
        s.Fail(key, "expected a \"trigger\", a \"bool\", a \"float\" with \"greater\"/\"less\" or an \"int\" with \"equals\"");
        continue;
      }
      // The authored order is kept because CheckTransitions takes the first transition that holds.
      graph->transitions.push_back(std::move(tr));
    }
  }
  return graph;
}

void Animator::Configure(Settings& s) {
  if (s.Has("clips") || s.Has("transitions")) {
    // Read once per template node; the clones share what was read.
    graph_ = s.Shared<AnimatorGraph>([&s] { return ReadGraph(s); });
    // Marked shared whatever the use count is now, so a later AddClip or AddTransition copies the
    // graph instead of changing what other clones read.
    shared_ = true;
    stateClipValid_ = false;
    transitionsDirty_ = true;
  }
  // The default state and the speed belong to each animator, not to the graph, so changing them
  // needs no copy.
  s.Read("default", default_);
  s.Read("speed", speed);
  s.Read("keepStateOnDisable", keepStateOnDisable);
}

}  // namespace platform
