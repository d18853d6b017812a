#pragma once
// A replay scenario as read from its file: which level (shipped, or written inline), the
// seed, an optional board and limit, the drags or "bot", the pace and whether the player
// gives up at the failure menu. Reading checks every field's type and range and stops at
// the first problem with one line naming the file, the field and the reason.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glimmerdale::app {

struct Scenario {
  struct Drag {
    int col = 0, row = 0;
    std::string dir;  // left, right, up, down
  };
  std::optional<uint64_t> seed;
  int levelNum = 1;
  std::optional<nlohmann::json> level;  // an inline level record
  std::optional<nlohmann::json> board;  // rows of cells, checked against the level later
  std::optional<int> limit;
  bool byBot = false;
  int botMoves = 200;
  std::string policy = "greedy";  // how the bot chooses: greedy, random or lookahead
  int width = 0;                  // lookahead: how many of the greedy bot's best it tries (0: all)
  std::vector<Drag> moves;
  std::string pace;  // "player" or "turn"
  bool giveUp = false;
};

// Most moves a scenario may list or the bot may try.
constexpr int kMaxScenarioMoves = 10000;

bool ReadScenario(const nlohmann::json& sc, const std::string& file, Scenario& out, std::string& error);

}  // namespace glimmerdale::app
