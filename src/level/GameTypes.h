#pragma once
// The enumerations every part of the game shares, with their authored numbers, and the
// conversions between member names and values. Content files write the names
// ("SugarSquare", "MOVES"), the replay output prints them, templates are found by them
// ("Blocks/" + the square kind's name).
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Quillet::Scripts {

// Item kind. NONE is a plain coloured item.
enum class ItemsTypes {
  NONE = 0,
  MULTICOLOR = 1,
  MARMALADE = 2,
  PACKAGE = 3,
  VERTICAL_STRIPED = 4,
  HORIZONTAL_STRIPED = 5,
  INGREDIENT = 6,
  SPIRAL = 7,
  TimeBomb = 8,
  Monster = 9,
};

// Cell, block or obstacle kind. NONE is no cell at all (a hole in the grid).
enum class SquareTypes {
  NONE = 0,
  EmptySquare = 1,
  SugarSquare = 2,
  WireBlock = 3,
  SolidBlock = 4,
  ThrivingBlock = 5,
  JellyBlock = 6,
  SpiralBlock = 7,
  MonsterGenerator = 8,
  GoldSquare = 9,
  GoldSquare1X2 = 10,
  GoldSquare2X2 = 11,
  GoldSquare2X3 = 12,
  UndestrBlock = 13,
};

enum class GameState {
  Map = 0,
  PrepareGame = 1,
  RegenLevel = 2,
  Tutorial = 3,
  Pause = 4,
  Playing = 5,
  PreFailed = 6,
  GameOver = 7,
  ChangeSubLevel = 8,
  PreWinAnimations = 9,
  Win = 10,
  WaitForPopup = 11,
  WaitAfterClose = 12,
  BlockedGame = 13,
  BombFailed = 14,
};

// Whether a level's limit counts moves or seconds.
enum class LIMIT {
  MOVES = 0,
  TIME = 1,
};

// Booster kind; a booster's preference key is its member name.
enum class BoostType {
  ExtraMoves = 0,
  Packages = 1,
  Stripes = 2,
  ExtraTime = 3,
  Bomb = 4,
  MulticolorCandy = 5,
  FreeMove = 6,
  ExplodeArea = 7,
  Marmalade = 8,
  None = 9,
};

// Outcome of a rewarded video.
enum class RewardsType {
  GetLifes = 0,
  GetGems = 1,
  GetGoOn = 2,
  GetDailyX10 = 3,
  GetRewardX2 = 4,
};

// Shape of a found move.
enum class CombineType {
  LShape = 0,
  VShape = 1,
};

// Member names, indexed by value (every enumeration above numbers its members 0..N-1).
std::span<const std::string_view> Names(ItemsTypes);
std::span<const std::string_view> Names(SquareTypes);
std::span<const std::string_view> Names(GameState);
std::span<const std::string_view> Names(LIMIT);
std::span<const std::string_view> Names(BoostType);
std::span<const std::string_view> Names(RewardsType);
std::span<const std::string_view> Names(CombineType);

// What the content calls a value of the enumeration, for messages: "square kind".
std::string_view KindOf(ItemsTypes);
std::string_view KindOf(SquareTypes);
std::string_view KindOf(GameState);
std::string_view KindOf(LIMIT);
std::string_view KindOf(BoostType);
std::string_view KindOf(RewardsType);
std::string_view KindOf(CombineType);

// The enumerations above (and any other that provides Names and KindOf).
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { Names(e); KindOf(e); };

// The member name; a value outside the enumeration gives its number as text.
template <NamedEnum E>
std::string ToString(E value) {
  auto names = Names(E{});
  auto i = static_cast<size_t>(value);
  if (static_cast<int>(value) >= 0 && i < names.size()) return std::string(names[i]);
  return std::to_string(static_cast<int>(value));
}

// Exact, case-sensitive match of a member name. On failure `out` is left as it was.
template <NamedEnum E>
bool Parse(std::string_view name, E& out) {
  auto names = Names(E{});
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) {
      out = static_cast<E>(i);
      return true;
    }
  return false;
}

// All member names joined with ", ", for messages that list the choices.
template <NamedEnum E>
std::string NameList() {
  std::string s;
  for (auto n : Names(E{})) {
    if (!s.empty()) s += ", ";
    s += n;
  }
  return s;
}

}  // namespace Quillet::Scripts
