// glimmerdale replay SCENARIO.json: plays a level headless with a list of drags and
// prints the state as one JSON object per line — when play begins, after every move has
// settled, and when the level has ended or nothing more will happen.
#include "level/PrefKeys.h"
#include "app/Commands.h"
#include "app/Scenario.h"

#include "game/World.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"
#include "level/GameTypes.h"
#include "level/LevelData.h"
#include "level/LevelFormat.h"
#include "turn/LevelManager.h"
#include "level/ScriptableLevelManager.h"
#include "matching/SwapMoves.h"
#include "menus/MenuReference.h"
#include "platform/Engine.h"
#include "platform/JsonRead.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"
#include "level/TargetEditorScriptable.h"
#include "level/TargetKinds.h"

#include <nlohmann/json.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>

namespace glimmerdale::app {

namespace {

using Quillet::Scripts::GameState;
using Quillet::Scripts::ItemsTypes;
using Quillet::Scripts::SquareTypes;
using Quillet::Scripts::Core::LevelManager;
using Quillet::Scripts::Items::Item;
using Quillet::Scripts::Level::FieldBoard;
using Quillet::Scripts::Level::ItemForEditor;
using Quillet::Scripts::Level::LevelData;
using Quillet::Scripts::Menus::MenuReference;
using nlohmann::json;

namespace TS = Quillet::Scripts::TargetScripts;

// Plays a target kind the game does not have yet: every destroyed item counts against
// the sum of the sub-targets' counts.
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

std::vector<std::string> SplitTokens(const std::string& row) {
  std::vector<std::string> out;
  std::istringstream in(row);
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

// Writes the board's item presets into the first field; false (with a message) on a bad
// board.
bool ApplyBoard(LevelData& level, const json& board, std::string& error) {
  if (level.fields.empty()) return error = "the level has no field", false;
  auto& f = level.fields[0];
  if (!board.is_array() || int(board.size()) != f.maxRows)
    return error = "board: expected " + std::to_string(f.maxRows) + " rows", false;
  for (int r = 0; r < f.maxRows; ++r) {
    if (!board[size_t(r)].is_string()) return error = "board[" + std::to_string(r) + "]: expected a string", false;
    auto tokens = SplitTokens(board[size_t(r)].get<std::string>());
    if (int(tokens.size()) != f.maxCols)
      return error = "board[" + std::to_string(r) + "]: expected " + std::to_string(f.maxCols) + " cells", false;
    for (int c = 0; c < f.maxCols; ++c) {
      const std::string& t = tokens[size_t(c)];
      auto& cell = f.levelSquares[size_t(c + r * f.maxCols)];
      const std::string where = "board[" + std::to_string(r) + "] cell " + std::to_string(c) + " '" + t + "'";
      if (t == "##") {
        cell.block = SquareTypes::NONE;
        cell.item.reset();
        continue;
      }
      if (t == "..") {
        cell.item.reset();
        continue;
      }
      const int kind = t.size() == 2 ? game::KindOfLetter(t[1]) : -1;
      const bool colourOk = t.size() == 2 && (t[0] == '-' || (t[0] >= '0' && t[0] <= '9'));
      if (kind < 0 || !colourOk) return error = where + ": expected a colour digit or '-' and a kind letter", false;
      if (cell.block == SquareTypes::NONE) return error = where + ": an item on a hole", false;
      auto preset = std::make_shared<ItemForEditor>();
      preset->Color = t[0] == '-' ? -1 : t[0] - '0';
      preset->ItemType = ItemsTypes(kind);
      preset->Texture = "item_" + std::string(1, t[0]);
      cell.item = preset;
    }
  }
  return true;
}

struct Runner {
  game::World world;
  platform::Engine& engine;
  LevelManager* lm = nullptr;
  int turnEnds = 0;
  platform::Subscription<> sub;
  std::ostream& out;
  // The sub-targets that asked for something when play began (the goal icons).
  std::vector<std::shared_ptr<TS::TargetSystem::SubTargetContainer>> goalSubs;
  // The move just played, as a scenario writes it (bot runs print the moves they chose).
  std::optional<json> lastMove;

  void NoteGoals() {
    goalSubs.clear();
    if (!lm->levelData) return;
    for (const auto& sub : lm->levelData->subTargetsContainers)
      if (sub && sub->count > 0) goalSubs.push_back(sub);
  }

  Runner(std::ostream& o, const game::WorldOptions& wo) : world(wo), engine(world.engine()), out(o) {
    lm = world.levelManager();
    sub = platform::Subscription<>(LevelManager::OnTurnEnd, [this] { ++turnEnds; });
    engine.RunFrames(1);
  }

  void Print(const char* event, int move, bool accepted) {
    json j;
    j["event"] = event;
    j["move"] = move;
    j["accepted"] = accepted;
    j["state"] = Quillet::Scripts::ToString(lm->gameStatus());
    j["score"] = LevelManager::Score;
    j["stars"] = lm->stars;
    j["limit"] = lm->limit();
    j["moveID"] = lm->moveID;
    j["subLevel"] = lm->currentSubLevel;
    j["target"] = lm->levelData && lm->levelData->targetObject ? lm->levelData->targetObject->CountTarget() : 0;
    // What each goal icon would show.
    json goals = json::array();
    if (lm->levelData && lm->levelData->targetObject)
      for (const auto& sub : goalSubs)
        if (sub) goals.push_back({{"icon", sub->IconSprite()}, {"count", lm->levelData->targetObject->GetCount(sub->IconSprite())}});
    j["goals"] = goals;
    j["busy"] = {{"turnLoop", lm->findMatchesStarted}, {"dragBlocked", lm->DragBlocked()},
                 {"targetReached", lm->IsAfterTargetReached}};
    if (lastMove) j["drag"] = *lastMove;
    j["board"] = game::BoardRows(lm->field());
    out << j.dump() << '\n';
    out.flush();
  }

  // Nothing more will happen by itself: a won or given-up level, a failure menu waiting
  // for the player, or play standing idle.
  bool Ended() const {
    const GameState s = lm->gameStatus();
    auto& m = MenuReference::Get();
    return s == GameState::Win || s == GameState::GameOver ||
           ((s == GameState::PreFailed || s == GameState::BombFailed) && MenuReference::IsShown(m.PreFailedMenu));
  }

  // A move as the bot plays it: like a player, the next one comes as soon as the field
  // has settled (the turn end follows 4 s later, while play goes on).
  bool playerPace = false;

  bool Move(int col, int row, platform::Vector3 drag, bool& accepted) {
    accepted = false;
    engine.RunUntil([this] { return !lm->DragBlocked(); }, 5.f);
    FieldBoard* f = lm->field();
    auto* sq = f ? f->GetSquare(col, row) : nullptr;
    Item* it = sq ? sq->item : nullptr;
    if (!it) return false;
    lm->lastDraggedItem.reset();
    const int ends = turnEnds;
    const platform::Vector3 p = it->transform().position();
    if (lm->PressAt({p.x, p.y}) != it || !it->dragThis) return false;
    it->SwitchDirection(drag);
    engine.RunSeconds(0.45f);
    accepted = bool(lm->lastDraggedItem);
    if (!accepted) {
      engine.RunUntil([this] { return !lm->DragBlocked(); }, 2.f);
      it->dragThis = false;
      return true;
    }
    it->dragThis = false;
    if (playerPace)
      engine.RunUntil([&] { return (!lm->findMatchesStarted && !lm->DragBlocked()) || lm->gameStatus() != GameState::Playing; }, 60.f);
    else
      engine.RunUntil([&] { return turnEnds > ends || lm->gameStatus() != GameState::Playing; }, 60.f);
    return true;
  }
};


// The bot: picks the swap that lines up the most, counting lines of colours the level's
// goals still ask for ten times and adding ten for every target block on or beside the
// line (for jelly: every cell a line with a jelly cell would cover); ties go to the
// lowest row, then the leftmost. Swaps the game refused on this board are not tried
// again.
struct BotMove {
  int col = 0, row = 0;
  const char* dir = "right";
};

class Bot {
 public:
  std::optional<BotMove> Next(const FieldBoard& f, const LevelData& level, int moveID) {
    if (moveID != lastMoveID_) refused_.clear();
    lastMoveID_ = moveID;
    std::vector<int> wanted(16, 0);
    for (const auto& sub : level.subTargetsContainers)
      if (sub && sub->preCount > 0 && sub->color >= 0 && sub->color < 16) wanted[size_t(sub->color)] = 1;
    auto worth = [&](int lined, int colour) {
      return lined ? lined + (colour >= 0 && colour < 16 ? 10 * wanted[size_t(colour)] : 0) : 0;
    };
    // Blocks the target counts: a line on or beside one of them is worth more; a line
    // that holds a jelly cell is worth what it would cover.
    const std::string_view targetKind = level.target.name;
    auto kindOf = [&](int c, int r) -> std::string_view {
      const auto* sq = f.GetSquare(c, r);
      return sq && !sq->IsNone() ? Quillet::Scripts::Names(sq->type)[size_t(sq->type)] : std::string_view{};
    };
    auto onTarget = [&](const std::vector<platform::Vector2Int>& cells) {
      int n = 0, jelly = 0;
      for (const auto& p : cells) {
        if (targetKind == "JellyBlock") {
          const auto* sq = f.GetSquare(p.x, p.y);
          const bool has = sq && std::any_of(sq->subSquares.begin(), sq->subSquares.end(), [](const auto* l) {
            return l->type == Quillet::Scripts::SquareTypes::JellyBlock;
          });
          jelly += has ? 1 : 0;
          continue;
        }
        if (kindOf(p.x, p.y) == targetKind) ++n;
        for (auto d : {platform::Vector2Int{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          if (kindOf(p.x + d.x, p.y + d.y) == targetKind) ++n;
      }
      if (targetKind == "JellyBlock") return jelly ? int(cells.size()) - jelly : 0;
      return n;
    };
    std::optional<BotMove> best;
    int bestValue = 0;
    for (const auto& m : Quillet::Scripts::System::FindSwapMoves(f)) {
      const bool right = m.to.x != m.from.x;
      if (refused_.count(Key(m.from.x, m.from.y, right ? 0 : 1))) continue;
      const int value = worth(m.linedFrom, m.colourFrom) + worth(m.linedTo, m.colourTo) + (m.bonus ? 20 : 0) +
                        10 * onTarget(m.lineCells);
      if (value > bestValue) {
        bestValue = value;
        best = BotMove{m.from.x, m.from.y, right ? "right" : "down"};
      }
    }
    return best;
  }
  void Refused(const BotMove& m) { refused_.insert(Key(m.col, m.row, std::string_view(m.dir) == "down")); }
  void Forget() { refused_.clear(); }

 private:
  static int Key(int c, int r, int d) { return (r * 64 + c) * 2 + d; }
  std::set<int> refused_;
  int lastMoveID_ = -1;
};
}  // namespace

int RunReplay(const CommonOptions& o, const std::string& scenarioFile, std::ostream& out) {
  // The output is the JSON lines; the log goes to the error stream.
  spdlog::set_default_logger(spdlog::stderr_color_st("replay"));
  spdlog::set_level(o.verbose ? spdlog::level::debug : spdlog::level::warn);

  Scenario sc;
  {
    std::string error;
    auto j = platform::Json::ParseFile(scenarioFile, error);
    if (!j) {
      std::cerr << "replay: " << scenarioFile << ": " << error << "\n";
      return 2;
    }
    if (!ReadScenario(*j, scenarioFile, sc, error)) {
      std::cerr << "replay: " << error << "\n";
      return 2;
    }
  }

  // The data folder is checked before anything runs; the world opens the store.
  if (!o.data.empty()) {
    std::string error;
    if (!PrepareDataDir(o, error)) {
      std::cerr << "replay: " << error << "\n";
      return 2;
    }
  }
  const uint64_t seed = sc.seed.value_or(o.seed ? o.seed : uint64_t(1));

  const int levelNum = sc.levelNum;
  std::shared_ptr<LevelData> stored;
  platform::ContentErrors errs;
  errs.SetQuiet(true);  // printed below, once
  if (sc.level) {
    auto catalogue = TS::TargetSystem::TargetEditorScriptable::Load(&errs);
    Quillet::Scripts::Level::Format::ReadContext ctx{scenarioFile, "level", levelNum, catalogue.get()};
    auto rec = Quillet::Scripts::Level::Format::ReadLevel(*sc.level, ctx, errs);
    if (rec) stored = std::make_shared<LevelData>(std::move(*rec));
  } else {
    stored = Quillet::Scripts::System::ScriptableLevelManager::LoadLevel(levelNum, &errs);
  }
  if (!stored) {
    for (const auto& e : errs.all()) std::cerr << "replay: " << e.ToString() << "\n";
    std::cerr << "replay: level " << levelNum << " cannot be read\n";
    return 2;
  }
  if (sc.board) {
    std::string error;
    if (!ApplyBoard(*stored, *sc.board, error)) {
      std::cerr << "replay: " << scenarioFile << ": " << error << "\n";
      return 2;
    }
  }
  // "limit": the shipped level with another limit (moves or seconds).
  if (sc.limit) stored->limit = *sc.limit;
  if (!TS::TargetKinds::Has(stored->target.name)) TS::TargetKinds::Register<StandInTarget>(stored->target.name);

  struct Moves {
    int col, row;
    platform::Vector3 drag;
  };
  std::vector<Moves> moves;
  // "moves": "bot" lets the bot choose, up to "botMoves" tries (default 200).
  const bool byBot = sc.byBot;
  const int botMoves = sc.botMoves;
  for (const auto& m : sc.moves) {
    platform::Vector3 drag;  // drag start minus pointer: against the finger
    if (m.dir == "left") drag = {1, 0, 0};
    else if (m.dir == "right") drag = {-1, 0, 0};
    else if (m.dir == "up") drag = {0, -1, 0};
    else drag = {0, 1, 0};
    moves.push_back({m.col, m.row, drag});
  }
  const std::string pace = sc.pace;

  // A headless world for play. Preferences: the given data folder, else a store kept in
  // memory (a replay leaves the player's own data alone).
  game::WorldOptions wo = game::WorldOptions::Headless();
  wo.seed = seed;
  if (!o.data.empty()) wo.data = o.data;
  wo.levelSource = [stored](int) { return stored; };
  Runner run(out, wo);
  run.playerPace = pace == "player";
  Quillet::Scripts::Prefs::OpenLevel().Set(levelNum);
  run.lm->gameStatus(GameState::PrepareGame);
  if (!run.lm->levelData) {
    std::cerr << "replay: level " << levelNum << " cannot be played\n";
    return 2;
  }
  run.engine.RunUntil([&] { return run.lm->gameStatus() == GameState::Playing; }, 30.f);
  run.NoteGoals();
  run.Print("ready", -1, false);

  int played = 0;
  for (size_t i = 0; i < moves.size() && run.lm->gameStatus() == GameState::Playing; ++i, ++played) {
    bool accepted = false;
    run.Move(moves[i].col, moves[i].row, moves[i].drag, accepted);
    run.Print("move", int(i), accepted);
  }
  if (byBot) {
    Bot bot;
    // The bot plays until the level ends or is won, waiting out regenerations and field
    // changes (at most ten minutes of game time).
    for (int waits = 0; played < botMoves && !run.Ended() && !run.lm->IsAfterTargetReached && waits < 1200;) {
      const FieldBoard* f = run.lm->field();
      std::optional<BotMove> m;
      // With no moves left the game takes no swap: the bot waits for the turn end's verdict.
      if (run.lm->gameStatus() == GameState::Playing && !run.lm->DragBlocked() && f && run.lm->levelData &&
          run.lm->levelData->limit > 0)
        m = bot.Next(*f, *run.lm->levelData, run.lm->moveID);
      if (!m) {
        // Nothing the game would take now (items hidden by a reshuffle, say, or no moves
        // left): look again at the whole board after a while.
        bot.Forget();
        run.engine.RunSeconds(0.5f);
        ++waits;
        continue;
      }
      ++played;
      const platform::Vector3 drag = std::string_view(m->dir) == "right" ? platform::Vector3{-1, 0, 0}
                                                                          : platform::Vector3{0, 1, 0};
      bool accepted = false;
      run.lastMove = json{{"col", m->col}, {"row", m->row}, {"dir", m->dir}};
      if (!run.Move(m->col, m->row, drag, accepted) || !accepted) bot.Refused(*m);
      run.Print("move", played - 1, accepted);
    }
    run.lastMove.reset();
  }
  // After the last move: a level in its win sequence or failure runs to its end; play
  // that stands idle gets the turn end that may still be due (4 s after the field settled).
  auto idle = [&] {
    LevelManager& lm = *run.lm;
    return lm.gameStatus() == GameState::Playing && !lm.IsAfterTargetReached && !lm.findMatchesStarted &&
           !lm.DragBlocked();
  };
  run.engine.RunUntil([&] { return run.Ended(); }, idle() ? 4.5f : 0.f);
  if (!run.Ended() && !idle()) run.engine.RunUntil([&] { return run.Ended() || idle(); }, 90.f);
  // "giveUp": at the failure menu the player gives up (the level is lost, a life spent).
  if (sc.giveUp && MenuReference::Press(MenuReference::Get().PreFailedMenu.get(), "Close"))
    run.engine.RunUntil([&] { return run.lm->gameStatus() == GameState::GameOver; }, 10.f);
  run.Print("end", played, false);
  return 0;
}

}  // namespace glimmerdale::app
