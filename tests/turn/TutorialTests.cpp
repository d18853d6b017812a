// A level with a tutorial: play waits in the Tutorial state on the move its presets make,
// only that swap can be made, then play goes on.
#include "TurnFixture.h"

#include "localisation/LocalizationManager.h"
#include "matching/AI.h"
#include "turn/TutorialManager.h"

namespace turn_test {
namespace {

using Quillet::Scripts::Core::TutorialManager;
using Quillet::Scripts::Localization::LocalizationManager;
using Quillet::Scripts::Localization::SystemLanguage;

// Presets of colour 0 at columns 0, 1 and 3 of row 2: moving (3, 2) left lines them up.
// Row 4's presets of colour 1 make a move too, but the search tries colour 0 first.
const std::vector<std::string> kTutorialField = {"^ ^ ^ ^ ^", ". . . . .", ".0 .0 . .0 .", ". . . . .",
                                                 ".1 .1 . .1 ."};

struct TutorialWorld : TurnWorld {
  int waits = 0;
  platform::Subscription<> waitSub{LevelManager::OnWaitForTutorial, [this] { ++waits; }};
  TutorialWorld() : TurnWorld(7, /*hints=*/true) {
    Field(kTutorialField);
    stored->tutorial.text = 501;
  }
  bool StartTutorial() {
    platform::PlayerPrefs::SetInt("OpenLevel", 3);
    lm->gameStatus(GameState::PrepareGame);
    return RunUntilState(GameState::Tutorial);
  }
  TutorialManager* tutorial() const { return TutorialManager::THIS.get(); }
};

TEST(Tutorial, WaitsOnThePresetMoveWithItsTextAndLetsOnlyThatSwapStand) {
  TutorialWorld w;
  LocalizationManager::LoadLanguage(SystemLanguage::German);
  ASSERT_TRUE(w.StartTutorial());
  EXPECT_EQ(w.waits, 1);
  ASSERT_NE(w.tutorial(), nullptr);
  ASSERT_TRUE(w.tutorial()->Move());
  EXPECT_EQ(w.tutorial()->Move()->from, (platform::Vector2Int{3, 2}));
  EXPECT_EQ(w.tutorial()->Move()->to, (platform::Vector2Int{2, 2}));
  EXPECT_EQ(w.tutorial()->Text(), LocalizationManager::GetText(501, "?"));
  EXPECT_EQ(w.tutorial()->Text(), "Bilde Reihen auf dem Zucker, um ihn abzutragen");

  // A press on another item is ignored while the tutorial holds the touch.
  Item* other = w.At(0, 4);
  const platform::Vector3 p = other->transform().position();
  EXPECT_EQ(w.lm->PressAt({p.x, p.y}), nullptr);
  // The hand's item dragged another way makes no swap (its press lets go of the touch) ...
  EXPECT_FALSE(w.Move(3, 2, Dir::Down));
  // ... and then no other pair may swap either, not even row 4's move of presets.
  EXPECT_FALSE(w.Move(3, 4, Dir::Left));
  w.engine.RunSeconds(2.f);
  EXPECT_EQ(w.lm->gameStatus(), GameState::Tutorial);
  EXPECT_EQ(w.lm->moveID, 0);
  EXPECT_EQ(w.lm->limit(), 20);

  // The shown swap stands, costs its move, and play goes on.
  EXPECT_TRUE(w.Move(3, 2, Dir::Left));
  EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);
  EXPECT_EQ(w.lm->moveID, 1);
  EXPECT_EQ(w.lm->limit(), 19);
  EXPECT_FALSE(w.tutorial()->Move());
  EXPECT_FALSE(w.lm->tutorialTime);
  EXPECT_EQ(w.waits, 1);
}

TEST(Tutorial, TheSwapStandsFromEitherOfItsTwoItems) {
  struct Case {
    int col;
    Dir dir;
  };
  for (const Case c : {Case{3, Dir::Left}, Case{2, Dir::Right}}) {
    SCOPED_TRACE(c.col);
    TutorialWorld w;
    ASSERT_TRUE(w.StartTutorial());
    EXPECT_TRUE(w.Move(c.col, 2, c.dir));
    EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);
    // Nothing of the tutorial is left on the items.
    for (int col = 0; col < 5; ++col)
      if (Item* it = w.At(col, 2)) EXPECT_FALSE(it->tutorialUsableItem) << "column " << col;
  }
}

TEST(Tutorial, SecondsDoNotRunWhileItWaits) {
  TutorialWorld w;
  w.stored->limitType = Quillet::Scripts::LIMIT::TIME;
  w.stored->limit = 40;
  ASSERT_TRUE(w.StartTutorial());
  w.engine.RunSeconds(3.f);
  EXPECT_EQ(w.lm->limit(), 40);
  EXPECT_TRUE(w.Move(3, 2, Dir::Left));
  w.engine.RunSeconds(2.5f);
  EXPECT_LT(w.lm->limit(), 40);
}

TEST(Tutorial, PresetsWithoutAMoveLetPlayGoOn) {
  TurnWorld w(7, true);
  // Two presets of one colour and one of another: nothing lines up three presets.
  w.Field({"^ ^ ^ ^ ^", ". . . . .", ".0 .0 . .1 .", ". . . . .", ". . . . ."});
  w.stored->tutorial.text = 500;
  int waits = 0;
  platform::Subscription<> sub(LevelManager::OnWaitForTutorial, [&] { ++waits; });
  ASSERT_TRUE(w.Start());
  EXPECT_EQ(waits, 1);
  EXPECT_FALSE(TutorialManager::THIS->Move());
  EXPECT_FALSE(w.lm->tutorialTime);
}

// Bonuses the field made (a level that makes marmalade puts them anywhere) are not the
// tutorial's: two side by side, ahead of the presets in the search's order, do not take
// the hand, which would wait for a swap the tutorial does not let through.
TEST(Tutorial, TheMoveIsThePresetsEvenBesideABonusPairTheFieldMade) {
  TutorialWorld w;
  ASSERT_TRUE(w.StartTutorial());
  for (int col : {0, 1}) w.At(col, 0)->SetType(ItemsTypes::MARMALADE);
  w.engine.RunSeconds(1.f);
  ASSERT_EQ(w.At(1, 0)->currentType, ItemsTypes::MARMALADE);
  auto* ai = Quillet::Scripts::AI::THIS.get();
  ASSERT_NE(ai, nullptr);
  ASSERT_TRUE(ai->FindMoveNow());
  EXPECT_EQ(ai->TipItem(), w.At(3, 2)) << "the preset that moves left";
}

}  // namespace
}  // namespace turn_test
