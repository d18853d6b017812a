#pragma once
// A small state machine standing in for animation controllers: named states, each
// playing a clip of known length; parameters (triggers, bools, floats, ints) that move it
// between states; and events sent at authored times of a clip. Nothing is drawn: what the
// game needs from an animation is its timing, its state and its events.
//
// Template settings:
//   { "type": "Animator", "default": "idle", "speed": 1,
//     "clips": [ { "name": "destroy", "length": 0.5, "loop": false, "next": "idle",
//                  "events": [ { "time": 0.4, "function": "OnDestroyAnimEnd" } ] } ],
//     "transitions": [ { "trigger": "destroy", "to": "destroy" },
//                      { "bool": "package_idle", "value": true, "to": "package_idle" },
//                      { "float": "speed", "greater": 0.5, "to": "run", "from": "idle" },
//                      { "int": "level", "equals": 2, "to": "big" } ] }
//
// Each frame (Update): transitions are checked in authored order, the first that holds
// moves to its state (a trigger it uses is consumed); then the state's time advances by
// deltaTime × speed and the clip's events between the old and the new time are sent.
// A clip that ends moves to its "next" state, or to the default state, unless it loops.
// A trigger no transition uses stays set until ResetTrigger or a transition takes it.
// A trigger transition without "from" applies in any state (and re-enters its own state,
// restarting the clip). A condition transition (bool, float, int) holds for many frames,
// so without "from" it applies only in the default state, and never re-enters its state:
// a flag left set cannot cut short a clip that a trigger started.
// Turning the object off and on again (as the item pool does) resets the animator to its
// default state and clears its parameters.
#include <utility>  // before Events.h, which uses std::exchange without including it

#include "platform/Events.h"
#include "platform/GameObject.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Components on the animator's object that want its events implement this.
class IAnimationEventReceiver {
 public:
  virtual ~IAnimationEventReceiver() = default;
  virtual void OnAnimationEvent(const std::string& function) = 0;
};

struct AnimationEvent {
  float time = 0;            // seconds into the clip
  std::string function;
};

struct AnimationClip {
  std::string name;
  float length = 0;          // seconds
  bool loop = false;
  std::string next;          // state after the clip ends; empty = the default state
  std::vector<AnimationEvent> events;  // sorted by time
};

struct AnimatorTransition {
  enum class Kind { Trigger, Bool, FloatGreater, FloatLess, IntEquals };
  Kind kind = Kind::Trigger;
  std::string parameter;
  bool boolValue = true;
  float floatValue = 0;
  int intValue = 0;
  std::string from;          // empty = any state
  std::string to;
};

// The states a template's animator knows: made once per template and shared by its
// clones (an animator built in code, or changed by AddClip, has its own copy).
struct AnimatorGraph {
  std::vector<AnimationClip> clips;
  std::vector<AnimatorTransition> transitions;
  // Adds the clip (events sorted by time), replacing one of the same name.
  void Add(AnimationClip clip);
};

class Animator : public Component {
 public:
  float speed = 1;
  // When set, turning the object off and on keeps the state and parameters.
  bool keepStateOnDisable = false;

  // ---- Parameters ----
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  void SetBool(std::string_view name, bool v);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float v);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int v);
  int GetInteger(std::string_view name) const;

  // ---- States ----
  // Enters a state at once (from its start unless normalizedTime says otherwise). An
  // unknown state is logged and ignored.
  void Play(std::string_view state, float normalizedTime = 0);
  const std::string& GetCurrentStateName() const { return state_; }
  bool IsInState(std::string_view state) const { return state_ == state; }
  bool HasState(std::string_view state) const;
  // Seconds into the current state, and that over the clip's length (grows past 1 for
  // a looping clip; 0 for a state without a clip).
  float GetCurrentStateTime() const { return time_; }
  float GetNormalizedTime() const;
  // Length of a clip in seconds; 0 (and logged) when there is no clip of that name.
  float GetClipLength(std::string_view clip) const;
  const AnimationClip* FindClip(std::string_view clip) const;
  const std::vector<AnimationClip>& clips() const { return graph_->clips; }
  // Whether this animator shares its states with `other` (clones of one template do).
  bool SharesGraphWith(const Animator& other) const { return graph_ == other.graph_; }
  const std::string& defaultState() const { return default_; }

  // ---- Events ----
  // Called when a clip reaches an event of that function name; returns a token for
  // RemoveEventListener. Listeners run before the receivers on the object.
  Event<>::Token OnEvent(const std::string& function, std::function<void()> fn);
  void RemoveEventListener(const std::string& function, Event<>::Token token);
  // Every event of every clip, with its function name.
  Event<const std::string&> onAnyEvent;

  // ---- Building in code (templates do this through Configure) ----
  void AddClip(AnimationClip clip);
  void AddTransition(AnimatorTransition t);
  void SetDefaultState(std::string state);
  // Back to the default state with parameters cleared.
  void Rebind();

  void Configure(Settings& s) override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void Enter(const std::string& state, float time);
  bool CheckTransitions();
  // Sends the events of the current clip with times in [from, to) (to included when
  // atEnd); stops early when an event changes the state or kills the animator.
  bool SendEvents(size_t clipIndex, float from, float to, bool atEnd, uint64_t entry);
  void Send(const std::string& function);

  // The graph itself, not copied per clone; Own() makes it this animator's before a change.
  std::shared_ptr<const AnimatorGraph> graph_ = EmptyGraph();
  static const std::shared_ptr<const AnimatorGraph>& EmptyGraph();
  bool shared_ = false;        // graph_ came from a template (others may hold it)
  AnimatorGraph& Own();
  static std::shared_ptr<const AnimatorGraph> ReadGraph(Settings& s);
  // Transitions are looked at again only after a parameter, the state or the graph changed.
  bool transitionsDirty_ = true;
  // The clip of the current state (recomputed after Enter or AddClip).
  size_t stateClip_ = 0;
  bool stateClipValid_ = false;
  // The state's clip has nothing to send (none, held at its end, a loop without events):
  // while that and the transitions stand, a frame only runs its time on.
  bool quiet_ = false;
  std::string default_;
  std::string state_;
  float time_ = 0;
  uint64_t entries_ = 0;       // counts state entries, so an event can tell it was left
  bool held_ = false;          // a clip that ended and has nowhere to go
  bool everEnabled_ = false;

  std::map<std::string, bool, std::less<>> triggers_;
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, Event<>, std::less<>> listeners_;
};

}  // namespace platform
