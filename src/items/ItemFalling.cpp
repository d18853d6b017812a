// Falling: the cell that owns an item changes as soon as a fall is decided; the picture
// follows along waypoints at the speed of the fall curve, claiming free cells ahead,
// jumping at teleport exits and pausing while a fall blocker exists. A landed item
// looks for a match around itself.
#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"
#include "items/ItemTurnLink.h"
#include "turn/LevelManager.h"
#include "platform/Animator.h"
#include "platform/DebugLogKeeper.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Quillet::Scripts::Items {

using Blocks::Square;
using platform::Vector2;
using platform::Vector3;

namespace {
constexpr float kItemZ = -0.2f;
// Multiplies the curve's speed in FallingCor for straight and sideways falls alike: a curve value
// of 1.5 moves an item at 3 units a second.
constexpr float kSideFall = 2.f;

float Now() { return platform::Time::time(); }
Vector2 Flat(Vector3 v) { return {v.x, v.y}; }
float Dist2(Vector3 a, Vector3 b) { return Vector2::Distance(Flat(a), Flat(b)); }
bool SameDir(Vector2 a, Vector2 b) { return Vector2::Distance(a.normalized(), b.normalized()) < 1e-3f; }
std::string NameOf(const Square* s) { return s ? s->gameObject().name : std::string("none"); }
std::string Fmt(Vector3 v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")"; }

// The text is made only when the falling log is on: most falls are never logged.
template <class Text>
void FallLog(Text&& text) {
  if (turn::DebugFalling()) platform::DebugLogKeeper::Log(platform::DebugLogKind::Falling, text());
}

int ItemLayerMask() {
  static const int mask = platform::LayerMask::GetMask({"Item"});
  return mask;
}
}  // namespace

void Item::CheckSquareBelow() {
  // Resting with a fall still owed and away from its cell (a fall or a side fall that was
  // asked for while another was running): the owed fall starts, or the item would rest
  // off its cell for good.
  if (needFall && !falling && fallingID == 0 && !destroying && !JustCreatedItem() && square && square->item == this &&
      !turn::StopFall()) {
    const Vector3 d = transform().position() - square->WorldPosition();
    if (Vector2(d.x, d.y).magnitude() > 0.3f) {
      StartFallingTo(GenerateWaypoints(square));
      return;
    }
  }
  if (!falling && square) square->CheckFallOut();
  if (!needFall && !falling) CheckNearEmptySquares();
}

bool Item::checkRestSkip = std::getenv("GD_CHECK_REST_SKIP") != nullptr;
int Item::staleRestSkips = 0;

Item::RestView Item::SeeRest() const {
  RestView v;
  v.square = square;
  const Level::FieldBoard* f = square ? square->field : nullptr;
  v.changes = f ? f->Changes() : 0;
  v.state = RestState();
  // On a cell that names another item, CheckFallOut would look at that one.
  v.valid = f && square->item == this;
  return v;
}

bool Item::RestReadsPositions() const {
  if (turn::StopFall() || !square) return false;
  if (needFall && fallingID == 0 && !destroying && !justCreatedItem) return true;
  const Square* n = square->nextSquare;
  return square->CanGoOut() && n && !n->IsNone() && !n->item && n->CanGoInto();
}

void Item::CheckSquareBelowAtRest(bool skip) {
  // The checks read nothing but what the view holds (and, when RestReadsPositions, where
  // things stand), and when they find nothing to do they change none of it: the same
  // view again gives the same answer, so the frame can be skipped. Anything they do (a
  // cell's item, the item's fall state) changes the view.
  if (skip && !checkRestSkip) return;
  const RestView before = SeeRest();
  CheckSquareBelow();
  const RestView after = SeeRest();
  const bool idle = before.valid && after == before;
  if (skip && !idle) {
    ++staleRestSkips;
    platform::Log::Error("resting item {} would have skipped checks that acted", gameObject().name);
    if (std::getenv("GD_CHECK_REST_SKIP")) std::abort();
  }
  rest_ = idle && !RestReadsPositions() ? before : RestView{};
}

// Fields are set before the fall starts because GenerateWaypoints reads previousSquare and
// StartFallingTo refuses to run without needFall. The old cell is emptied only if it still lists
// this item, so a newcomer there is not wiped out. A just created item gets its cell here but no
// routine; that takes a later StartFalling.
void Item::ReplaceCurrentSquareToFalling(Square* target) {
  if (!target) return;
  Square* old = square;
  target->SetItem(this);
  if (old && old != target && old->item == this) old->SetItem(nullptr);
  needFall = true;
  previousSquare = old;
  square = target;
  if (!justCreatedItem) StartFallingTo(GenerateWaypoints(target));
}

// Tries the route from the previous cell, then the one from the column's enter cell, and finally a
// single waypoint on the target. Only a null target gives an empty path.
std::vector<Waypoint> Item::GenerateWaypoints(Square* targetSquare) const {
  if (!targetSquare) return {};
  Level::FieldBoard* f = targetSquare->field ? targetSquare->field : field;
  if (f) {
    if (previousSquare) {
      auto w = f->GetWaypoints(previousSquare, targetSquare);
      if (!w.empty()) return w;
    }
    if (!targetSquare->isEnterPoint && targetSquare->enterSquare) {
      auto w = f->GetWaypoints(targetSquare->enterSquare, targetSquare);
      if (!w.empty()) return w;
    }
  }
  return {Waypoint(targetSquare->WorldPosition() + Vector3{0, 0, kItemZ}, targetSquare)};
}

void Item::StartFalling() { StartFallingTo(GenerateWaypoints(square)); }

void Item::StartFallingTo(std::vector<Waypoint> path) {
  if (falling || !needFall || fallingID != 0) return;
  FallLog([&] { return gameObject().name + " start fall, target - " + NameOf(square); });
  waypoints = path;
  falling = true;
  if (!gameObject().activeInHierarchy()) return;
  StartRoutine(FallingCor(std::move(path), true, nullptr), "FallingCor");
}

void Item::StartFallingSides() {
  if (falling || !needFall || destroying || fallingID > 0 || !square) return;
  std::vector<Waypoint> path{Waypoint(transform().position(), nullptr), Waypoint(square->WorldPosition(), nullptr)};
  FallLog([&] { return gameObject().name + " start side fall, target - " + NameOf(square); });
  waypoints = path;
  falling = true;
  if (!gameObject().activeInHierarchy()) return;
  StartRoutine(FallingCor(std::move(path), true, nullptr), "FallingCor");
}

void Item::CheckNearEmptySquares() {
  if (!square || !square->field || !square->CanGoOut() || turn::StopFall()) return;
  const Vector2 fd = square->direction;
  if (fd == Vector2{}) return;
  auto rotate = [](Vector2 v, float deg) {
    const float r = deg * platform::Deg2Rad;
    return Vector2{v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r)};
  };
  Vector2 v{1, 1}, w{-1, 1};  // straight down, the usual case: (col + 1, row + 1), (col - 1, row + 1)
  if (fd != Vector2{0, -1}) {
    const Vector2 down{0, -1};
    float angle = std::acos(std::clamp(down.x * fd.normalized().x + down.y * fd.normalized().y, -1.f, 1.f)) /
                  platform::Deg2Rad;
    // z of (1, 1, 0) x (fd, 0)
    if (1.f * fd.y - 1.f * fd.x < 0) angle = std::fmod(360.f - angle, 360.f);
    v = rotate({1, 1}, angle);
    w = rotate(v, 90);
  }
  bool found = false;
  const bool down = fd == Vector2{0, -1};
  for (Vector2 offset : {v, w}) {
    // Straight down the offsets are whole cells: no rounding needed.
    Square* candidate = down ? square->field->GetSquare(square->col + int(offset.x), square->row + int(offset.y))
                             : square->field->GetSquare(square->GetPosition() + offset);
    // A cell that holds an item or is a hole takes nothing: skip the walks up its column.
    if (!candidate || candidate->item || candidate->IsNone()) continue;
    if (!candidate->IsItemAbove() && GetBarrierBefore(candidate)) found = CheckNearSquare(found, candidate);
  }
}

// True means nothing can arrive along the candidate's own column, so a neighbour may slide in. The
// first cell that decides wins: one that is not free gives true, a free enter point gives false
// because new items come from there, and a free cell without a linked enter cell gives true.
bool Item::GetBarrierBefore(Square* checkingSquare) const {
  if (!checkingSquare) return false;
  const auto& seq = checkingSquare->sequenceBeforeThisSquare;
  if (seq.empty()) return true;
  for (const Square* s : seq) {
    if (!s || s == checkingSquare) continue;
    if (!s->IsFree()) return true;
    if (s->isEnterPoint) return false;
    if (!s->linkedEnterSquare) return true;
  }
  return false;
}

// Moves the item in the model first, then starts the picture. Since StartFallingSides sets
// falling, a second diagonal tried in the same pass is turned down here and found is handed back
// unchanged.
bool Item::CheckNearSquare(bool found, Square* checkingSquare) {
  if (!checkingSquare || checkingSquare->IsNone() || !checkingSquare->CanGoInto() || checkingSquare->item || falling ||
      checkingSquare->GetItemAbove())
    return found;
  Square* old = square;
  if (old) old->SetItem(nullptr);
  previousSquare = old;
  checkingSquare->SetItem(this);
  square = checkingSquare;
  needFall = true;
  StartFallingSides();
  return true;
}

// True when the other item is bound for a cell farther from this item's present position than its
// own target, with both cells pointing the same way. With targets 1.2 and 2.4 away, the nearer one
// waits for the farther one.
bool Item::ShouldSkipItem(Item* other) const {
  if (!other || !other->square || !square) return false;
  const Vector3 here = transform().position();
  return Dist2(other->square->WorldPosition(), here) > Dist2(square->WorldPosition(), here) &&
         other->square->direction == square->direction;
}

void Item::StopFallFinished() {
  falling = false;
  FallLog([&] { return gameObject().name + " stop fall " + NameOf(square) + " pos " + Fmt(transform().position()); });
  if (!square || square->item != this) DestroyBehaviour();
}

void Item::TeleportationEffect(Square* sq) {
  if (!sq || !sq->teleport) return;
  if (auto* a = sq->teleport->GetComponentInChildren<platform::Animator>(true)) a->SetTrigger("teleport");
}

Item* Item::GetLeftItem() const {
  Square* s = square ? square->GetNeighborLeft() : nullptr;
  return s ? s->item : nullptr;
}

Item* Item::GetTopItem() const {
  Square* s = square ? square->GetNeighborTop() : nullptr;
  return s ? s->item : nullptr;
}

platform::Routine Item::FallingCor(std::vector<Waypoint> path, bool animate, std::function<void()> callback) {
  platform::Ref<Item> self(this);
  if (fallingID > 0) co_return;
  fallingID += 1;
  turn::FindMatches();
  needFall = false;
  falling = true;
  std::vector<Waypoint> wps = std::move(path);
  Vector3 destPos = wps.empty() ? Vector3{} : wps.back().destPosition + Vector3{0, 0, kItemZ};
  float startTime = Now();
  Vector3 startPos = transform().position();
  float distance = wps.empty() ? 0 : Dist2(startPos, wps.front().destPosition);
  float pauseTime = Now(), totalPauseTime = 0;
  bool fallStopped = false;
  if (turn::StopFall()) {
    co_await platform::While{[] { return turn::StopFall(); }};
    if (!self) co_return;
  }
  size_t i = 0;
  float startTimeGlobal = Now();

  while (i < wps.size()) {
    const Waypoint wp = wps[i];
    destPos = wp.destPosition + Vector3{0, 0, kItemZ};
    startPos = transform().position();
    distance = Dist2(startPos, destPos);
    if (distance < 0.2f) {
      ++i;
      continue;
    }
    float fracJourney = 0;
    startTime = Now();
    if (wp.square && (wp.square->teleportDestination || wp.square->teleportOrigin)) TeleportationEffect(wp.square);

    while (fracJourney < 0.9f) {
      if (turn::StopFall()) {
        fallStopped = true;
        pauseTime = Now();
        co_await platform::While{[] { return turn::StopFall(); }};
        if (!self) co_return;
      }
      if (fallStopped && !turn::StopFall()) {
        // Only this pause moves the leg's clock on: adding every earlier pause again would
        // push the start into the future after a few pauses and freeze the item.
        fallStopped = false;
        const float paused = Now() - pauseTime;
        totalPauseTime += paused;
        startTime += paused;
        startTimeGlobal += paused;
      }
      const float c = turn::FallSpeed(Now() - startTimeGlobal);
      const Vector3 pos = transform().position();
      const Vector2 dir = Flat(destPos - startPos).normalized();
      // Only a leg straight down its own column toward its own cell can be held, so the
      // look-ahead is made for those alone.
      const bool holdable = square && SameDir(dir, Flat(square->WorldPosition() - startPos)) &&
                            SameDir(dir, square->direction);
      // Look ahead: the first item on the way that is not this one.
      Item* ahead = nullptr;
      if (holdable) {
        platform::RaycastHit2D hits[2];
        const int n = platform::Physics2D::RaycastNonAlloc(Flat(pos) - dir * 0.5f, dir, hits, 2, 0.8f, ItemLayerMask());
        for (int h = 0; h < n && !ahead; ++h) {
          // The ray usually meets this item's own collider first: no search of its object.
          if (!hits[h].collider || &hits[h].collider->gameObject() == &gameObject()) continue;
          Item* other = hits[h].collider->GetComponent<Item>();
          if (other && other != this) ahead = other;
        }
      }
      // The ray starts half a cell behind this item, so it can also meet the item falling
      // right behind; only one in front holds this one back (two items close together
      // would otherwise each wait for the other for ever).
      const bool inFront = ahead && Vector2::Dot(Flat(ahead->transform().position() - pos), dir) > 0;
      const bool hold = inFront && ahead->falling && holdable && ShouldSkipItem(ahead);
      if (hold) {
        startPos = pos;
        startTime = startTimeGlobal = Now();
      } else {
        fracJourney = c * kSideFall * (Now() - startTime) / distance;
        const Vector2 p = Vector2::Lerp(Flat(startPos), Flat(destPos), fracJourney);
        transform().SetPosition({p.x, p.y, kItemZ});
      }
      FallLog([&] {
        return gameObject().name + " " + Fmt(transform().position()) + " frac " + std::to_string(fracJourney) +
               " dist " + std::to_string(distance) + " pauseTime " + std::to_string(totalPauseTime) + " time " +
               std::to_string(Now() - startTime) + "speed " + std::to_string(c) + " start " + Fmt(startPos) +
               " dest " + Fmt(destPos) + " to " + NameOf(square);
      });
      if (fracJourney < 1) {
        co_await platform::EndOfFrame{};
        if (!self) co_return;
      }
      // A teleport exit: appear one cell before it and fall in from there.
      if (wp.instant && square && Dist2(transform().position(), square->WorldPosition()) > 2.f) {
        const float h = field ? field->squareHeight : 1.2f;
        const Vector3 sq = square->WorldPosition();
        const Vector3 before = sq + square->GetReverseDirection() * h + Vector3{0, 0, kItemZ};
        transform().SetPosition(before);
        JustCreatedItem(true);
        falling = false;
        needFall = true;
        fallingID = 0;
        StartFallingTo({Waypoint(sq, square)});
        co_return;
      }
      // Claim ahead: the model moves on into a free next cell.
      if (fracJourney >= 0.5f && square) {
        Square* next = square->nextSquare;
        if (next && !next->item && next->IsFree()) {
          JustCreatedItem(false);
          FallLog([&] { return gameObject().name + " change square from " + NameOf(square) + " to " + NameOf(next); });
          square->SetItem(nullptr);
          next->SetItem(this);
          square = next;
          wps.emplace_back(next->WorldPosition() + Vector3{0, 0, kItemZ}, next);
          waypoints = wps;
          distance = Dist2(startPos, destPos);
        }
      }
    }
    ++i;
  }

  // Landing.
  JustCreatedItem(false);
  if (previousSquare && previousSquare->item == this) previousSquare->SetItem(nullptr);
  if (!wps.empty()) destPos = wps.back().destPosition + Vector3{0, 0, kItemZ};
  else if (square) destPos = square->WorldPosition() + Vector3{0, 0, kItemZ};
  PlayDestroyAnimation("stop");
  if (distance > 0.5f && animate) turn::PlayRandomSound("drop");
  fallingID = 0;
  StopFallFinished();
  if (!self || !gameObject().activeInHierarchy()) co_return;
  if (falling) {
    co_await platform::While{[this] { return falling; }};
    if (!self) co_return;
  }
  co_await platform::Seconds{turn::WaitAfterFall()};
  if (!self) co_return;
  CheckSquareBelow();
  if (callback) callback();
  transform().SetPosition(destPos);
  // The model moved the item on to a cell further down while it fell (a refill gave it a
  // new target): this fall ended short of it, so the next one starts from here. Left
  // waiting, it would rest a cell off its own and never fall again.
  if (needFall && !falling && square && square->item == this) {
    StartFallingTo(GenerateWaypoints(square));
    co_return;
  }
  if (needFall || falling) co_return;
  ResetAnimTransform();
  co_await platform::Seconds{0.2f};
  if (!self) co_return;
  LandingMatch();
  OnStopFall();
}

void Item::LandingMatch() {
  if (!square || destroying || falling || needFall) return;
  for (Square* n : square->GetAllNeghborsCross())
    if (n->item && n->item != this && n->item->falling && n->item->color() == color()) return;
  auto combines = GetMatchesAround();
  FallLog([&] { return std::to_string(instanceID) + " count " + std::to_string(combines.size()); });
  if (combines.empty()) return;
  for (const auto& c : combines)
    if (std::find(c.items.begin(), c.items.end(), this) != c.items.end()) NextType(c.nextType);
  std::vector<Square*> squares;
  for (const auto& c : combines)
    for (Item* it : c.items) {
      if (!it) continue;
      if (it->square) squares.push_back(it->square);
      it->DestroyItem(false, true, nullptr, false);
    }
  turn::ReportSquares(squares);
}

}  // namespace Quillet::Scripts::Items
