/*
 * Fills a Scenario from parsed JSON in a fixed order, the moves before the pace because the pace's
 * default depends on them. Drags get a type and range check here but are not matched against a
 * board.
 */
#include "app/Scenario.h"

#include "level/LevelContainer.h"
#include "platform/JsonRead.h"

namespace glimmerdale::app {

using platform::Json::Fields;

bool ReadScenario(const nlohmann::json& sc, const std::string& file, Scenario& out, std::string& error) {
  // Clears what an earlier read left behind. On a false return, out may hold the fields read
  // before the problem, so callers should go by the result and not by out.
  out = {};
  if (!sc.is_object() || (!sc.contains("level") && !sc.contains("levelNum"))) {
    error = file + ": expected an object with \"levelNum\" or \"level\"";
    return false;
  }
  Fields f(sc, file, "");
  constexpr int kMaxLevel = Quillet::Scripts::Level::LevelContainer::kMaxLevel;
  uint64_t seed = 0;
  // The optional is set only when a seed was read, which keeps a given seed of 0 apart from no
  // seed.
  if (f.UInt64("seed", seed)) out.seed = seed;
  if (const auto* level = f.Find("level")) {
    if (!level->is_object()) f.Fail("level", "expected a level record (an object), got " + platform::Json::Show(*level));
    else {
      out.level = *level;
      Fields(*level, file, "level").Int("levelNum", out.levelNum, 1, kMaxLevel);
    }
  }
  // Read after the inline record's own number, so a levelNum beside the record has the last word.
  if (!f.failed()) f.Int("levelNum", out.levelNum, 1, kMaxLevel);
  if (!f.failed())
    if (const auto* b = f.Find("board")) out.board = *b;
  int limit = 0;
  if (!f.failed() && f.Int("limit", limit, 1, 9999)) out.limit = limit;
  if (!f.failed()) f.Int("botMoves", out.botMoves, 0, kMaxScenarioMoves);
  if (!f.failed() && f.String("policy", out.policy, 16) && out.policy != "greedy" && out.policy != "random" &&
      out.policy != "lookahead")
    f.Fail("policy", "must be \"greedy\", \"random\" or \"lookahead\"");
  if (!f.failed()) f.Int("width", out.width, 0, 1000);
  if (!f.failed())
    if (const auto* m = f.Find("moves")) {
      if (m->is_string() && m->get_ref<const std::string&>() == "bot") out.byBot = true;
      else if (!m->is_array()) f.Fail("moves", "expected a list of drags or \"bot\", got " + platform::Json::Show(*m));
      else if (m->size() > size_t(kMaxScenarioMoves))
        f.Fail("moves", "more than " + std::to_string(kMaxScenarioMoves) + " moves");
      else
        for (size_t i = 0; i < m->size() && !f.failed(); ++i) {
          const std::string at = platform::Json::At("moves", i);
          const auto& e = (*m)[i];
          if (!e.is_object()) {
            f.Fail(at, "expected {\"col\": C, \"row\": R, \"dir\": \"left|right|up|down\"}, got " + platform::Json::Show(e));
            break;
          }
          Fields mf(e, file, at);
          Scenario::Drag d;
          mf.Int("col", d.col, 0, 1000);
          mf.Int("row", d.row, 0, 1000);
          mf.String("dir", d.dir, 16);
          if (!mf.failed() && d.dir != "left" && d.dir != "right" && d.dir != "up" && d.dir != "down")
            mf.Fail("dir", "must be left, right, up or down");
          // A drag has its own Fields, so its failure does not show in f; without this return the
          // check at the end would miss it.
          if (mf.failed()) {
            error = mf.error();
            return false;
          }
          out.moves.push_back(std::move(d));
        }
    }
  // The default pace follows byBot, so this has to come after the moves are read and before "pace"
  // can replace it.
  out.pace = out.byBot ? "player" : "turn";
  if (!f.failed() && f.String("pace", out.pace, 16) && out.pace != "player" && out.pace != "turn")
    f.Fail("pace", "must be \"player\" or \"turn\"");
  if (!f.failed()) f.Bool("giveUp", out.giveUp);
  if (f.failed()) {
    error = f.error();
    return false;
  }
  return true;
}

}  // namespace glimmerdale::app
