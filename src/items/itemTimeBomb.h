#pragma once
// interface stable
// The time bomb: a coloured item that shows how many turns are left and counts down by
// one at every settled turn end while its field is in play. It matches like a plain item;
// a bomb at 0 loses the level (the level controller asks `AnyExpired`), and when the
// player gives up, every expired bomb plays its failure animation (`BombFailedAnimation`).
//
// Template settings: "explosion" (effect template cloned when the bomb is destroyed).
// Children: "Timer" (the number, a TextLabel) and "Sprite" (the bomb picture).
#include "items/ItemKind.h"
#include "platform/Events.h"
#include "platform/Render.h"
#include "platform/Template.h"

#include <functional>
#include <memory>
#include <vector>

namespace Quillet::Scripts::Items {

class itemTimeBomb : public ItemKind {
 public:
  itemTimeBomb();

  int timer = 15;        // turns left before the bomb goes off
  int startTimer = 15;   // what it started from
  platform::Ref<platform::TextLabel> timerLabel;
  platform::Ref<platform::GameObject> sprite;
  std::shared_ptr<const platform::Template> explosion;
  // Called when the failure animation has finished (when no other callback is given).
  std::function<void()> OnExlodeAnimationFinished;

  void Configure(platform::Settings& s) override;
  void KeptHandles(platform::HandleList& out) const override {
    Item::KeptHandles(out);
    platform::Keep(out, timerLabel);
    platform::Keep(out, sprite);
  }
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

  void InitItem() override;
  // Shows `timer` (written only when it changed).
  void UpdateTimer();
  // One settled turn: one less, never below 0. Warns from 3 turns left.
  void OnTurnEnd();
  void Destroy(Item* item1, Item* item2) override;
  // Red number that pulses twice, with the time-out sound.
  void Warning();
  // The failure animation: the level's limit becomes 0, the bomb shakes and bursts.
  void ExlodeAnimation(bool hide, std::function<void()> callback);

  // On the field in play (bombs on later fields wait).
  bool InPlay() const;

  // The bombs on active objects of the scene, in creation order.
  static std::vector<itemTimeBomb*> Bombs();
  static bool AnyExpired();
  // Continuing after a bomb went off: every bomb gets `turns` more and starts afresh.
  static void AddTurnsToAll(int turns);
  // Giving up after a bomb went off: every expired bomb plays its failure animation; `done`
  // runs once the first has finished (at once when none has run out).
  static void ExplodeExpired(std::function<void()> done);

 private:
  int FieldCountdown() const;
  platform::Subscription<> turnEnd_;
};

// The bomb's burst when the level is lost by it: the picture grows toward `endPos`, shakes
// for a second, bursts into a splash of the bomb's colour; a shock wave may follow.
class BombFailedAnimation : public platform::Component {
 public:
  platform::Ref<platform::GameObject> obj;    // the bomb picture
  platform::Ref<platform::GameObject> wave;   // shock wave picture (may be absent)

  void KeptHandles(platform::HandleList& out) const override {
    platform::Keep(out, obj);
    platform::Keep(out, wave);
  }
  void Awake() override;
  void BombFailed(platform::Vector3 endPos, float speed, bool hide, std::function<void()> myCallback);

 private:
  platform::Routine BombFailedCor(platform::Vector3 endPos, float speed, std::function<void()> myCallback);
};

}  // namespace Quillet::Scripts::Items
