/*
 * Holds the name tables and message words behind the ToString, Parse and NameList templates of the
 * header. The argument of Names and KindOf is a tag that selects the overload, and its value is
 * not read. The tables are static, so the spans stay valid for the whole run.
 */
#include "level/GameTypes.h"

#include <array>

namespace Quillet::Scripts {

namespace {
// The position is the value: Parse finds "SPIRAL" at index 7 and casts 7 to the enumeration. An
// entry too many fails to compile, but one too few leaves an empty name at the end.
constexpr std::array<std::string_view, 10> kItemsTypes = {
    "NONE", "MULTICOLOR", "MARMALADE", "PACKAGE", "VERTICAL_STRIPED",
    "HORIZONTAL_STRIPED", "INGREDIENT", "SPIRAL", "TimeBomb", "Monster"};
// LevelData::SetSquareTarget matches these names by substring, so a new name that contains an
// existing one can count for that one's target.
constexpr std::array<std::string_view, 14> kSquareTypes = {
    "NONE", "EmptySquare", "SugarSquare", "WireBlock", "SolidBlock",
    "ThrivingBlock", "JellyBlock", "SpiralBlock", "MonsterGenerator", "GoldSquare",
    "GoldSquare1X2", "GoldSquare2X2", "GoldSquare2X3", "UndestrBlock"};
constexpr std::array<std::string_view, 15> kGameState = {
    "Map", "PrepareGame", "RegenLevel", "Tutorial", "Pause",
    "Playing", "PreFailed", "GameOver", "ChangeSubLevel", "PreWinAnimations",
    "Win", "WaitForPopup", "WaitAfterClose", "BlockedGame", "BombFailed"};
constexpr std::array<std::string_view, 2> kLimit = {"MOVES", "TIME"};
constexpr std::array<std::string_view, 10> kBoostType = {
    "ExtraMoves", "Packages", "Stripes", "ExtraTime", "Bomb",
    "MulticolorCandy", "FreeMove", "ExplodeArea", "Marmalade", "None"};
constexpr std::array<std::string_view, 5> kRewardsType = {
    "GetLifes", "GetGems", "GetGoOn", "GetDailyX10", "GetRewardX2"};
constexpr std::array<std::string_view, 2> kCombineType = {"LShape", "VShape"};
}  // namespace

std::span<const std::string_view> Names(ItemsTypes) { return kItemsTypes; }
std::span<const std::string_view> Names(SquareTypes) { return kSquareTypes; }
std::span<const std::string_view> Names(GameState) { return kGameState; }
std::span<const std::string_view> Names(LIMIT) { return kLimit; }
std::span<const std::string_view> Names(BoostType) { return kBoostType; }
std::span<const std::string_view> Names(RewardsType) { return kRewardsType; }
std::span<const std::string_view> Names(CombineType) { return kCombineType; }

std::string_view KindOf(ItemsTypes) { return "item kind"; }
std::string_view KindOf(SquareTypes) { return "square kind"; }
std::string_view KindOf(GameState) { return "game state"; }
std::string_view KindOf(LIMIT) { return "limit kind"; }
std::string_view KindOf(BoostType) { return "booster kind"; }
std::string_view KindOf(RewardsType) { return "reward kind"; }
std::string_view KindOf(CombineType) { return "combine shape"; }

}  // namespace Quillet::Scripts
