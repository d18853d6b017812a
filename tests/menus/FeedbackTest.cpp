// What play answers with besides the board: the points rising where they were scored, the
// limit counter warning when few moves or seconds are left, and the pop-ups' motion.
#include "turn/TurnFixture.h"

#include "economy/InitScript.h"
#include "economy/ServerTime.h"
#include "menus/FloatingScores.h"
#include "menus/PopupMotion.h"
#include "menus/Screens.h"
#include "menus/Ui.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "sounds/Sounds.h"

namespace feedback_test {
namespace {

using namespace turn_test;  // NOLINT: the level world
using Quillet::Scripts::LIMIT;
using Quillet::Scripts::Menus::FloatingScores;
using Quillet::Scripts::Menus::PopupMotion;
using Quillet::Scripts::Menus::ScreenSet;
namespace Ui = Quillet::Scripts::Menus::Ui;

// No line stands ready; swapping (2,3) down makes 0 0 0 on row 3 and nothing else.
const std::vector<std::string> kBoard = {"^0 ^1 ^2 ^3 ^4", ".1 .2 .3 .4 .0", ".2 .3 .4 .0 .1", ".0 .0 .1 .2 .3",
                                         ".3 .4 .0 .1 .2"};

// A level world with the screens, the economy and the sound table (playing silently).
struct FeedbackWorld : TurnWorld {
  MenuReference* menus = nullptr;
  std::shared_ptr<platform::ScriptedInput> input = std::make_shared<platform::ScriptedInput>();

  explicit FeedbackWorld(LIMIT kind = LIMIT::MOVES, int limit = 20) {
    Field(kBoard);
    stored->limitType = kind;
    stored->limit = limit;
    platform::PlayerPrefs::SetInt("Lifes", 5);
    platform::PlayerPrefs::SetString("DateReward", Quillet::Scripts::System::ServerTime::LocalNow().ToString());
    engine.scene().CreateObject("InitScript")->AddComponent<Quillet::Scripts::Core::InitScript>();
    sounds::RegisterAll(*engine.scene().CreateObject("SoundBase")->AddComponent<platform::SoundBase>());
    Quillet::Scripts::Menus::BuildScreens(engine.scene());
    menus = &MenuReference::Get();
    platform::Input::Instance().AddSource(input);
    engine.RunFrames(2);
  }

  bool Play() {
    if (!ScreenSet::OpenLevelStart(3)) return false;
    engine.RunFrames(1);
    return MenuReference::Press(menus->MenuPlay.get(), "Play") && RunUntilState(GameState::Playing);
  }
  platform::TextLabel* Counter() const {
    return Ui::ChildComponent<platform::TextLabel>(Ui::Child(ScreenSet::THIS->hud.get(), "Content"), "Limit");
  }
  size_t Warnings() { return world.silentAudio()->CountPlays(Quillet::Scripts::Menus::kLowLimitSound); }
  bool Red() const { return Counter()->color.g < 0.5f; }
};

// ---- The low limit ---------------------------------------------------------------------

TEST(LowLimit, TheCounterWarnsFromFiveMovesOnAndTheSoundComesOnceOnTheWayDown) {
  FeedbackWorld w;
  ASSERT_TRUE(w.Play());
  struct Step { int limit; bool red; size_t warnings; };
  const Step steps[] = {
      {6, false, 0},  // one above the line
      {5, true, 1},   // on it: red, and the warning
      {4, true, 1},   // further down: no second warning
      {9, false, 1},  // +5 moves lift it above again
      {5, true, 2},   // and going below again warns again
  };
  for (const Step& s : steps) {
    w.lm->levelData->limit = s.limit;
    w.engine.RunFrames(1);
    EXPECT_EQ(w.Red(), s.red) << s.limit;
    EXPECT_EQ(w.Warnings(), s.warnings) << s.limit;
  }
  // It beats at each step while low, then stands still (so a window at rest rests).
  w.lm->levelData->limit = 4;
  w.engine.RunFrames(5);
  EXPECT_GT(w.Counter()->transform().localScale().x, 1.05f);
  w.engine.RunSeconds(0.5f);
  EXPECT_FLOAT_EQ(w.Counter()->transform().localScale().x, 1.f);
}

TEST(LowLimit, ATimeLevelWarnsAtTenSeconds) {
  FeedbackWorld w(LIMIT::TIME, 12);
  ASSERT_TRUE(w.Play());
  // The ticker takes its first second as play begins.
  ASSERT_TRUE(w.engine.RunUntil([&] { return w.lm->levelData->limit == 11; }, 3.f));
  w.engine.RunFrames(1);
  EXPECT_FALSE(w.Red());
  EXPECT_EQ(w.Warnings(), 0u) << "11 seconds: one above the line";
  ASSERT_TRUE(w.engine.RunUntil([&] { return w.lm->levelData->limit == 10; }, 1.5f));
  w.engine.RunFrames(1);
  EXPECT_TRUE(w.Red());
  EXPECT_EQ(w.Warnings(), 1u);
  ASSERT_TRUE(w.engine.RunUntil([&] { return w.lm->levelData->limit == 8; }, 2.5f));
  EXPECT_EQ(w.Warnings(), 1u);
}

TEST(LowLimit, ALevelThatStartsLowAndTheSparesBeingConvertedSoundNoWarning) {
  FeedbackWorld w(LIMIT::MOVES, 3);
  ASSERT_TRUE(w.Play());
  w.engine.RunFrames(1);
  EXPECT_TRUE(w.Red());
  EXPECT_EQ(w.Warnings(), 0u);
  // Won with moves to spare above the line: they count down to 0 as they turn into
  // bonuses, without a warning.
  w.lm->levelData->limit = 9;
  w.engine.RunFrames(1);
  TurnTarget::remaining() = 3;
  ASSERT_TRUE(w.Move(2, 3, Dir::Down));
  ASSERT_TRUE(w.RunUntilState(GameState::Win, 15.f));
  EXPECT_EQ(w.lm->levelData->limit, 0);
  EXPECT_EQ(w.Warnings(), 0u);
}

// ---- Floating scores ---------------------------------------------------------------------

TEST(FloatingScores, AMatchsPointsRiseFromItsItemsAndFade) {
  FeedbackWorld w;
  ASSERT_TRUE(w.Play());
  FloatingScores* f = FloatingScores::THIS.get();
  ASSERT_NE(f, nullptr);
  std::vector<platform::Vector3> matched;
  for (auto [c, r] : {std::pair{0, 3}, std::pair{1, 3}, std::pair{2, 3}}) matched.push_back(w.At(c, r)->transform().position());
  const int before = LevelManager::Score;
  ASSERT_TRUE(w.Drag(2, 3, Dir::Down));
  ASSERT_TRUE(w.engine.RunUntil([&] { return f->InTheAir() >= 3; }, 2.f));
  const int each = (LevelManager::Score - before) / 3;
  EXPECT_GT(each, 0);
  for (const auto& l : f->labels()) {
    if (!l->gameObject().activeSelf()) continue;
    EXPECT_EQ(l->text, std::to_string(each));
    // Over one of the matched items, a little higher already.
    const platform::Vector3 p = l->transform().position();
    const bool overOne = std::any_of(matched.begin(), matched.end(), [&](platform::Vector3 m) {
      return std::fabs(m.x - p.x) < 0.01f && p.y >= m.y && p.y < m.y + FloatingScores::kRise + 0.01f;
    });
    EXPECT_TRUE(overOne) << p.x << ", " << p.y;
  }
  // Faded and gone a little after their time; the labels wait in the pool.
  w.engine.RunSeconds(FloatingScores::kSeconds + 0.1f);
  EXPECT_EQ(f->InTheAir(), 0);
  EXPECT_GE(f->labels().size(), 3u);
}

TEST(FloatingScores, ABigChainReusesThePoolOldestFirst) {
  FeedbackWorld w;
  FloatingScores* f = FloatingScores::THIS.get();
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < FloatingScores::kPoolSize + 6; ++i) f->Show(10 + i, {0, float(i) * 0.01f, 0}, i % 6);
  EXPECT_EQ(f->labels().size(), size_t(FloatingScores::kPoolSize));
  EXPECT_EQ(f->InTheAir(), FloatingScores::kPoolSize);
  // The six newest took the places of the six oldest.
  std::vector<std::string> shown;
  for (const auto& l : f->labels()) shown.push_back(l->text);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "10"), 0);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), std::to_string(10 + FloatingScores::kPoolSize + 5)), 1);
}

// ---- Pop-up motion -------------------------------------------------------------------------

TEST(PopupMotion, APopupGrowsInAndItsButtonsAnswerAtOnce) {
  FeedbackWorld w;
  ASSERT_TRUE(w.Play());
  platform::GameObject* pause = w.menus->Pause.get();
  auto* backdrop = Ui::ChildComponent<platform::SpriteRenderer>(pause, "Backdrop");
  ASSERT_NE(backdrop, nullptr);
  MenuReference::ShowMenu(pause, true);
  // The pause stops the game's clock: the motion runs on all the same.
  w.engine.RunFrames(1);
  const float restAlpha = Ui::Colors::Dim.a;
  EXPECT_LT(pause->transform().localScale().x, 0.95f);
  EXPECT_GE(pause->transform().localScale().x, PopupMotion::kOpenFrom);
  EXPECT_LT(backdrop->color.a, restAlpha);
  EXPECT_NEAR(backdrop->transform().localScale().x * pause->transform().localScale().x, 1.f, 1e-4f)
      << "the backdrop still covers the view";
  // A tap on Resume while it grows is taken.
  w.input->Tap(Ui::ScreenPointOf(*Ui::Child(pause, "Resume")));
  w.engine.RunFrames(3);
  EXPECT_FALSE(MenuReference::IsShown(w.menus->Pause));
  EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);

  // Opened and left alone: at its own size within its time, the backdrop as dim as ever.
  MenuReference::ShowMenu(pause, true);
  w.engine.RunFrames(int(PopupMotion::kOpenSeconds * 60) + 3);  // the game's clock stands still
  EXPECT_FLOAT_EQ(pause->transform().localScale().x, 1.f);
  EXPECT_FLOAT_EQ(backdrop->color.a, restAlpha);
  EXPECT_FLOAT_EQ(backdrop->transform().localScale().x, 1.f);
  EXPECT_GT(PopupMotion::OpeningScale(0.6f), 1.f) << "it overshoots a little on the way";
}

TEST(PopupMotion, AClosedPopupIsGoneAtOnceAndOnlyItsPictureShrinksAway) {
  FeedbackWorld w;
  platform::GameObject* shop = w.menus->GemsShop.get();
  ScreenSet::ShowShop(shop);
  w.engine.RunSeconds(0.5f);
  ASSERT_TRUE(MenuReference::Press(shop, "Close"));
  EXPECT_FALSE(MenuReference::IsShown(w.menus->GemsShop)) << "closed for the game in that very call";
  platform::GameObject* picture = w.engine.scene().Find("GemsShop (closing)");
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->GetComponentsInChildren<Ui::Button>(true).empty()) << "nothing on it takes a press";
  size_t texts = 0;
  for (auto* l : picture->GetComponentsInChildren<platform::TextLabel>(true)) texts += !l->text.empty();
  EXPECT_GT(texts, 0u);
  w.engine.RunFrames(4);
  EXPECT_LT(picture->transform().localScale().x, 1.f);
  w.engine.RunSeconds(PopupMotion::kCloseSeconds);
  EXPECT_EQ(w.engine.scene().Find("GemsShop (closing)"), nullptr);

  // Hidden and shown again in one frame (a screen refreshing itself) leaves no picture.
  ScreenSet::ShowShop(shop);
  w.engine.RunSeconds(0.5f);
  MenuReference::ShowMenu(shop, false);
  MenuReference::ShowMenu(shop, true);
  EXPECT_EQ(w.engine.scene().Find("GemsShop (closing)"), nullptr);
}

}  // namespace
}  // namespace feedback_test
