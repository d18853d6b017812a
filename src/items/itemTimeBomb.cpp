/*
 * Runs a bomb's countdown and the burst shown once it has run out. Enabling a bomb sets its timer
 * and subscribes it to the turn-end event; a turn end on the field in play takes one off,
 * refreshes the label and, near zero, warns. Reaching zero changes nothing by itself: AnyExpired
 * reports it, after which AddTurnsToAll or ExplodeExpired acts on the scene's bombs. An explosion
 * is handed to the BombFailedAnimation on the same object, whose routine plays over many frames
 * and runs the callback at its end.
 */
#include "items/itemTimeBomb.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/ItemTurnLink.h"
#include "turn/LevelManager.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>

namespace Quillet::Scripts::Items {

using Core::LevelManager;
using platform::Vector3;

namespace {
constexpr platform::Color kLabelColor{73 / 255.f, 73 / 255.f, 73 / 255.f, 1};
constexpr platform::Color kWarningColor{0.9f, 0.12f, 0.1f, 1};
constexpr int kWarnFrom = 3;   // turns left from which the number warns
}  // namespace

itemTimeBomb::itemTimeBomb() : ItemKind(ItemsTypes::TimeBomb) {}

void itemTimeBomb::Configure(platform::Settings& s) {
  ItemKind::Configure(s);
  std::string path;
  // A path without a template is a settings failure and leaves the explosion empty; Destroy then
  // shows no effect.
  if (s.Read("explosion", path) && !path.empty()) {
    if (!platform::Resources::Exists(path)) s.Fail("explosion", "no template at '" + path + "'");
    else explosion = platform::Resources::LoadTemplate(path);
  }
}

// Either child may be absent, so the methods that use the label or the picture test the reference
// first.
void itemTimeBomb::Awake() {
  if (platform::Transform* t = transform().Find("Timer")) timerLabel = t->gameObject().GetComponent<platform::TextLabel>();
  if (platform::Transform* t = transform().Find("Sprite")) sprite = &t->gameObject();
  ItemKind::Awake();
}

// The bomb's own field comes first, then the one in play; 15 is used when neither is known.
int itemTimeBomb::FieldCountdown() const {
  const Level::FieldBoard* f = field;
  if (!f)
    if (LevelManager* lm = turn::Controller()) f = lm->field();
  return f ? f->fieldData.bombTimer : 15;
}

void itemTimeBomb::OnEnable() {
  // Every bomb starts from its field's countdown, a reused one too.
  timer = startTimer = FieldCountdown();
  // Dropped again in OnDisable, so a bomb waiting inactive in the pool gets no turn ends. The
  // timer is set before the base call because InitItem writes it to the label.
  turnEnd_ = platform::Subscription<>(LevelManager::OnTurnEnd, [this] { OnTurnEnd(); });
  ItemKind::OnEnable();   // runs InitItem
}

void itemTimeBomb::Start() {
  // A bomb is activated before its square places it: all fields are built at the level
  // start, so only now is its own field (not the one in play) known.
  if (timer == startTimer && field) {
    timer = startTimer = FieldCountdown();
    UpdateTimer();
  }
  ItemKind::Start();
}

void itemTimeBomb::OnDisable() { turnEnd_.Reset(); }

// Undoes what Warning and the failure animation leave behind: a red or disabled label, a hidden
// picture and its raised sorting order. Reused bombs and bombs given more turns both need this.
void itemTimeBomb::InitItem() {
  if (platform::TextLabel* l = timerLabel.get()) {
    l->color = kLabelColor;
    l->SetEnabled(true);
    l->transform().SetLocalScale({1, 1, 1});
  }
  if (platform::GameObject* pic = sprite.get()) {
    pic->SetActive(true);
    if (auto* r = pic->GetComponent<platform::SpriteRenderer>()) r->sortingOrder = 2;
  }
  ItemKind::InitItem();
  UpdateTimer();
}

void itemTimeBomb::UpdateTimer() {
  platform::TextLabel* l = timerLabel.get();
  if (!l) return;
  const std::string shown = std::to_string(timer);
  if (l->text != shown) l->SetText(shown);
}

bool itemTimeBomb::InPlay() const {
  // Every field of a level is built at its start; a bomb waiting on a later field neither
  // counts down nor loses the level before that field is played.
  LevelManager* lm = turn::Controller();
  // With no current field, or no field of its own, the bomb counts as in play.
  Level::FieldBoard* current = lm ? lm->field() : nullptr;
  return !current || !field || field == current;
}

void itemTimeBomb::OnTurnEnd() {
  if (!gameObject().activeInHierarchy() || destroying || !InPlay()) return;
  // A bomb at 4 goes to 3 and warns for the first time; it warns again at each later turn end, and
  // at 0 it stays at 0.
  timer = std::max(timer - 1, 0);
  UpdateTimer();
  if (timer <= kWarnFrom) Warning();
}

void itemTimeBomb::Destroy(Item*, Item*) {
  // A bomb in a wire block goes off once the wire is hit.
  if (square) square->DestroyBlock(true);
  turn::PlaySound("explosion");
  if (explosion)
    if (platform::GameObject* fx = scene().Instantiate(*explosion, transform().position(), 0)) platform::Destroy(fx, 1.f);
  DestroyBehaviour();
}

void itemTimeBomb::Warning() {
  platform::TextLabel* l = timerLabel.get();
  if (!l) return;
  l->color = kWarningColor;
  platform::Transform& t = l->transform();
  // Ends the pulse of an earlier warning, so that two sequences do not scale the label at once.
  // SetTarget below ties the new one to the same object for the next call.
  platform::Tween::Kill(l->gameObject());
  platform::Sequence s = platform::Sequence::Create();
  for (int i = 0; i < 2; ++i)
    s.Append(platform::Tween::Scale(t, 1.2f, 0.3f)).Append(platform::Tween::Scale(t, 1.f, 0.3f));
  s.SetTarget(l->gameObject());
  // Several bombs can warn at the same turn end; the sound is not started again while it plays.
  if (auto* sounds = platform::SoundBase::Instance.get(); !sounds || !sounds->IsPlaying("timeOut"))
    turn::PlaySound("timeOut");
}

void itemTimeBomb::ExlodeAnimation(bool hide, std::function<void()> callback) {
  // Taking the limit to 0 leaves the player no moves or time, whichever the level counts.
  if (LevelManager* lm = turn::Controller(); lm && lm->levelData) lm->levelData->limit = 0;
  if (anim) anim->SetEnabled(false);
  if (platform::TextLabel* l = timerLabel.get()) l->SetEnabled(false);
  auto* burst = GetComponent<BombFailedAnimation>();
  // A null callback falls back to the bomb's own handler, which may be empty as well. Without a
  // burst component the chosen one runs at once.
  std::function<void()> cb = callback ? std::move(callback) : OnExlodeAnimationFinished;
  if (!burst) {
    if (cb) cb();
    return;
  }
  burst->BombFailed({0, 0, 0}, 10.f, hide, std::move(cb));
}

std::vector<itemTimeBomb*> itemTimeBomb::Bombs() {
  if (!platform::Engine::CurrentOrNull()) return {};
  return platform::Engine::Current().scene().FindObjectsOfType<itemTimeBomb>();
}

bool itemTimeBomb::AnyExpired() {
  auto bombs = Bombs();
  return std::any_of(bombs.begin(), bombs.end(),
                     [](const itemTimeBomb* b) { return !b->destroying && b->timer < 1 && b->InPlay(); });
}

// No test for expiry or field here: a bomb at 0 given 5 turns shows 5, and one at 2 shows 7. The
// starting value is left alone.
void itemTimeBomb::AddTurnsToAll(int turns) {
  for (itemTimeBomb* b : Bombs()) {
    b->timer += turns;
    b->InitItem();
  }
}

void itemTimeBomb::ExplodeExpired(std::function<void()> done) {
  bool first = true;
  for (itemTimeBomb* b : Bombs()) {
    if (b->destroying || b->timer >= 1 || !b->InPlay()) continue;
    // Only the first expired bomb carries the callback, so it is not run once per bomb; the others
    // get null and use their own handlers.
    b->ExlodeAnimation(!first, first ? done : nullptr);
    first = false;
  }
  // Still true here when no bomb had expired, so the caller is not left waiting.
  if (first && done) done();
}

// ---- The failure animation -------------------------------------------------------------

void BombFailedAnimation::Awake() {
  if (!obj)
    if (platform::Transform* t = transform().Find("Sprite")) obj = &t->gameObject();
  if (!wave)
    if (platform::Transform* t = transform().Find("Wave")) wave = &t->gameObject();
}

void BombFailedAnimation::BombFailed(Vector3 endPos, float speed, bool, std::function<void()> myCallback) {
  StartRoutine(BombFailedCor(endPos, speed, std::move(myCallback)), "BombFailedCor");
}

platform::Routine BombFailedAnimation::BombFailedCor(Vector3 endPos, float speed, std::function<void()> myCallback) {
  // The component or its picture can be destroyed while the routine waits, so both are tested
  // after each wait before being touched. If either has gone, the routine ends without running the
  // callback.
  platform::Ref<BombFailedAnimation> self(this);
  platform::GameObject* pic = obj.get();
  if (!pic) {
    if (myCallback) myCallback();
    co_return;
  }
  platform::Ref<platform::GameObject> picRef(pic);
  platform::Transform& t = pic->transform();
  // Above the 2 that InitItem gives the picture.
  if (auto* r = pic->GetComponent<platform::SpriteRenderer>()) r->sortingOrder = 5;
  const Vector3 here = t.position();
  const float distance = std::hypot(endPos.x - here.x, endPos.y - here.y);
  const Vector3 startScale = t.localScale();
  const Vector3 endScale{startScale.x * 1.3f, startScale.y * 1.3f, startScale.z};
  // Grow as if travelling to endPos at `speed`.
  if (distance > 0.5f && speed > 0) {
    const float start = platform::Time::time();
    for (float f = 0; f < 1.f;) {
      co_await platform::NextFixedStep{};
      if (!self || !picRef) co_return;
      // At a distance of 5 and speed 10 growth takes half a second: after 0.25 s f is 0.5 and the
      // picture is 1.15 times its size. Only the scale changes, not the position.
      f = std::min(1.f, (platform::Time::time() - start) * speed / distance);
      t.SetLocalScale(Vector3::Lerp(startScale, endScale, f));
    }
  }
  // Shake for a second, ever more gently.
  const Vector3 rest = t.localPosition();
  const float restRot = t.localRotation();
  float intensity = 0.03f;
  for (const float until = platform::Time::time() + 1.f; platform::Time::time() < until;) {
    co_await platform::NextFixedStep{};
    if (!self || !picRef) co_return;
    t.SetLocalPosition(rest + platform::Random::insideUnitSphere() * intensity);
    t.SetLocalRotation(restRot + platform::Random::Range(-intensity, intensity) * 0.2f);
    // From 0.03 the shake fades out in about 15 fixed steps; for any time left of the second the
    // picture stands still.
    intensity = std::max(0.f, intensity - 0.002f);
  }
  t.SetLocalPosition(rest);
  t.SetLocalRotation(restRot);
  turn::PlayLimitSound("explosion");
  auto* bomb = GetComponent<itemTimeBomb>();
  if (platform::GameObject* fx = PooledEffect("FireworkSplash", t.position()))
    for (auto* r : fx->GetComponentsInChildren<platform::SpriteRenderer>(true)) r->color = SplashColor(bomb ? bomb->color() : -1);
  if (bomb) {
    // The cell is emptied only if it still holds this bomb, so an item that has since taken its
    // place is kept.
    if (bomb->square && bomb->square->item == bomb) bomb->square->SetItem(nullptr);
    bomb->square = nullptr;
  }
  pic->SetActive(false);
  if (platform::GameObject* w = wave.get()) {
    platform::Ref<platform::GameObject> waveRef(w);
    w->SetActive(true);
    w->transform().SetPosition(endPos);
    if (auto* r = w->GetComponent<platform::SpriteRenderer>()) r->sortingOrder = 15;
    // Adding the frame time to the scale makes the wave about 1 larger on each axis over the
    // second, whatever the frame rate.
    for (const float until = platform::Time::time() + 1.f; platform::Time::time() < until;) {
      co_await platform::NextFrame{};
      if (!self || !waveRef) co_return;
      const float grow = platform::Time::deltaTime();
      w->transform().SetLocalScale(w->transform().localScale() + Vector3{grow, grow, grow});
    }
    w->SetActive(false);
  }
  if (myCallback) myCallback();
}

}  // namespace Quillet::Scripts::Items
