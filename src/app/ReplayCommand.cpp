// glimmerdale replay SCENARIO.json: plays a level headless with a list of drags and
// prints the state as one JSON object per line — when play begins, after every move has
// settled, and when the level has ended or nothing more will happen.
#include "app/Commands.h"
#include "app/HeadlessPlay.h"
#include "app/Scenario.h"

#include "game/World.h"

#include "level/GameTypes.h"
#include "level/LevelData.h"
#include "level/LevelFormat.h"
#include "level/ScriptableLevelManager.h"
#include "level/SubTargetContainer.h"
#include "level/TargetEditorScriptable.h"
#include "menus/MenuReference.h"
#include "platform/JsonRead.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"

#include <nlohmann/json.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <iostream>
#include <optional>
#include <sstream>

namespace glimmerdale::app {

namespace {

using Quillet::Scripts::GameState;
using Quillet::Scripts::ItemsTypes;
using Quillet::Scripts::SquareTypes;
using Quillet::Scripts::Core::LevelManager;
using Quillet::Scripts::Level::ItemForEditor;
using Quillet::Scripts::Level::LevelData;
using Quillet::Scripts::Menus::MenuReference;
using nlohmann::json;

namespace TS = Quillet::Scripts::TargetScripts;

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

// Prints the state lines of one headless game.
struct Printer {
  std::ostream& out;
  // The move just played, as a scenario writes it (bot runs print the moves they chose).
  std::optional<json> lastMove;

  void Print(HeadlessGame& game, const char* event, int move, bool accepted) {
    LevelManager& lm = game.lm();
    json j;
    j["event"] = event;
    j["move"] = move;
    j["accepted"] = accepted;
    j["state"] = Quillet::Scripts::ToString(lm.gameStatus());
    j["score"] = LevelManager::Score;
    j["stars"] = lm.stars;
    j["limit"] = lm.limit();
    j["moveID"] = lm.moveID;
    j["subLevel"] = lm.currentSubLevel;
    j["target"] = lm.levelData && lm.levelData->targetObject ? lm.levelData->targetObject->CountTarget() : 0;
    // What each goal icon would show.
    json goals = json::array();
    if (lm.levelData && lm.levelData->targetObject)
      for (const auto& sub : game.goals())
        if (sub) goals.push_back({{"icon", sub->IconSprite()}, {"count", lm.levelData->targetObject->GetCount(sub->IconSprite())}});
    j["goals"] = goals;
    j["busy"] = {{"turnLoop", lm.findMatchesStarted}, {"dragBlocked", lm.DragBlocked()},
                 {"targetReached", lm.IsAfterTargetReached}};
    if (lastMove) j["drag"] = *lastMove;
    // While a tutorial waits: the move its hand shows and its text's id.
    if (auto m = TutorialMove(); m && lm.levelData)
      j["tutorial"] = {{"col", m->col}, {"row", m->row}, {"dir", m->dir}, {"text", lm.levelData->tutorial.text}};
    j["board"] = glimmerdale::game::BoardRows(lm.field());
    out << j.dump() << '\n';
    out.flush();
  }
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
  EnsurePlayableTarget(*stored);

  struct Moves {
    int col, row;
    platform::Vector3 drag;
  };
  std::vector<Moves> moves;
  for (const auto& m : sc.moves) moves.push_back({m.col, m.row, *DragOf(m.dir)});
  // "moves": "bot" lets the bot choose, up to "botMoves" tries (default 200), the way
  // "policy" says.
  auto policy = Policy::Make(sc.policy, seed, sc.width);

  // A headless world for play. Preferences: the given data folder, else a store kept in
  // memory (a replay leaves the player's own data alone).
  BotSession session;
  session.make = [&] {
    if (o.data.empty()) platform::PlayerPrefs::OpenInMemory();
    return std::make_unique<HeadlessGame>(stored, levelNum, seed, sc.pace == "player", o.data);
  };
  session.game = session.make();
  if (!session.game->ready()) {
    std::cerr << "replay: level " << levelNum << " cannot be played\n";
    return 2;
  }
  Printer printer{out, std::nullopt};
  printer.Print(*session.game, "ready", -1, false);

  int played = 0;
  for (size_t i = 0; i < moves.size() && InPlay(session.game->lm().gameStatus()); ++i, ++played) {
    bool accepted = false;
    session.game->Move(moves[i].col, moves[i].row, moves[i].drag, accepted);
    printer.Print(*session.game, "move", int(i), accepted);
  }
  if (sc.byBot) {
    PlayBot(session, *policy, played, sc.botMoves, [&](const BotMove& m, bool accepted) {
      printer.lastMove = json{{"col", m.col}, {"row", m.row}, {"dir", m.dir}};
      printer.Print(*session.game, "move", played - 1, accepted);
    });
    printer.lastMove.reset();
  }
  HeadlessGame& game = *session.game;
  game.Finish();
  // "giveUp": at the failure menu the player gives up (the level is lost, a life spent).
  if (sc.giveUp && MenuReference::Press(MenuReference::Get().PreFailedMenu.get(), "Close"))
    game.Until([&] { return game.lm().gameStatus() == GameState::GameOver; }, 10.f);
  printer.Print(game, "end", played, false);
  return 0;
}

}  // namespace glimmerdale::app
