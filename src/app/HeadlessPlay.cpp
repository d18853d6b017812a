#include "app/HeadlessPlay.h"

#include "level/PrefKeys.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"
#include "level/GameTypes.h"
#include "matching/AI.h"
#include "matching/SwapMoves.h"
#include "menus/MenuReference.h"
#include "platform/PlayerPrefs.h"
#include "level/TargetKinds.h"
#include "turn/TutorialManager.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>

namespace glimmerdale::app {

namespace {

using Quillet::Scripts::GameState;
using Quillet::Scripts::ItemsTypes;
using Quillet::Scripts::Core::LevelManager;
using Quillet::Scripts::Items::Item;
using Quillet::Scripts::Level::FieldBoard;
using Quillet::Scripts::Level::LevelData;
using Quillet::Scripts::Menus::MenuReference;
using Quillet::Scripts::System::SwapMove;
using nlohmann::json;

namespace TS = Quillet::Scripts::TargetScripts;

class StandInTarget : public TS::TargetSystem::TargetKind<StandInTarget> {
 public:
  int GetDestinationCount() override { return amount; }
  int GetDestinationCountSublevel() override { return amount; }
  void InitTarget() override {
    amount = 0;
    for (auto& s : subTargetContainers)
      if (s) amount += s->count;
  }
  int CountTarget() override { return amount; }
  int GetCount(const std::string&) override { return amount; }
  int CountTargetSublevel() override { return amount; }
  void FulfillTarget(std::span<Item* const> items) override { amount = std::max(0, amount - int(items.size())); }
  void FulfillTarget(std::span<Quillet::Scripts::Blocks::Square* const>) override {}
  void DestroyEvent(platform::GameObject*) override {}
  bool IsTargetReachedSublevel() override { return amount < 1; }
  bool IsTotalTargetReached() override { return amount < 1; }
};

constexpr float kFrame = 1.f / 60.f;

// Today's bot: the swap that lines up the most, counting lines of colours the level's
// goals still ask for ten times and adding ten for every target block on or beside the
// line (for jelly: every cell a line with a jelly cell would cover).
class GreedyValue {
 public:
  GreedyValue(const FieldBoard& f, const LevelData& level) : f_(f), targetKind_(level.target.name) {
    for (const auto& sub : level.subTargetsContainers)
      if (sub && sub->preCount > 0 && sub->color >= 0 && sub->color < 16) wanted_[size_t(sub->color)] = 1;
  }

  int operator()(const SwapMove& m) const {
    return Worth(m.linedFrom, m.colourFrom) + Worth(m.linedTo, m.colourTo) + (m.bonus ? 20 : 0) +
           10 * OnTarget(m.lineCells);
  }

 private:
  int Worth(int lined, int colour) const {
    return lined ? lined + (colour >= 0 && colour < 16 ? 10 * wanted_[size_t(colour)] : 0) : 0;
  }
  std::string_view KindOf(int c, int r) const {
    const auto* sq = f_.GetSquare(c, r);
    return sq && !sq->IsNone() ? Quillet::Scripts::Names(sq->type)[size_t(sq->type)] : std::string_view{};
  }
  // Blocks the target counts: a line on or beside one of them is worth more; a line that
  // holds a jelly cell is worth what it would cover.
  int OnTarget(const std::vector<platform::Vector2Int>& cells) const {
    int n = 0, jelly = 0;
    for (const auto& p : cells) {
      if (targetKind_ == "JellyBlock") {
        const auto* sq = f_.GetSquare(p.x, p.y);
        const bool has = sq && std::any_of(sq->subSquares.begin(), sq->subSquares.end(), [](const auto* l) {
          return l->type == Quillet::Scripts::SquareTypes::JellyBlock;
        });
        jelly += has ? 1 : 0;
        continue;
      }
      if (KindOf(p.x, p.y) == targetKind_) ++n;
      for (auto d : {platform::Vector2Int{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        if (KindOf(p.x + d.x, p.y + d.y) == targetKind_) ++n;
    }
    if (targetKind_ == "JellyBlock") return jelly ? int(cells.size()) - jelly : 0;
    return n;
  }

  const FieldBoard& f_;
  std::string_view targetKind_;
  int wanted_[16] = {};
};

// Ties go to the lowest row, then the leftmost: the first in the search's order.
class GreedyPolicy : public Policy {
 public:
  std::optional<BotMove> Next(BotSession& s) override {
    const LevelManager& lm = s.game->lm();
    std::optional<BotMove> best;
    int bestValue = 0;
    const GreedyValue value(*lm.field(), *lm.levelData);
    for (const auto& m : Candidates(*lm.field(), lm.moveID)) {
      const int v = value(m);
      if (v > bestValue) {
        bestValue = v;
        best = ToMove(m);
      }
    }
    return best;
  }
};

// Any swap the game would take, each as likely.
class RandomPolicy : public Policy {
 public:
  explicit RandomPolicy(uint64_t seed) : gen_(seed ^ 0x9e3779b97f4a7c15ull) {}
  std::optional<BotMove> Next(BotSession& s) override {
    const LevelManager& lm = s.game->lm();
    const auto c = Candidates(*lm.field(), lm.moveID);
    if (c.empty()) return std::nullopt;
    return ToMove(c[size_t(gen_.Range(0, int(c.size())))]);
  }

 private:
  platform::RandomGenerator gen_;
};

// Tries each candidate on a copy of the world (a forked process: the copy stands exactly
// where the play stands, and nothing it does reaches the play), plays it until that turn
// has ended, and keeps the one that did the most: a win first, then what it took off the
// target, then the score it made; a loss last. Ties go to the greedy bot's order.
// `width` above 0 tries only that many of the greedy bot's best.
class LookaheadPolicy : public Policy {
 public:
  explicit LookaheadPolicy(int width) : width_(width) {}
  std::optional<BotMove> Next(BotSession& s) override {
    std::vector<std::pair<int, BotMove>> ranked;
    {
      const LevelManager& lm = s.game->lm();
      const GreedyValue value(*lm.field(), *lm.levelData);
      for (const auto& m : Candidates(*lm.field(), lm.moveID)) ranked.emplace_back(value(m), ToMove(m));
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (width_ > 0 && int(ranked.size()) > width_) ranked.resize(size_t(width_));
    if (ranked.size() <= 1) return ranked.empty() ? std::nullopt : std::optional<BotMove>(ranked.front().second);

    const int targetBefore = TargetLeft(s.game->lm());
    const int scoreBefore = LevelManager::Score;
    std::optional<BotMove> best;
    int64_t bestValue = std::numeric_limits<int64_t>::min();
    for (const auto& [greedy, m] : ranked) {
      const std::optional<int64_t> v = Try(*s.game, m, targetBefore, scoreBefore);
      if (!v) {
        Refused(m);
        continue;
      }
      if (*v > bestValue) {
        bestValue = *v;
        best = m;
      }
    }
    return best;
  }

 private:
  // The value of playing m, from a forked copy of the world; none when the game refuses
  // it (or the copy could not be made or died).
  static std::optional<int64_t> Try(HeadlessGame& g, const BotMove& m, int targetBefore, int scoreBefore) {
    int fd[2];
    if (::pipe(fd) != 0) return std::nullopt;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
      ::close(fd[0]);
      ::close(fd[1]);
      return std::nullopt;
    }
    if (pid == 0) {
      ::close(fd[0]);
      const int ends = g.turnEnds();
      bool accepted = false;
      int64_t v = 0;
      char ok = 0;
      if (g.Move(m.col, m.row, *DragOf(m.dir), accepted) && accepted) {
        g.Until(
            [&] {
              const LevelManager& lm = g.lm();
              return g.turnEnds() > ends || !InPlay(lm.gameStatus()) || lm.IsAfterTargetReached;
            },
            60.f);
        v = Value(g, targetBefore, scoreBefore);
        ok = 1;
      }
      char buf[9];
      buf[0] = ok;
      std::memcpy(buf + 1, &v, 8);
      [[maybe_unused]] const ssize_t n = ::write(fd[1], buf, sizeof buf);
      ::_exit(0);
    }
    ::close(fd[1]);
    char buf[9];
    size_t got = 0;
    while (got < sizeof buf) {
      const ssize_t n = ::read(fd[0], buf + got, sizeof buf - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    ::close(fd[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (got != sizeof buf || !buf[0]) return std::nullopt;
    int64_t v = 0;
    std::memcpy(&v, buf + 1, 8);
    return v;
  }
  static int TargetLeft(const LevelManager& lm) {
    return lm.levelData && lm.levelData->targetObject ? lm.levelData->targetObject->CountTarget() : 0;
  }
  static int64_t Value(const HeadlessGame& g, int targetBefore, int scoreBefore) {
    constexpr int64_t kWon = int64_t(1) << 50, kTarget = int64_t(1) << 24;
    const LevelManager& lm = g.lm();
    const GameState st = lm.gameStatus();
    const int64_t score = LevelManager::Score - scoreBefore;
    if (lm.IsAfterTargetReached || st == GameState::PreWinAnimations || st == GameState::Win) return kWon + score;
    if (st == GameState::PreFailed || st == GameState::BombFailed || st == GameState::GameOver) return -kWon + score;
    return int64_t(targetBefore - TargetLeft(lm)) * kTarget + score;
  }
  int width_;
};

}  // namespace

bool InPlay(GameState state) { return state == GameState::Playing || state == GameState::Tutorial; }

std::optional<BotMove> HintMove() {
  Quillet::Scripts::AI* ai = Quillet::Scripts::AI::THIS.get();
  if (!ai || !ai->FindMoveNow()) return std::nullopt;
  const Item* tip = ai->TipItem();
  if (!tip || !tip->square) return std::nullopt;
  // The search's "up" is toward the row above.
  const int dx = int(std::lround(ai->vDirection.x)), dy = -int(std::lround(ai->vDirection.y));
  const char* dir = dx > 0 ? "right" : dx < 0 ? "left" : dy > 0 ? "down" : "up";
  if (dx == 0 && dy == 0) return std::nullopt;
  return BotMove{tip->square->col, tip->square->row, dir};
}

std::optional<BotMove> TutorialMove() {
  const auto* t = Quillet::Scripts::Core::TutorialManager::THIS.get();
  if (!t || !t->Move() || Quillet::Scripts::Core::LevelManager::GetGameStatus() != GameState::Tutorial)
    return std::nullopt;
  const auto& m = *t->Move();
  const char* dir = m.to.x > m.from.x ? "right" : m.to.x < m.from.x ? "left" : m.to.y > m.from.y ? "down" : "up";
  return BotMove{m.from.x, m.from.y, dir};
}

void EnsurePlayableTarget(const LevelData& level) {
  if (!TS::TargetKinds::Has(level.target.name)) TS::TargetKinds::Register<StandInTarget>(level.target.name);
}

std::optional<platform::Vector3> DragOf(std::string_view dir) {
  if (dir == "left") return platform::Vector3{1, 0, 0};
  if (dir == "right") return platform::Vector3{-1, 0, 0};
  if (dir == "up") return platform::Vector3{0, -1, 0};
  if (dir == "down") return platform::Vector3{0, 1, 0};
  return std::nullopt;
}

// ---- The world ------------------------------------------------------------------------

namespace {

game::WorldOptions PlayWorld(std::shared_ptr<LevelData> stored, uint64_t seed, const std::filesystem::path& data) {
  game::WorldOptions wo = game::WorldOptions::Headless();
  wo.seed = seed;
  wo.data = data;
  wo.levelSource = [stored](int) { return stored; };
  return wo;
}

}  // namespace

HeadlessGame::HeadlessGame(std::shared_ptr<LevelData> stored, int levelNum, uint64_t seed, bool playerPace,
                           const std::filesystem::path& data)
    : world_(PlayWorld(std::move(stored), seed, data)), engine_(world_.engine()), playerPace_(playerPace) {
  lm_ = world_.levelManager();
  turnEndSub_ = platform::Subscription<>(LevelManager::OnTurnEnd, [this] { ++turnEnds_; });
  StepFrame();

  Quillet::Scripts::Prefs::OpenLevel().Set(levelNum);
  lm_->gameStatus(GameState::PrepareGame);
  if (!lm_->levelData) return;
  ready_ = true;
  Until([this] { return InPlay(lm_->gameStatus()); }, 30.f);
  if (lm_->levelData)
    for (const auto& sub : lm_->levelData->subTargetsContainers)
      if (sub && sub->count > 0) goalSubs_.push_back(sub);
}

void HeadlessGame::StepFrame() {
  engine_.Step(kFrame);
  // A reshuffle is the field entering RegenLevel (which lasts over a second).
  const bool regen = lm_->gameStatus() == GameState::RegenLevel;
  if (regen && !wasRegen_) ++reshuffles_;
  wasRegen_ = regen;
  // The moves left are read in the first frame after the target is reached: they turn
  // into bonuses from then on, one every 0.3 s.
  if (!leftAtTarget_ && lm_->IsAfterTargetReached) leftAtTarget_ = lm_->limit();
}

// The engine's RunSeconds and RunUntil, frame for frame, with the watch above.
void HeadlessGame::RunFor(float seconds) {
  const double end = engine_.time().time + seconds;
  while (engine_.time().time + 1e-9 < end) StepFrame();
}

bool HeadlessGame::RunUntil(const std::function<bool()>& pred, float maxSeconds) {
  const double end = engine_.time().time + maxSeconds;
  while (!pred()) {
    if (engine_.time().time >= end) return false;
    StepFrame();
  }
  return true;
}

bool HeadlessGame::Until(const std::function<bool()>& pred, float maxSeconds) {
  if (RunUntil(pred, maxSeconds)) return true;
  timedOut_ = true;
  return false;
}

void HeadlessGame::Wait(float seconds) { RunFor(seconds); }

bool HeadlessGame::Move(int col, int row, platform::Vector3 drag, bool& accepted) {
  accepted = false;
  RunUntil([this] { return !lm_->DragBlocked(); }, 5.f);
  FieldBoard* f = lm_->field();
  auto* sq = f ? f->GetSquare(col, row) : nullptr;
  Item* it = sq ? sq->item : nullptr;
  if (!it) return false;
  lm_->lastDraggedItem.reset();
  const int swapsBefore = lm_->acceptedSwaps;
  const int ends = turnEnds_;
  const platform::Vector3 p = it->transform().position();
  if (lm_->PressAt({p.x, p.y}) != it || !it->dragThis) return false;
  it->SwitchDirection(drag);
  // The dragged item may be matched and back in the pool before the wait is over: only
  // its handle is used after.
  const platform::Ref<Item> dragged(it);
  RunFor(0.45f);
  accepted = lm_->acceptedSwaps > swapsBefore;
  if (!accepted) {
    RunUntil([this] { return !lm_->DragBlocked(); }, 2.f);
    if (dragged) dragged->dragThis = false;
    return true;
  }
  if (dragged) dragged->dragThis = false;
  if (playerPace_)
    Until([&] { return (!lm_->findMatchesStarted && !lm_->DragBlocked()) || !InPlay(lm_->gameStatus()); }, 60.f);
  else
    Until([&] { return turnEnds_ > ends || !InPlay(lm_->gameStatus()); }, 60.f);
  return true;
}

bool HeadlessGame::Ended() const {
  const GameState s = lm_->gameStatus();
  auto& m = MenuReference::Get();
  return s == GameState::Win || s == GameState::GameOver ||
         ((s == GameState::PreFailed || s == GameState::BombFailed) && MenuReference::IsShown(m.PreFailedMenu));
}

bool HeadlessGame::Idle() const {
  return InPlay(lm_->gameStatus()) && !lm_->IsAfterTargetReached && !lm_->findMatchesStarted &&
         !lm_->DragBlocked();
}

void HeadlessGame::Finish() {
  RunUntil([&] { return Ended(); }, Idle() ? 4.5f : 0.f);
  if (!Ended() && !Idle()) Until([&] { return Ended() || Idle(); }, 90.f);
}


// ---- Bots -----------------------------------------------------------------------------

std::vector<SwapMove> Policy::Candidates(const FieldBoard& f, int moveID) {
  if (moveID != lastMoveID_) refused_.clear();
  lastMoveID_ = moveID;
  auto all = Quillet::Scripts::System::FindSwapMoves(f);
  std::erase_if(all, [&](const SwapMove& m) { return refused_.count(Key(m.from.x, m.from.y, m.to.x != m.from.x ? 0 : 1)); });
  return all;
}

BotMove Policy::ToMove(const SwapMove& m) { return BotMove{m.from.x, m.from.y, m.to.x != m.from.x ? "right" : "down"}; }

std::unique_ptr<Policy> Policy::Make(std::string_view name, uint64_t seed, int lookaheadWidth) {
  if (name == "greedy") return std::make_unique<GreedyPolicy>();
  if (name == "random") return std::make_unique<RandomPolicy>(seed);
  if (name == "lookahead") return std::make_unique<LookaheadPolicy>(lookaheadWidth);
  return nullptr;
}

bool PlayBot(BotSession& s, Policy& policy, int& played, int maxTries,
             const std::function<void(const BotMove&, bool accepted)>& onMove) {
  // At most ten minutes of game time looking for a move.
  constexpr int kMaxWaits = 1200;
  int waits = 0;
  auto going = [&] { return !s.game->Ended() && !s.game->lm().IsAfterTargetReached; };
  int hintRefusedAt = -1;  // the moveID at which a hint's swap was refused
  while (played < maxTries && going() && waits < kMaxWaits) {
    std::optional<BotMove> m;
    bool hint = false;
    {
      const LevelManager& lm = s.game->lm();
      // With no moves left the game takes no swap: the bot waits for the turn end's verdict.
      // A tutorial takes only its own move, whatever the bot would choose.
      if (lm.gameStatus() == GameState::Tutorial && !lm.DragBlocked()) m = TutorialMove();
      else if (lm.gameStatus() == GameState::Playing && !lm.DragBlocked() && lm.field() && lm.levelData &&
               lm.levelData->limit > 0) {
        m = policy.Next(s);
        // The bots look for lines, squares and bonus pairs; a swap the game takes for
        // another reason is still shown by the hint, and a player would follow it (once
        // on a board: a hint the game refused is not tried again until a move stands).
        if (!m && hintRefusedAt != lm.moveID) {
          m = HintMove();
          hint = m.has_value();
        }
      }
    }
    if (!m) {
      // Nothing the game would take now (items hidden by a reshuffle, say, or no moves
      // left): look again at the whole board after a while.
      policy.Forget();
      s.game->Wait(0.5f);
      ++waits;
      continue;
    }
    ++played;
    bool accepted = false;
    if (!s.game->Move(m->col, m->row, *DragOf(m->dir), accepted) || !accepted) {
      policy.Refused(*m);
      if (hint) hintRefusedAt = s.game->lm().moveID;
    }
    onMove(*m, accepted);
  }
  return going() && (played >= maxTries || waits >= kMaxWaits);
}

}  // namespace glimmerdale::app
