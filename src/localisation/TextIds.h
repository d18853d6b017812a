/*
 * Keeps the text ids in one macro list that is expanded wherever ids or their names are needed, so
 * the two can't drift apart. The enumeration below is the first expansion; AllTextIds in Texts.cpp
 * is the second and pairs each member with its spelling. Code passes a member to Tr, which casts
 * it to the plain number that the language tables are keyed by. Adding a text therefore takes one
 * new row here and an entry with the same number in the language files.
 */
#pragma once
// The ids of every text the game shows from its language files
// (content/Localization/<Language>.txt). Code names a text by its member here; the
// target catalogue names the goal and failure texts of the target kinds by number.
//
// "{0}", "{1}", ... in a text mark where the numbers or other texts go, so that each
// language puts them where its word order wants them.
#include <span>
#include <string_view>

namespace Quillet::Scripts::Localization {

// X(member, id)
#define GD_TEXT_IDS(X) \
  X(NextLifeIn, 0)               \
  X(Play, 1)                     \
  X(LevelNumber, 2)              \
  X(Moves, 3)                    \
  X(Time, 4)                     \
  X(Score, 5)                    \
  X(Gems, 8)                     \
  X(Lives, 9)                    \
  X(Full, 10)                    \
  X(Buy, 12)                     \
  X(Close, 13)                   \
  X(Continue, 14)                \
  X(DayNumber, 15)               \
  X(Loading, 16)                 \
  X(MovesLimit, 17)              \
  X(TimeLimit, 18)               \
  X(GemsOwned, 19)               \
  X(OneGemOwned, 23)             \
  X(Price, 20)                   \
  X(ReachPoints, 21)             \
  X(FreeSpin, 82)                \
  X(Pause, 200)                  \
  X(Resume, 201)                 \
  X(Restart, 202)                \
  X(Map, 203)                    \
  X(Sound, 204)                  \
  X(Music, 205)                  \
  X(GiveUp, 206)                 \
  X(LevelFailed, 207)            \
  X(LevelComplete, 208)          \
  X(OutOfMoves, 209)             \
  X(OutOfTime, 210)              \
  X(Settings, 212)               \
  X(Next, 217)                   \
  X(Retry, 218)                  \
  X(Boosters, 222)               \
  X(RefillFor, 223)              \
  X(NoMoreMatches, 225)          \
  X(BombWentOff, 226)            \
  X(MoreSeconds, 227)            \
  X(MoreMoves, 228)              \
  X(WellDone, 229)               \
  X(LifeForVideo, 230)           \
  X(TurnsForEveryBomb, 231)      \
  X(DailyReward, 232)            \
  X(Claim, 233)                  \
  X(TenTimesForVideo, 234)       \
  X(BonusWheel, 235)             \
  X(BuyBoosterQuestion, 236)     \
  X(BuyGemsQuestion, 237)        \
  X(RefillLivesQuestion, 238)    \
  X(BuyProductQuestion, 239)     \
  X(GotLife, 241)                \
  X(OneLifeMore, 242)            \
  X(GotGems, 243)                \
  X(MoreGems, 244)               \
  X(GoOnPlaying, 245)            \
  X(GotDailyTimesTen, 246)       \
  X(GotGemsCount, 247)           \
  X(GotBooster, 248)             \
  X(BoosterExtraMoves, 250)      \
  X(BoosterPackages, 251)        \
  X(BoosterStripes, 252)         \
  X(BoosterExtraTime, 253)       \
  X(BoosterBomb, 254)            \
  X(BoosterMulticolorCandy, 255) \
  X(BoosterFreeMove, 256)        \
  X(BoosterExplodeArea, 257)     \
  X(BoosterMarmalade, 258)       \
  X(RateQuestion, 260)           \
  X(RateInStore, 261)            \
  X(Rate, 262)                   \
  X(Later, 263)                  \
  X(Video, 264)                  \
  X(VideoSecondsLeft, 265)       \
  X(OneStar, 270)                \
  X(TwoStars, 271)               \
  X(ThreeStars, 272)             \
  X(Great, 300)                  \
  X(Super, 301)                  \
  X(Amazing, 302)                \
  X(Sweet, 303)                  \
  X(NoNetworkUpload, 400)        \
  X(NoNetworkDownload, 401)      \
  X(NotSignedIn, 402)            \
  X(Synchronized, 403)           \
  X(Saved, 404)                  \
  X(LoginSuccessful, 405)        \
  X(SignInFailed, 406)           \
  X(NoAnswer, 407)               \
  X(ReadFailed, 408)             \
  X(WriteFailed, 409)            \
  X(Language, 410)               \
  X(Upload, 411)                 \
  X(Download, 412)               \
  X(SignIn, 413)                 \
  X(Ok, 414)                     \
  X(QuitQuestion, 415)           \
  X(Quit, 416)                   \
  X(Cancel, 417)                 \
  X(CloudSave, 418)              \
  X(LeaveLevelQuestion, 419)     \
  X(RestartLevelQuestion, 420)   \
  X(Yes, 421)                    \
  X(No, 422)                     \
  X(LostALife, 423)              \
  X(CannotSave, 424)

// The values come straight from the second column of the list. They have gaps and aren't in rising
// order (OneGemOwned is 23 and stands before Price, 20), so a member can't serve as an array
// index, nor can the ids be walked by counting. The compiler rejects a repeated name but accepts a
// repeated number, which would make two members show the same text.
enum class TextId : int {
// Turns a row such as X(Play, 1) into "Play = 1,". The helper macro is undefined right after use,
// so that it doesn't leak into the files that include this header; the list itself stays defined
// for further expansions.
#define GD_TEXT_ID_MEMBER(name, id) name = id,
  GD_TEXT_IDS(GD_TEXT_ID_MEMBER)
#undef GD_TEXT_ID_MEMBER
};

// One row of the table that AllTextIds returns, for code that must go through the ids or print one
// by name.
struct TextIdName {
  TextId id;
  // The member's spelling in the code, such as "Play", not the text the player reads. It views a
  // string literal made by the preprocessor, so it stays valid for the whole run.
  std::string_view name;
};

// Every member above with its name, in the order above.
std::span<const TextIdName> AllTextIds();

}  // namespace Quillet::Scripts::Localization
