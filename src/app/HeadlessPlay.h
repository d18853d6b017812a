#pragma once
// Headless play of one level, shared by `replay` and `sim`: a fresh world with the level
// started, moves pressed on an item and dragged as a touch would be, and the bots that
// choose them. The same level record, seed and steps always give the same game, so a
// world can be brought back to any point of a play by playing its steps again.
#include "game/World.h"
#include "level/LevelData.h"
#include "platform/Engine.h"
#include "platform/Events.h"
#include "platform/Random.h"
#include "turn/LevelManager.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Quillet::Scripts::System { struct SwapMove; }
namespace Quillet::Scripts::TargetScripts::TargetSystem { class SubTargetContainer; }

namespace glimmerdale::app {

// A target kind the game cannot play yet is played by a stand-in that counts every
// destroyed item against the sum of the sub-targets' counts; registers it for `level`'s
// kind when needed.
void EnsurePlayableTarget(const Quillet::Scripts::Level::LevelData& level);


// A drag toward a neighbour, as the bots play it.
struct BotMove {
  int col = 0, row = 0;
  const char* dir = "right";  // "right" or "down" (a tutorial's move also "left" or "up")
};
// The moves can be made: Playing, or a tutorial waiting for its move.
bool InPlay(Quillet::Scripts::GameState state);
// The move the hint would show now (the possible-move search's); none when it finds none.
std::optional<BotMove> HintMove();
// The move a tutorial shows while it waits for it; none otherwise.
std::optional<BotMove> TutorialMove();
// The drag vector of a direction name ("left", "right", "up", "down"): drag start minus
// pointer, against the finger. Empty for another name.
std::optional<platform::Vector3> DragOf(std::string_view dir);

// One headless world (game::World) playing one level. Only one may exist at a time: the
// game keeps its controllers, score and random generator in class-wide values.
class HeadlessGame {
 public:
  // Seeds the generator, builds the world and starts the level (`stored` is copied for
  // play by the level controller). `ready()` is false when the level cannot be played.
  // data: the folder of the preference store the world opens (empty: the store open now).
  // playerPace: each move returns as soon as the field has settled (the turn end comes
  // 4 s later while play goes on), as a player's next move would; otherwise each move
  // waits for the turn end.
  HeadlessGame(std::shared_ptr<Quillet::Scripts::Level::LevelData> stored, int levelNum, uint64_t seed,
               bool playerPace, const std::filesystem::path& data = {});
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  bool ready() const { return ready_; }
  Quillet::Scripts::Core::LevelManager& lm() { return *lm_; }
  const Quillet::Scripts::Core::LevelManager& lm() const { return *lm_; }
  // The sub-targets that asked for something when play began (the goal icons).
  const std::vector<std::shared_ptr<Quillet::Scripts::TargetScripts::TargetSystem::SubTargetContainer>>& goals() const {
    return goalSubs_;
  }

  // Presses the item at (col, row) and drags it; steps the game until the move has
  // settled. False when there is no item there or it does not take the press (nothing
  // was recorded then, and no time passed after waiting for a blocked drag).
  bool Move(int col, int row, platform::Vector3 drag, bool& accepted);
  // Lets game time pass.
  void Wait(float seconds);

  // Nothing more will happen by itself: a won or given-up level, or a failure menu
  // waiting for the player.
  bool Ended() const;
  // Playing (or a tutorial waiting), with no turn running and the drag free.
  bool Idle() const;
  // After the last move: a level in its win sequence or failure runs to its end; play
  // that stands idle gets the turn end that may still be due (4 s after the field settled).
  void Finish();
  // Steps until pred() holds, at most maxSeconds of game time; false (and timedOut()
  // from then on) when the time ran out.
  bool Until(const std::function<bool()>& pred, float maxSeconds);

  // What a play report reads.
  int turnEnds() const { return turnEnds_; }
  int reshuffles() const { return reshuffles_; }
  // A wait for the game that should always end did not (a turn that never settled, ...).
  bool timedOut() const { return timedOut_; }
  // Moves or seconds left when the target was reached (none while it is not).
  std::optional<int> leftAtTarget() const { return leftAtTarget_; }

 private:
  void StepFrame();
  void RunFor(float seconds);
  bool RunUntil(const std::function<bool()>& pred, float maxSeconds);

  game::World world_;
  platform::Engine& engine_;
  Quillet::Scripts::Core::LevelManager* lm_ = nullptr;
  bool ready_ = false;
  bool playerPace_ = false;
  int turnEnds_ = 0;
  int reshuffles_ = 0;
  bool wasRegen_ = false;
  bool timedOut_ = false;
  std::optional<int> leftAtTarget_;
  platform::Subscription<> turnEndSub_;
  std::vector<std::shared_ptr<Quillet::Scripts::TargetScripts::TargetSystem::SubTargetContainer>> goalSubs_;
};

// A play: the factory of its world and the world.
struct BotSession {
  std::function<std::unique_ptr<HeadlessGame>()> make;  // a fresh world at the play's start
  std::unique_ptr<HeadlessGame> game;
};

// How a bot chooses its moves. Every bot picks among the swaps the game would accept on
// the settled field (a line of three, a multicolour item, two bonus items side by side)
// and does not try a swap the game refused again on the same board.
class Policy {
 public:
  virtual ~Policy() = default;
  // The swap to play now, or none.
  virtual std::optional<BotMove> Next(BotSession& session) = 0;
  void Refused(const BotMove& m) { refused_.insert(Key(m.col, m.row, std::string_view(m.dir) == "down")); }
  void Forget() { refused_.clear(); }

  // "greedy", "random" or "lookahead"; null for another name. `seed` drives the random
  // bot's choices (a generator of its own: the game's draws stay as they are).
  static std::unique_ptr<Policy> Make(std::string_view name, uint64_t seed, int lookaheadWidth = 0);
  static constexpr const char* kNames = "greedy, random, lookahead";

 protected:
  // The swaps the game would take now that it has not refused on this board, in the
  // search's order (rows from the bottom up, columns from the left).
  std::vector<Quillet::Scripts::System::SwapMove> Candidates(const Quillet::Scripts::Level::FieldBoard& f, int moveID);
  static BotMove ToMove(const Quillet::Scripts::System::SwapMove& m);

 private:
  static int Key(int c, int r, int d) { return (r * 64 + c) * 2 + d; }
  std::set<int> refused_;
  int lastMoveID_ = -1;
};

// Plays with the bot until the level ends or is won, waiting out reshuffles and field
// changes; `played` counts the moves tried so far and at most maxTries are tried.
// onMove is called after each try. Returns true when a guard stopped the bot: it tried
// maxTries moves, or found nothing to play for ten minutes of game time, with the level
// still going.
bool PlayBot(BotSession& session, Policy& policy, int& played, int maxTries,
             const std::function<void(const BotMove&, bool accepted)>& onMove);

}  // namespace glimmerdale::app
