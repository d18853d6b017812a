/*
 * Builds the game's menus, shops, banners and play counters as child objects of one canvas, and
 * keeps them up to date. BuildScreens runs first: it attaches a component to each screen's object,
 * and that component's Build makes the labels and buttons and wires their presses. After that
 * OnEnable refreshes a screen when it is shown, and Update follows values that change while it
 * stands. Children are found again by name, so the name given in Build and the one looked up later
 * must stay the same. Button presses lead to the level controller, the economy and the shop,
 * mostly through the static helpers of ScreenSet, whose single instance is held in THIS.
 */
#include "menus/Screens.h"
#include "level/PrefKeys.h"
#include "menus/BoostIcon.h"
#include "menus/Navigation.h"
#include "turn/SwapPicker.h"
#include "menus/FloatingScores.h"
#include "menus/PopupMotion.h"

#include "level/LevelData.h"
#include "economy/StoredValues.h"
#include "economy/DailyReward.h"
#include "economy/BonusWheel.h"
#include "turn/LevelManager.h"
#include "turn/LevelScreens.h"
#include "level/LoadingManager.h"
#include "board/FieldBoard.h"
#include "board/Square.h"
#include "economy/InitScript.h"
#include "economy/LIFESAddCounter.h"
#include "economy/Store.h"
#include "menus/SettingsScreen.h"
#include "online/FirebaseEventManager.h"
#include "localisation/LocalizationManager.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Scene.h"
#include "platform/Template.h"
#include "level/Target.h"
#include "targets/TargetGUI.h"
#include "items/Item.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace Quillet::Scripts::Menus {

using platform::Color;
using platform::GameObject;
using platform::Vector2;
using Core::LevelManager;
using Localization::LocalText;
using Localization::Tr;
using Id = Localization::TextId;

namespace {

// Sorting orders of the screen groups (a group uses its base and a few above it).
constexpr int kHudOrder = 1;         // goal icons of the level sit at 5..8
constexpr int kBannerOrder = 12;
constexpr int kMenuOrder = 20;
constexpr int kShopOrder = 40;
// The question must lie above whatever asked it: the pause menu starts at 20, the shops at 40 and
// the reward screen uses 50 to 53, so 60 clears them all.
constexpr int kConfirmOrder = 60;

const Color kGold{1, 0.84f, 0.25f, 1};
const Color kGrey{0.55f, 0.55f, 0.62f, 1};
const Color kLowLimitColor{1, 0.38f, 0.32f, 1};

// Looked up at each use instead of being stored, because the screens can exist before the level
// controller does. The result may be null, and callers have to test it.
LevelManager* Lm() { return LevelManager::THIS.get(); }

// Declared early because the level start and the play panel build object and picture names from
// it, while its body stands further down among the shops.
const char* BoostName(BoostType t);
using Shop::BoostTitle;

// Takes a pointer to the registry's member, not an object, so a button's action reads the registry
// at the moment of the press and finds whatever object holds the role then.
GameObject* Role(platform::Ref<GameObject> MenuReference::*role) { return (MenuReference::Get().*role).get(); }

// Raises every sprite and label under `go` by `delta` sorting orders.
void RaiseOrders(GameObject& go, int delta) {
  // The delta is added to the present order, so a second call on the same icons would lift them
  // twice. The level start therefore clears its goal icons and lays out new ones before it calls
  // this.
  for (auto* sr : go.GetComponents<platform::SpriteRenderer>()) sr->sortingOrder += delta;
  for (auto* l : go.GetComponents<platform::TextLabel>()) {
    // Labels are also moved to the layer of the screens, since a sorting order only decides
    // between things on the same layer. Sprites keep the layer they have.
    l->sortingLayerName = Ui::kLayer;
    l->sortingOrder += delta;
  }
  for (GameObject* c : go.transform().children()) RaiseOrders(*c, delta);
}

LocalText LimitWord(const Level::LevelData& d) {
  return d.limitType == LIMIT::MOVES ? Tr(Id::Moves) : Tr(Id::Time);
}

std::string LimitValue(const Level::LevelData& d) {
  // A limit that has run below zero is shown as 0. For a level that is not limited by moves the
  // rest is minutes and seconds: 90 gives "1:30" and 65 gives "1:05", the %02d keeping the zero.
  const int v = std::max(0, d.limit);
  if (d.limitType == LIMIT::MOVES) return std::to_string(v);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d", v / 60, v % 60);
  return buf;
}

// A text of the target catalogue: its language text, or (a target the catalogue has no
// text for) the catalogue's own.
LocalText TargetText(int id, const std::string& authored) { return id > 0 ? Tr(id) : LocalText{authored}; }

// What the level asks for, as the level start says it.
LocalText GoalText(const Level::LevelData& d) {
  // A score level is won at its third star, so that is the score to reach.
  if (d.target.name == "Stars") return Tr(Id::ReachPoints, d.star3);
  // The language text is used when the target's id is above 0; with 0 or less the description
  // written in the target itself is shown.
  return TargetText(d.target.descriptionLocalizationRefrence, d.target.Description);
}

// The limit on the level start: "20 moves", "1:30 min".
LocalText LimitText(const Level::LevelData& d) {
  return Tr(d.limitType == LIMIT::MOVES ? Id::MovesLimit : Id::TimeLimit, LocalText{LimitValue(d)});
}

// Breaks a text into lines of at most `width` characters at its spaces.
std::string Wrap(const std::string& text, size_t width) {
  // Words gather in `word`, and flush moves a finished one to `line` or starts a new line. With
  // width 7, "one two three" gives "one two" (3 + 1 + 3 = 7 still fits) and then "three". A word
  // longer than the width keeps a line to itself, unbroken.
  std::string out, line, word;
  auto flush = [&] {
    // An empty word means two spaces in a row or a space at an end. Leaving here folds such runs
    // into a single space.
    if (word.empty()) return;
    // The 1 is the space that would join the word to the line. An empty line takes the word
    // whatever its length, otherwise a long word would leave an empty line before it.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += (out.empty() ? "" : "\n") + line;
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  };
  for (char c : text) {
    if (c == ' ') flush();
    else word += c;
  }
  // The text seldom ends in a space, so its last word is still waiting here, and after it the last
  // line has to be added to the result.
  flush();
  if (!line.empty()) out += (out.empty() ? "" : "\n") + line;
  return out;
}

LocalText Wrap(const LocalText& text, size_t width) { return Localization::WithText(text, Wrap(text.text, width)); }

// A label that is not found is passed over without a message, so a misspelt name shows up as a
// text that does not change.
void SetLabel(GameObject* parent, std::string_view name, const LocalText& text) {
  if (auto* l = Ui::ChildComponent<platform::TextLabel>(parent, name)) Localization::Show(*l, text);
}
// A number (a count, a timer) needs no text of the language files.
void SetNumber(GameObject* parent, std::string_view name, std::string number) {
  if (auto* l = Ui::ChildComponent<platform::TextLabel>(parent, name)) l->SetText(std::move(number));
}

LocalText GemsOwned() { return ScreenSet::Gems() == 1 ? Tr(Id::OneGemOwned) : Tr(Id::GemsOwned, ScreenSet::Gems()); }

// A price as the store gives it ("3.99$": the amount with a point, then the currency's
// sign) in the language's form: "$3.99", "3,99 $". A price of another form is shown as
// the store gave it.
LocalText PriceText(const std::string& price) {
  // Splits the price after its leading digits and points: "3.99$" becomes the amount "3.99" and
  // the sign "$". The cast to unsigned char is needed because isdigit is undefined for negative
  // char values.
  size_t digits = 0;
  while (digits < price.size() && (std::isdigit(static_cast<unsigned char>(price[digits])) || price[digits] == '.')) ++digits;
  const std::string amount = price.substr(0, digits), sign = price.substr(digits);
  const size_t point = amount.find('.');
  // Lets through one form: digits, one point, two characters after it, then a sign. In "3.99" the
  // point is at 1 and 4 - 1 = 3, which fits. "$3.99" has no leading amount, "3.9$" has one decimal
  // and "1.000.00$" has a second point, so these are shown as given.
  if (amount.empty() || sign.empty() || point == std::string::npos || point == 0 || amount.size() - point != 3 ||
      amount.find('.', point + 1) != std::string::npos)
    return Localization::Given(price);
  return Tr(Id::Price, LocalText{amount.substr(0, point)}, LocalText{amount.substr(point + 1)}, LocalText{sign});
}

// A function object the screens put in front of a button's own action; its type marks
// a button that already has one.
struct Guarded {
  // Both members may be empty. An empty check counts as passed, and an empty action does nothing,
  // so a button without an action of its own can still be guarded.
  std::function<bool()> check;     // true: go on with the button's own action
  std::function<void()> action;
  void operator()() const {
    if (check && !check()) return;
    if (action) action();
  }
};

// Puts `check` in front of the button's action (once; a rewired button gets it again).
void Guard(GameObject* menu, std::string_view name, std::function<bool()> check) {
  MenuButton* b = MenuReference::Button(menu, name);
  if (!b) return;
  // The guards are set in OnEnable, so they come back at each opening of a screen. Finding the
  // wrapper by its type lets the check be replaced in place. Wrapping again would nest the checks,
  // and one press on "Continue" would then take the gems several times.
  if (auto* g = b->OnClick.target<Guarded>()) {
    g->check = std::move(check);
    return;
  }
  // The button's former action moves into the wrapper before the wrapper takes its place, so the
  // button keeps what it did and merely asks the check first.
  b->OnClick = Guarded{std::move(check), std::move(b->OnClick)};
}

// Whether the player may start a level; otherwise the life shop opens.
bool LifeToPlay() {
  // Lives are not looked at when the economy does not take one for each game. This test spends
  // nothing: a caller that must charge a life calls SpendLife itself after it returned true.
  if (!LevelManager::Economy.losingLifeEveryGame || ScreenSet::Lives() > 0) return true;
  ScreenSet::ShowShop(Role(&MenuReference::LifeShop));
  return false;
}

// The items of the fields being left. A field that is removed leaves its items behind
// (they belong to the pool, not to the field), so the screens take them away before
// they start the level again or go to the map.
void RemoveLevelItems() {
  // Has to run before the game's state is changed, while fieldBoards still lists the boards being
  // left. Only the items' objects are destroyed; the squares and the boards are not touched. Empty
  // boards, squares and places are skipped.
  LevelManager* lm = Lm();
  if (!lm) return;
  for (Level::FieldBoard* f : lm->fieldBoards)
    if (f)
      for (Blocks::Square* sq : f->squaresArray)
        if (sq && sq->item) platform::Destroy(&sq->item->gameObject());
}

// Starts the level again without asking for a life or taking one. The callers settle that first:
// "Restart" checks and spends, "Retry" only checks.
void Replay() {
  RemoveLevelItems();
  if (LevelManager* lm = Lm()) lm->gameStatus(GameState::PrepareGame);
}

// Without a running engine nothing happens, so a screen that is switched off while no engine
// stands can still call this.
void SetTimeScale(float s) {
  if (platform::Engine* e = platform::Engine::CurrentOrNull()) e->time().timeScale = s;
}

// Leaves the level for the map (from pause, failed and complete).
void ToMap() {
  // The pause menu sets the clock to 0, and the map would stand still if the level were left with
  // it at that value.
  SetTimeScale(1);
  RemoveLevelItems();
  if (LevelManager* lm = Lm()) lm->gameStatus(GameState::Map);
}

// Hides its object a while after it is shown, popping in as it appears.
class AutoHide : public platform::Component {
 public:
  float seconds = 1.5f;
  // Fills the child label "Word" each time the object is shown (empty: the text stays).
  std::function<LocalText()> text;
  // Runs at each showing, so an object hidden earlier starts its time over and gets its word anew.
  // The small starting scale is set here so that the first picture is not at full size.
  void OnEnable() override {
    shown_ = 0;
    if (text) SetLabel(&gameObject(), "Word", text());
    transform().SetLocalScale({0.6f, 0.6f, 1});
  }
  void Update() override {
    // Unscaled time lets a notice grow and leave even while the pause holds the game's clock at 0.
    shown_ += platform::Engine::Current().time().unscaledDeltaTime;
    // Grows from 0.6 by 2 a second, so the full size is reached after 0.2 seconds: 0.6 + 0.2 * 2 =
    // 1. From then on the minimum holds it there until `seconds` have gone by.
    const float k = std::min(1.f, 0.6f + shown_ * 2.f);
    transform().SetLocalScale({k, k, 1});
    if (shown_ >= seconds) gameObject().SetActive(false);
  }

 private:
  float shown_ = 0;
};

// ---- Screens --------------------------------------------------------------------------

// A pop-up's frame: dim backdrop, panel, title, optional close button.
GameObject* Frame(GameObject* menu, int order, Vector2 size, const LocalText& title, float y = 0.2f) {
  // The layers of a pop-up are counted from `order`: backdrop at +0, panel at +1, title at +3.
  // Screens put their buttons and pictures at +2 and labels or corner buttons at +3 and +4, so a
  // new part must go above +1 to be seen on the panel.
  Ui::Backdrop(menu, order);
  // `y` is the panel's middle, and the title hangs 0.55 under the upper edge. For the level start
  // that is 0.15 + 6.6 / 2 - 0.55 = 2.9.
  Ui::Panel(menu, "Panel", {0, y}, size, order + 1);
  // The title keeps clear of the close button in the panel's top right corner.
  Ui::Boxed(Ui::Label(menu, "Title", title, {0, y + size.y / 2 - 0.55f}, 54, order + 3, Ui::Colors::Title),
            {size.x - 2.1f, 0.8f});
  return menu;
}

// The boosters the level start offers, and how many items each turns into bonuses.
struct PreBoost {
  BoostType type;
  int items;
};
// The order here is the order of the switches from left to right. A booster added to this table
// also needs a case in ApplyPreBoosts, otherwise its switch can be turned on without reaching the
// level controller.
constexpr PreBoost kPreBoosts[] = {
    {BoostType::Packages, 2}, {BoostType::Stripes, 3}, {BoostType::MulticolorCandy, 1}, {BoostType::Marmalade, 2}};

class LevelStartScreen : public platform::Component {
 public:
  void Build() {
    GameObject* m = &gameObject();
    Frame(m, kMenuOrder, {5.3f, 6.6f}, Tr(Id::LevelNumber, 1), 0.15f);
    Ui::Boxed(Ui::Label(m, "Goal", "", {0, 2.15f}, 34, kMenuOrder + 3), {4.7f, 0.9f}, platform::TextFit::Wrap);
    // An empty holder: OnEnable fills it with the icons of the level at hand and empties it before
    // the next one.
    GameObject* goals = scene().CreateObject("Goals", &m->transform());
    goals->transform().SetLocalPosition({0, 1.25f, 0});
    for (int i = 0; i < 3; ++i)
      Ui::Image(m, "Star" + std::to_string(i + 1), "star_empty", {-0.75f + 0.75f * float(i), -0.05f}, {0.6f, 0.6f},
                kMenuOrder + 2);
    Ui::Boxed(Ui::Label(m, "Limit", "", {0, -0.72f}, 40, kMenuOrder + 3), {4.6f, 0.55f});
    // Boosters to bring into the level: each switched on turns a few items of the field
    // into bonuses when the level starts (one booster of the kind is used).
    for (size_t i = 0; i < std::size(kPreBoosts); ++i) {
      const BoostType t = kPreBoosts[i].type;
      // This name is the key by which ApplyPreBoosts, Update and OnEnable find the switch again,
      // so all four places must build it the same way.
      const std::string name = std::string("Pre_") + BoostName(t);
      const std::string pic = std::string("booster_") + BoostName(t);
      Ui::Toggle* tg = Ui::IconToggle(m, name, pic, pic, {-1.5f + 1.0f * float(i), -1.6f}, 0.85f, kMenuOrder + 2, false);
      if (auto* icon = Ui::ChildComponent<platform::SpriteRenderer>(&tg->gameObject(), "Icon")) icon->size = {0.72f, 0.72f};
      Ui::Badge(&tg->gameObject(), "Have", {0.33f, 0.31f}, 0.42f, 26, kMenuOrder + 4);
      // The switch keeps this action inside itself, so the action holds a checked reference and
      // tests it before use.
      platform::Ref<Ui::Toggle> ref(tg);
      tg->OnChanged = [ref, t](bool on) {
        // None owned: the booster shop instead.
        if (on && ScreenSet::BoostCount(t) <= 0) {
          // The switch goes back to off before the shop opens, so that a booster the player does
          // not own cannot stay chosen. ShowPreBoost below then reads the switch itself, not `on`,
          // and so draws the corrected state.
          if (ref) ref->Set(false);
          if (ScreenSet* s = ScreenSet::THIS.get()) ScreenSet::ShowShop(s->boostShop.get());
        }
        if (ref) ShowPreBoost(*ref);
      };
    }
    // "Play" gets no action here. OnEnable puts the life check and the booster counters in front
    // of whatever action the button holds.
    Ui::TextButton(m, "Play", Tr(Id::Play), {0, -2.55f}, {3.0f, 0.95f}, kMenuOrder + 2, "button_green", 52);
    Ui::IconButton(m, "Close", "icon_close", {2.4f, 3.3f}, 0.8f, kMenuOrder + 4);
  }

  // A switched-on booster is bright; an off one dim.
  static void ShowPreBoost(Ui::Toggle& t) {
    if (auto* sr = t.gameObject().GetComponent<platform::SpriteRenderer>()) sr->color = t.isOn ? kGold : Color::white();
    if (auto* icon = Ui::ChildComponent<platform::SpriteRenderer>(&t.gameObject(), "Icon"))
      icon->color = t.isOn ? Color::white() : Color{1, 1, 1, 0.6f};
  }

  // The level controller's pre-game counters from the switches (at Play).
  void ApplyPreBoosts() {
    // Called from the check on "Play", before the button's own action, so the counters are in
    // place when the level is started.
    LevelManager* lm = Lm();
    if (!lm) return;
    for (const PreBoost& p : kPreBoosts) {
      auto* t = Ui::ChildComponent<Ui::Toggle>(&gameObject(), std::string("Pre_") + BoostName(p.type));
      // The stock is asked again here, since it may have changed after the switch was set. All
      // four counters are written, with 0 for a switch that is off, so that a choice made for an
      // earlier level does not carry over. With stripes on and one owned, BoostStriped becomes 3.
      // The stock itself is not reduced here.
      const int n = t && t->isOn && ScreenSet::BoostCount(p.type) > 0 ? p.items : 0;
      switch (p.type) {
        case BoostType::Packages: lm->BoostPackage = n; break;
        case BoostType::Stripes: lm->BoostStriped = n; break;
        case BoostType::MulticolorCandy: lm->BoostColorfullBomb = n; break;
        case BoostType::Marmalade: lm->BoostMarmalade = n; break;
        default: break;
      }
    }
  }

  void Update() override {
    for (const PreBoost& p : kPreBoosts)
      if (GameObject* b = Ui::Child(&gameObject(), std::string("Pre_") + BoostName(p.type))) {
        // Asked each frame because the booster shop can open over this screen, and a purchase
        // there should show at once. A "+" in place of 0 tells that a press leads to the shop.
        const int have = ScreenSet::BoostCount(p.type);
        SetNumber(b, "Have", have > 0 ? std::to_string(have) : "+");
      }
  }

  void OnEnable() override {
    GameObject* m = &gameObject();
    // Given only if the button has no action yet, so one wired elsewhere is kept, and a second
    // opening changes nothing.
    if (auto* b = MenuReference::Button(m, "Close"); b && !b->OnClick)
      b->OnClick = [] { MenuReference::ShowMenu(Role(&MenuReference::MenuPlay), false); };
    for (const PreBoost& p : kPreBoosts)
      if (auto* t = Ui::ChildComponent<Ui::Toggle>(m, std::string("Pre_") + BoostName(p.type))) {
        // Boosters are chosen anew for each level, so an earlier choice is switched off. The
        // colours are set right after, so they are correct even for a switch that was off already.
        t->Set(false);
        ShowPreBoost(*t);
      }
    platform::Ref<LevelStartScreen> self(this);
    // The life check comes first: without a life the shop opens, the counters stay as they were
    // and the button's own action is not run.
    Guard(m, "Play", [self] {
      if (!LifeToPlay()) return false;
      if (self) self->ApplyPreBoosts();
      return true;
    });
    LevelManager* lm = Lm();
    // Without a level controller or level data the screen still opens: the title takes the level
    // number at hand or 1, and goal and limit are blank.
    const Level::LevelData* d = lm && lm->levelData ? lm->levelData.get() : nullptr;
    const int level = lm ? lm->currentLevel : 1;
    SetLabel(m, "Title", Tr(Id::LevelNumber, level));
    SetLabel(m, "Goal", d ? Wrap(GoalText(*d), 24) : LocalText{});
    SetLabel(m, "Limit", d ? LimitText(*d) : LocalText{});
    // The best result so far, not that of the last try. With 2 stored, the tests 2 > 0 and 2 > 1
    // light the first two stars and 2 > 2 leaves the third empty.
    const int best = Prefs::LevelStars(level).Get();
    for (int i = 0; i < 3; ++i)
      if (auto* s = Ui::ChildComponent<platform::SpriteRenderer>(m, "Star" + std::to_string(i + 1)))
        s->sprite = best > i ? "star" : "star_empty";
    GameObject* goals = Ui::Child(m, "Goals");
    // Cleared before the test for data, so that the icons of an earlier level do not remain when
    // there is nothing to lay out.
    Ui::ClearChildren(goals);
    if (goals && d) {
      TargetScripts::TargetSystem::LayoutTargetIcons(goals->transform(), *d, 1.05f, 0.85f);
      // The icons come at orders 5 to 8, made for the play view. Raised by 20 they lie at 25 to
      // 28, over this pop-up's panel at 21.
      RaiseOrders(*goals, kMenuOrder);
    }
  }
};

// The counters of play along the top of the view, and the pause button.
class InGamePanel : public platform::Component {
 public:
  void Build() {
    GameObject* root = &gameObject();
    // The counters hang on a child object. Hiding that child leaves this component's own object
    // active, so Update can go on and show them again.
    content_ = scene().CreateObject("Content", &root->transform());
    GameObject* c = content_.get();
    const float top = Ui::kDesignHalfHeight;
    Ui::Panel(c, "Bar", {0, top - 0.72f}, {5.9f, 1.44f}, kHudOrder, "panel_dark");
    Ui::Boxed(Ui::Label(c, "LimitWord", "", {-2.15f, top - 0.36f}, 26, kHudOrder + 3), {1.3f, 0.36f});
    Ui::Boxed(Ui::Label(c, "Limit", "", {-2.15f, top - 0.86f}, 60, kHudOrder + 3, Ui::Colors::Title), {1.3f, 0.7f});
    GameObject* goals = scene().CreateObject("Goals", &c->transform());
    goals->transform().SetLocalPosition({-0.35f, top - 0.6f, 0});
    Ui::Boxed(Ui::Label(c, "ScoreWord", Tr(Id::Score), {1.85f, top - 0.3f}, 24, kHudOrder + 3), {1.9f, 0.32f});
    Ui::Boxed(Ui::Label(c, "Score", "0", {1.85f, top - 0.66f}, 38, kHudOrder + 3), {1.9f, 0.46f});
    Ui::Image(c, "StarBar", "progress_bar", {1.85f, top - 1.1f}, {1.8f, 0.3f}, kHudOrder + 1);
    Ui::Image(c, "StarFill", "progress_fill", {1.85f, top - 1.1f}, {0.4f, 0.3f}, kHudOrder + 2);
    for (int i = 0; i < 3; ++i) Ui::Image(c, "BarStar" + std::to_string(i + 1), "star_small", {0, top - 1.1f}, {0.36f, 0.36f}, kHudOrder + 3);
    // The top bar keeps to the top of the safe area; the pause button to its bottom left
    // corner and the boosters to its bottom.
    for (GameObject* g : c->transform().children()) Ui::AnchorTo(g, {0, 1});
    // Made after the loop above, which ties the children present at that moment to the top. A
    // button that belongs at the bottom must be made below the loop, as this one and the boosters
    // are.
    Ui::AnchorTo(&Ui::IconButton(c, "PauseButton", "icon_pause", {-2.4f, -top + 0.6f}, 0.85f, kHudOrder + 2)->gameObject(),
                 {-1, -1});
    // The boosters used in play; ExtraMoves and ExtraTime share a place (Update shows
    // the one that fits the level's limit).
    const BoostType kinds[] = {BoostType::ExtraMoves, BoostType::ExtraTime, BoostType::Bomb, BoostType::ExplodeArea,
                               BoostType::FreeMove};
    // Positions by index, matching `kinds`: the first two are equal because just one of that pair
    // is shown at a time. A booster added to one array needs its place in the other.
    const float xs[] = {-1.15f, -1.15f, 0.0f, 1.15f, 2.3f};
    for (size_t i = 0; i < std::size(kinds); ++i) {
      const BoostType t = kinds[i];
      Ui::Button* b = Ui::IconButton(c, std::string("Boost_") + BoostName(t), std::string("booster_") + BoostName(t),
                                     {xs[i], -top + 0.6f}, 0.95f, kHudOrder + 2);
      if (auto* icon = Ui::ChildComponent<platform::SpriteRenderer>(&b->gameObject(), "Icon")) icon->size = {0.8f, 0.8f};
      Ui::Badge(&b->gameObject(), "Have", {0.36f, 0.34f}, 0.44f, 28, kHudOrder + 4);
      b->gameObject().AddComponent<BoostIcon>()->type = t;
      Ui::AnchorTo(&b->gameObject(), {0, -1});
      platform::Ref<BoostIcon> ref(b->gameObject().GetComponent<BoostIcon>());
      // Kept in the order of `kinds`; Update goes through this list for the buttons' numbers and
      // colours.
      boostIcons_.push_back(ref);
      b->menuButton()->OnClick = [ref, t] {
        LevelManager* lm = Lm();
        // Presses outside of play are dropped, so a booster cannot be armed under the pause or
        // after the level has ended.
        if (!lm || !ref || lm->gameStatus() != GameState::Playing) return;
        // One booster at a time; an armed one stays until it is used.
        if (lm->ActivatedBoost() != BoostType::None || lm->BoostLocked(t)) return;
        if (ScreenSet::BoostCount(t) <= 0) {
          if (ScreenSet* s = ScreenSet::THIS.get()) ScreenSet::ShowShop(s->boostShop.get());
          return;
        }
        // This only arms the booster. Its count is not lowered here, and while it is armed the
        // test above turns away further presses.
        lm->ActivatedBoost(t);
      };
    }
    if (auto* b = MenuReference::Button(c, "PauseButton"))
      b->OnClick = [] {
        // In other states, such as a level that has just been won, the press does nothing, and the
        // pause menu cannot open over the end of the level.
        if (LevelManager::GetGameStatus() == GameState::Playing || LevelManager::GetGameStatus() == GameState::Pause)
          MenuReference::ShowMenu(Role(&MenuReference::Pause), true);
      };
    c->SetActive(false);
  }

  void Update() override {
    GameObject* c = content_.get();
    if (!c) return;
    LevelManager* lm = Lm();
    const GameState s = LevelManager::GetGameStatus();
    // Data alone is not enough: levelLoaded must be set as well, so the counters stay hidden while
    // a level is still being put together.
    const bool show = lm && lm->levelData && s != GameState::Map && lm->levelLoaded;
    if (c->activeSelf() != show) c->SetActive(show);
    if (!show) {
      // Forgetting the level here makes the next showing run the set-up below again, even if the
      // same data object comes back.
      shownData_.reset();
      return;
    }
    const Level::LevelData& d = *lm->levelData;
    // A different data object means a different level. The goal icons and the low-limit memory are
    // set up once for it and not in every frame.
    if (shownData_.lock() != lm->levelData) {
      shownData_ = lm->levelData;
      // A level that starts low is not warned about: only going below the line is.
      wasLow_ = LimitIsLow(lm->levelData->limitType, lm->levelData->limit);
      // Taking the present limit as already shown, with the beat set to its end, keeps the counter
      // still in the first frame of a level that starts low.
      shownLimit_ = lm->levelData->limit;
      pulse_ = kPulseSeconds;
      GameObject* goals = Ui::Child(c, "Goals");
      Ui::ClearChildren(goals);
      if (goals) TargetScripts::TargetSystem::LayoutTargetIcons(goals->transform(), d, 0.78f, 0.62f);
    }
    SetLabel(c, "LimitWord", LimitWord(d));
    SetNumber(c, "Limit", LimitValue(d));
    ShowLowLimit(*lm, d);
    // The moves left fly from the counter to the items they turn into bonuses.
    if (!lm->movesTransform) lm->movesTransform = Ui::Child(c, "Limit");
    SetNumber(c, "Score", std::to_string(LevelManager::Score));
    const bool moves = d.limitType == LIMIT::MOVES;
    // The booster buttons were made with the panel and are kept by handle, so the frame
    // does not search the panel's tree for them.
    for (const platform::Ref<BoostIcon>& ref : boostIcons_)
      if (BoostIcon* icon = ref.get(); icon && (icon->type == BoostType::ExtraMoves || icon->type == BoostType::ExtraTime)) {
        // True when the booster's kind and the level's kind agree. In a level of moves ExtraMoves
        // gives true == true and ExtraTime false == true; in a timed level the two swap.
        const bool fits = (icon->type == BoostType::ExtraMoves) == moves;
        if (icon->gameObject().activeSelf() != fits) icon->gameObject().SetActive(fits);
      }
    for (const platform::Ref<BoostIcon>& ref : boostIcons_) {
      BoostIcon* icon = ref.get();
      // Passes over the hidden one of the moves and time pair, which needs no number or colour.
      if (!icon || !icon->gameObject().activeInHierarchy()) continue;
      const int have = ScreenSet::BoostCount(icon->type);
      SetNumber(&icon->gameObject(), "Have", have > 0 ? std::to_string(have) : "+");
      // The armed booster glows; the others dim while it waits.
      auto* sr = icon->gameObject().GetComponent<platform::SpriteRenderer>();
      // Armed is tested before locked, so the armed booster stays gold even if BoostLocked also
      // holds for it.
      const bool armed = lm->ActivatedBoost() == icon->type;
      if (sr) sr->color = armed ? kGold : lm->BoostLocked(icon->type) ? kGrey : Color::white();
    }
    // The star bar runs to the third star; each star lights up at its threshold.
    const float w = 1.8f, x0 = 1.85f - w / 2;
    const float top = Ui::kDesignHalfHeight;
    // At least 1, because the score and the star scores are divided by it, and a level without a
    // third-star score would otherwise divide by zero.
    const float full = float(std::max(1, d.star3));
    const float frac = std::clamp(float(LevelManager::Score) / full, 0.f, 1.f);
    if (auto* fill = Ui::ChildComponent<platform::SpriteRenderer>(c, "StarFill")) {
      // With a third star at 1000 and a score of 500 the fill is 1.8 * 0.5 = 0.9 wide. Its middle
      // is set at x0 + 0.45 = 0.95 + 0.45 = 1.4, which keeps the left end fixed while the right
      // end moves.
      const float fw = w * frac;
      // The fill is drawn no narrower than 0.36, which is a fifth of the bar. Below that share of
      // the third star's score it is hidden, since the smallest picture would show more than was
      // earned.
      fill->gameObject().SetActive(fw >= 0.36f);
      fill->size = {std::max(fw, 0.36f), 0.3f};
      Ui::Place(&fill->gameObject(), {x0 + fill->size.x / 2, top - 1.1f});
    }
    const int thresholds[3] = {d.star1, d.star2, d.star3};
    for (int i = 0; i < 3; ++i)
      if (auto* st = Ui::ChildComponent<platform::SpriteRenderer>(c, "BarStar" + std::to_string(i + 1))) {
        // The star stands where the fill will reach at its score. For 300 of 1000 that is 0.95 +
        // 1.8 * 0.3 - 0.1 = 1.39. The clamp keeps a star score above the third one on the bar.
        const float at = std::clamp(float(thresholds[i]) / full, 0.f, 1.f);
        Ui::Place(&st->gameObject(), {x0 + w * at - 0.1f, top - 1.1f});
        st->color = LevelManager::Score >= thresholds[i] ? kGold : kGrey;
      }
  }

 private:
  static constexpr float kPulseSeconds = 0.35f;

  // Few moves or seconds left: the counter turns red and beats once at every step down, and
  // the warning sounds once when the limit goes below the line in play.
  void ShowLowLimit(const LevelManager& lm, const Level::LevelData& d) {
    auto* label = Ui::ChildComponent<platform::TextLabel>(content_.get(), "Limit");
    if (!label) return;
    // Low includes the border value itself, as LimitIsLow compares with <=.
    const bool low = LimitIsLow(d.limitType, d.limit);
    if (low && !wasLow_ && lm.gameStatus() == GameState::Playing && !lm.IsAfterTargetReached)
      if (platform::SoundBase* sb = platform::SoundBase::Instance.get()) sb->PlayOneShot(kLowLimitSound);
    // Starts the beat over at each change while low, also when one is still running. The flag and
    // the number below are stored after both tests because the tests need the values of the frame
    // before.
    if (low && d.limit != shownLimit_) pulse_ = 0;
    // If extra moves or seconds lift the limit above the line, this becomes false again, and the
    // next fall below it sounds the warning once more.
    wasLow_ = low;
    shownLimit_ = d.limit;
    label->color = low ? kLowLimitColor : Ui::Colors::Title;
    float k = 1;
    if (pulse_ < kPulseSeconds) {
      // Uses the game's own clock, so the beat stops halfway under the pause and goes on
      // afterwards.
      pulse_ += platform::Time::deltaTime();
      // Half a sine wave: the scale is 1 at the start, 1.28 in the middle (0.175 seconds) and 1
      // again at the end. The minimum stops a long frame from carrying the wave below 1.
      k = 1 + 0.28f * std::sin(std::min(1.f, pulse_ / kPulseSeconds) * 3.14159265f);
    }
    label->transform().SetLocalScale({k, k, 1});
  }

  std::vector<platform::Ref<BoostIcon>> boostIcons_;
  platform::Ref<GameObject> content_;
  // A weak reference, so the panel can recognise the level it has set up without keeping that
  // level's data alive.
  std::weak_ptr<Level::LevelData> shownData_;
  bool wasLow_ = false;
  int shownLimit_ = 0;
  // A value equal to kPulseSeconds means that no beat is running; setting it to 0 starts one.
  float pulse_ = kPulseSeconds;
};

class PauseScreen : public platform::Component {
 public:
  void Build() {
    GameObject* m = &gameObject();
    Frame(m, kMenuOrder, {5.0f, 6.2f}, Tr(Id::Pause));
    Ui::TextButton(m, "Resume", Tr(Id::Resume), {0, 1.55f}, {3.4f, 0.95f}, kMenuOrder + 2, "button_green");
    Ui::TextButton(m, "Restart", Tr(Id::Restart), {0, 0.45f}, {3.4f, 0.95f}, kMenuOrder + 2, "button");
    Ui::TextButton(m, "Map", Tr(Id::Map), {0, -0.65f}, {3.4f, 0.95f}, kMenuOrder + 2, "button");
    const bool sound = Prefs::Sound().Get() != 0;
    const bool music = Prefs::Music().Get() != 0;
    Ui::Toggle* ts = Ui::IconToggle(m, "Sound", "icon_sound", "icon_sound_off", {-0.8f, -1.95f}, 1.0f, kMenuOrder + 2, sound);
    Ui::Toggle* tm = Ui::IconToggle(m, "Music", "icon_music", "icon_music_off", {0.8f, -1.95f}, 1.0f, kMenuOrder + 2, music);
    ts->OnChanged = [](bool on) { StoreAudioSwitch(Prefs::Sound(), on); };
    tm->OnChanged = [](bool on) { StoreAudioSwitch(Prefs::Music(), on); };
    Ui::IconButton(m, "Close", "icon_close", {2.25f, 3.1f}, 0.8f, kMenuOrder + 4);

    MenuReference::Button(m, "Resume")->OnClick = [] { Resume(); };
    MenuReference::Button(m, "Close")->OnClick = [] { Resume(); };
    // Leaving the level costs a life: the player is asked first, and told so.
    MenuReference::Button(m, "Restart")->OnClick = [] {
      // The pause menu stays open under the question. The empty second action means that "No"
      // merely closes the question and the player is back at the pause menu.
      ScreenSet::Confirm(
          Wrap(Tr(Id::RestartLevelQuestion), 22),
          [] {
            // Closing the menu comes first, because its OnDisable takes back the pause state. If
            // that happened after the restart, it would act on a level already being prepared.
            MenuReference::ShowMenu(Role(&MenuReference::Pause), false);
            SetTimeScale(1);
            // With no life left the life shop opens, and the level is neither charged nor started
            // again. The check stands before the spending so that the last life can still pay for
            // the restart.
            if (!LifeToPlay()) return;
            ScreenSet::SpendLife();
            Replay();
          },
          {}, Tr(Id::Yes), Tr(Id::No));
    };
    MenuReference::Button(m, "Map")->OnClick = [] {
      ScreenSet::Confirm(
          Wrap(Tr(Id::LeaveLevelQuestion), 22),
          [] {
            // The same order as for "Restart", but without the life check: a player may leave for
            // the map with no life to start another level.
            MenuReference::ShowMenu(Role(&MenuReference::Pause), false);
            ScreenSet::SpendLife();
            ToMap();
          },
          {}, Tr(Id::Yes), Tr(Id::No));
    };
  }


  // Reads the stored switches and sets each group's volume to full or none. It is static so that
  // StoreAudioSwitch and BuildScreens can use it without a pause menu at hand.
  static void ApplyAudioSettings() {
    platform::Engine* e = platform::Engine::CurrentOrNull();
    if (!e) return;
    auto& audio = e->Get<platform::Audio>();
    audio.SetVolume(platform::AudioGroup::Sound, Prefs::Sound().Get() != 0 ? 1.f : 0.f);
    audio.SetVolume(platform::AudioGroup::Music, Prefs::Music().Get() != 0 ? 1.f : 0.f);
  }

  // Only hides the menu. The clock and the game's state are put back by OnDisable, so any other
  // way of hiding the menu resumes play just as well.
  static void Resume() {
    MenuReference::ShowMenu(Role(&MenuReference::Pause), false);
  }

  void OnEnable() override {
    // Play stands still under the menu; a turn in progress is frozen rather than cut.
    SetTimeScale(0);
    LevelManager* lm = Lm();
    // Remembers whether this menu changed the state. While matches are being worked out or
    // dragging is blocked the state is left as it is, and the stopped clock alone holds the turn.
    paused_ = lm && lm->gameStatus() == GameState::Playing && !lm->findMatchesStarted && !lm->DragBlocked();
    if (paused_) lm->gameStatus(GameState::Pause);
    GameObject* m = &gameObject();
    // The switches are read again at each opening, since sound and music can also be changed while
    // this menu is hidden.
    if (auto* t = Ui::ChildComponent<Ui::Toggle>(m, "Sound")) t->Set(Prefs::Sound().Get() != 0);
    if (auto* t = Ui::ChildComponent<Ui::Toggle>(m, "Music")) t->Set(Prefs::Music().Get() != 0);
  }

  void OnDisable() override {
    SetTimeScale(1);
    LevelManager* lm = Lm();
    // Goes back to play only if this menu paused it and the state is still Pause. A state that
    // something else has set in the meantime is left alone.
    if (paused_ && lm && lm->gameStatus() == GameState::Pause) lm->gameStatus(GameState::Playing);
    paused_ = false;
  }

 private:
  bool paused_ = false;
};

class PreFailedScreen : public platform::Component {
 public:
  void Build() {
    GameObject* m = &gameObject();
    Frame(m, kMenuOrder, {5.2f, 6.0f}, Tr(Id::OutOfMoves), 0.1f);
    Ui::Boxed(Ui::Label(m, "Offer", "", {0, 1.7f}, 40, kMenuOrder + 3), {4.6f, 0.6f});
    Ui::Image(m, "Gem", "gem", {-0.6f, 0.75f}, {0.8f, 0.8f}, kMenuOrder + 2);
    Ui::Boxed(Ui::Label(m, "Price", "", {0.5f, 0.75f}, 60, kMenuOrder + 3, Ui::Colors::Title), {1.3f, 0.8f});
    Ui::Boxed(Ui::Label(m, "Owned", "", {0, -0.15f}, 30, kMenuOrder + 3), {4.6f, 0.45f});
    Ui::TextButton(m, "Continue", Tr(Id::Continue), {0, -1.15f}, {3.4f, 0.95f}, kMenuOrder + 2, "button_green");
    Ui::TextButton(m, "Close", Tr(Id::GiveUp), {0, -2.2f}, {3.4f, 0.95f}, kMenuOrder + 2, "button_red");
  }

  void OnEnable() override {
    GameObject* m = &gameObject();
    LevelManager* lm = Lm();
    const Level::LevelData* d = lm && lm->levelData ? lm->levelData.get() : nullptr;
    const bool time = d && d->limitType == LIMIT::TIME;
    const int cost = lm ? lm->FailedCost : 0;
    // The component on the same object tells why the offer is made. If it is missing, the offer is
    // the ordinary one for moves or time.
    auto* form = m->GetComponent<PreFailed>();
    const bool bomb = form && form->form == PreFailed::Form::Bomb;
    // The bomb is tested first, because a bomb can go off in a level of either kind and would
    // otherwise be reported as a lack of time or moves.
    SetLabel(m, "Title", bomb ? Tr(Id::BombWentOff) : time ? Tr(Id::OutOfTime) : Tr(Id::OutOfMoves));
    if (lm && bomb)
      SetLabel(m, "Offer", Tr(Id::TurnsForEveryBomb, LevelManager::kBombContinueTurns));
    else if (lm)
      SetLabel(m, "Offer", time ? Tr(Id::MoreSeconds, lm->ExtraFailedSecs) : Tr(Id::MoreMoves, lm->ExtraFailedMoves));
    SetNumber(m, "Price", std::to_string(cost));
    SetLabel(m, "Owned", GemsOwned());
    // Put in front of the button's own action, which does the continuing. The cost is read again
    // at the press, so the sum taken is the one in force then.
    Guard(m, "Continue", [] {
      LevelManager* l = Lm();
      const int price = l ? l->FailedCost : 0;
      // Owning exactly the price is enough. With less, the gem shop opens over this screen and the
      // offer stays, so the player can buy gems and press again.
      if (ScreenSet::Gems() < price) {
        ScreenSet::ShowShop(Role(&MenuReference::GemsShop));
        return false;
      }
      // Paid before the button's own action runs; returning true then lets that action go on.
      ScreenSet::SpendGems(price);
      return true;
    });
    // This check refuses nothing. It reports the level as given up, and the button's own action
    // follows.
    Guard(m, "Close", [] {
      if (LevelManager* l = Lm()) Online::FirebaseEventManager::LevelGivenUp(l->currentLevel);
      return true;
    });
  }

  void Update() override {
    // The gem shop can open over this screen, so the sum owned is followed while the offer stands.
    SetLabel(&gameObject(), "Owned", GemsOwned());
  }
};

class FailedScreen : public platform::Component {
 public:
  void Build() {
    GameObject* m = &gameObject();
    Frame(m, kMenuOrder, {5.2f, 5.6f}, Tr(Id::LevelFailed), 0.1f);
    Ui::Boxed(Ui::Label(m, "Reason", "", {0, 1.45f}, 30, kMenuOrder + 3), {4.7f, 1.2f}, platform::TextFit::Wrap);
    Ui::Image(m, "Cross", "cross", {0, 0.25f}, {0.8f, 0.8f}, kMenuOrder + 2);
    Ui::TextButton(m, "Retry", Tr(Id::Retry), {0, -0.8f}, {3.4f, 0.95f}, kMenuOrder + 2, "button_green");
    Ui::TextButton(m, "Map", Tr(Id::Map), {0, -1.85f}, {3.4f, 0.95f}, kMenuOrder + 2, "button");
    MenuReference::Button(m, "Retry")->OnClick = [] {
      MenuReference::ShowMenu(Role(&MenuReference::MenuFailed), false);
      // The check has already opened the life shop when it fails, so the player comes to the map
      // with that shop in front.
      if (!LifeToPlay()) {
        ToMap();
        return;
      }
      Replay();
    };
    MenuReference::Button(m, "Map")->OnClick = [] {
      MenuReference::ShowMenu(Role(&MenuReference::MenuFailed), false);
      ToMap();
    };
  }
  // Why the level was lost (the limit or a bomb, and the goal left undone), and that a
  // life went with it.
  void OnEnable() override {
    LevelManager* lm = Lm();
    const Level::LevelData* d = lm && lm->levelData ? lm->levelData.get() : nullptr;
    // Without level data there is no limit or goal to name, so the text of an earlier defeat is
    // cleared.
    if (!d) {
      SetLabel(&gameObject(), "Reason", LocalText{});
      return;
    }
    // As in the offer before it, the bomb comes before the limit. The text below then joins three
    // parts on separate lines: this cause, the goal left undone and the life lost.
    const LocalText why = Core::screens::PreFailedIsBomb() ? Tr(Id::BombWentOff)
                            : d->limitType == LIMIT::TIME    ? Tr(Id::OutOfTime)
                                                             : Tr(Id::OutOfMoves);
    SetLabel(&gameObject(), "Reason",
             Localization::Join({why, Wrap(TargetText(d->target.failedLocalizationRefrence, d->target.FailedDescription), 26), Tr(Id::LostALife)}, "\n"));
  }
};

class CompleteScreen : public platform::Component {
 public:
  void Build() {
    GameObject* m = &gameObject();
    Frame(m, kMenuOrder, {5.2f, 6.3f}, Tr(Id::LevelComplete), 0.1f);
    for (int i = 0; i < 3; ++i)
      Ui::Image(m, "Star" + std::to_string(i + 1), "star_empty", {-1.3f + 1.3f * float(i), i == 1 ? 1.65f : 1.4f},
                {1.15f, 1.15f}, kMenuOrder + 2);
    Ui::Boxed(Ui::Label(m, "ScoreWord", Tr(Id::Score), {0, 0.5f}, 32, kMenuOrder + 3), {4.4f, 0.45f});
    Ui::Boxed(Ui::Label(m, "Score", "0", {0, -0.05f}, 64, kMenuOrder + 3, Ui::Colors::Title), {4.4f, 0.8f});
    Ui::TextButton(m, "Next", Tr(Id::Next), {0, -1.25f}, {3.4f, 0.95f}, kMenuOrder + 2, "button_green");
    Ui::TextButton(m, "Map", Tr(Id::Map), {0, -2.3f}, {3.4f, 0.95f}, kMenuOrder + 2, "button");
    MenuReference::Button(m, "Next")->OnClick = [] {
      MenuReference::ShowMenu(Role(&MenuReference::MenuComplete), false);
      LevelManager* lm = Lm();
      // Worked out before ToMap changes the game's state, and copied into the delayed call. That
      // call runs 1.2 seconds later, when currentLevel may no longer be the level just won.
      const int next = lm ? lm->currentLevel + 1 : 1;
      ToMap();
      // On the map the character walks to the level first (a second), then its start opens.
      if (platform::Engine::Current().scene().Find("LevelsMap"))
        platform::Engine::Current().scheduler().Invoke(1.2f, [next] { ScreenSet::OpenLevelStart(next); });
      else
        ScreenSet::OpenLevelStart(next);
    };
    MenuReference::Button(m, "Map")->OnClick = [] {
      MenuReference::ShowMenu(Role(&MenuReference::MenuComplete), false);
      ToMap();
    };
  }
  void OnEnable() override {
    GameObject* m = &gameObject();
    LevelManager* lm = Lm();
    // The stars of this try, unlike the level start, which shows the best stored result.
    const int stars = lm ? lm->stars : 0;
    for (int i = 0; i < 3; ++i)
      if (auto* s = Ui::ChildComponent<platform::SpriteRenderer>(m, "Star" + std::to_string(i + 1)))
        s->sprite = stars > i ? "star" : "star_empty";
    SetNumber(m, "Score", std::to_string(LevelManager::Score));
    // After the last level there is no next one to open: only the way back to the map.
    const bool more = lm && lm->currentLevel < Level::LoadingManager::GetLastLevelNum();
    // Set in both directions at each showing, so the button comes back after the last level has
    // been played and an earlier one is won again.
    if (GameObject* next = Ui::Child(m, "Next")) next->SetActive(more);
  }
};

// The notice that progress cannot be saved, and how long it stays.
constexpr const char* kSaveNoticeName = "SaveNotice";
constexpr float kSaveNoticeSeconds = 6.f;

// A banner across the middle of the view with a word on it.
GameObject* Banner(GameObject* canvas, const char* name, const LocalText& word, float hideAfter) {
  GameObject* b = canvas->scene().CreateObject(name, &canvas->transform());
  Ui::Image(b, "Ribbon", "panel_dark", {0, 0}, {6.4f, 1.5f}, kBannerOrder, Color{1, 1, 1, 0.92f});
  Ui::Boxed(Ui::Label(b, "Word", word, {0, 0.02f}, 76, kBannerOrder + 2, Ui::Colors::Title), {5.6f, 1.2f});
  // With 0 or less the banner gets no AutoHide and stays until something hides it. The callers
  // that set a text function fetch AutoHide without a test, so they must pass a time above 0.
  if (hideAfter > 0) b->AddComponent<AutoHide>()->seconds = hideAfter;
  // Handed over hidden. Whoever wants the banner shown just activates its object, and AutoHide
  // takes it away again.
  b->SetActive(false);
  return b;
}

// The stars of the pre-complete banner show what the level earned, and its word says
// how many (the complete screen that follows is the one to say the level is complete).
class StarsShown : public platform::Component {
 public:
  void OnEnable() override {
    const int stars = Lm() ? Lm()->stars : 0;
    SetLabel(&gameObject(), "Word", Tr(stars >= 3 ? Id::ThreeStars : stars == 2 ? Id::TwoStars : Id::OneStar));
    for (int i = 0; i < 3; ++i)
      if (auto* s = Ui::ChildComponent<platform::SpriteRenderer>(&gameObject(), "Star" + std::to_string(i + 1)))
        s->sprite = stars > i ? "star" : "star_empty";
  }
};

// What a rewarded video (or another gift) gave: a picture and two lines, and "Close".
class RewardScreen : public platform::Component {
 public:
  void Build() {
    GameObject* m = &gameObject();
    // The base of 50 puts this above the shops at 40, because a video can be asked for in the life
    // shop and its gift has to show in front of it. Frame gives the title 4.8 - 2.1 = 2.7, which
    // is widened to 4.4 below.
    Frame(m, kShopOrder + 10, {4.8f, 4.6f}, LocalText{}, 0.1f);
    // No close button in its corner: the title may take the panel's width.
    Ui::Boxed(Ui::ChildComponent<platform::TextLabel>(m, "Title"), {4.4f, 0.9f}, platform::TextFit::Wrap);
    Ui::Image(m, "Picture", "life", {0, 0.75f}, {1.2f, 1.2f}, kShopOrder + 12);
    Ui::Boxed(Ui::Label(m, "Text", "", {0, -0.35f}, 40, kShopOrder + 13), {4.3f, 0.95f}, platform::TextFit::Wrap);
    Ui::TextButton(m, "Close", Tr(Id::Close), {0, -1.4f}, {3.0f, 0.95f}, kShopOrder + 12, "button_green");
    MenuReference::Button(m, "Close")->OnClick = [] { MenuReference::ShowMenu(Role(&MenuReference::Reward), false); };
  }
  // Called through the economy's reward event, to which BuildScreens subscribes it. It fills in
  // the texts and the picture but does not show the screen.
  static void Fill(const Core::RewardIconInfo& info) {
    GameObject* m = Role(&MenuReference::Reward);
    if (!m) return;
    SetLabel(m, "Title", info.title);
    SetLabel(m, "Text", info.text);
    if (auto* p = Ui::ChildComponent<platform::SpriteRenderer>(m, "Picture")) {
      // A gift that names no picture gets the star, so that the picture of an earlier gift does
      // not stay.
      p->sprite = info.picture.empty() ? "star" : info.picture;
    }
  }
};

// ---- Daily reward and bonus wheel -------------------------------------------------------

// Seven tiles of gems, today's to claim: "OK", or ten times as much after a video.
class DailyScreen : public platform::Component {
 public:
  void Build() {
    GameObject* m = &gameObject();
    Frame(m, kShopOrder, {5.6f, 6.4f}, Tr(Id::DailyReward), 0.2f);
    auto* daily = m->AddComponent<GUI::DailyReward>();
    const int gems[7] = {10, 15, 20, 25, 30, 40, 60};
    for (int i = 0; i < 7; ++i) {
      // Four tiles above and three below, both rows centred: the fourth tile (i = 3) is at 1.95,
      // and the fifth (i = 4) starts the second row at -1.3.
      const float x = i < 4 ? -1.95f + 1.3f * float(i) : -1.3f + 1.3f * float(i - 4);
      const float y = i < 4 ? 1.45f : 0.05f;
      GameObject* t = m->scene().CreateObject("Day" + std::to_string(i + 1), &m->transform());
      t->transform().SetLocalPosition({x, y, 0});
      auto* tile = t->AddComponent<GUI::DayReward>();
      tile->day = i + 1;
      tile->image = Ui::Image(t, "Tile", "panel_dark", {0, 0}, {1.15f, 1.25f}, kShopOrder + 2);
      Ui::Image(t, "Gem", "gem", {0, 0.06f}, {0.46f, 0.46f}, kShopOrder + 3);
      tile->count = Ui::Boxed(Ui::Label(t, "Count", std::to_string(gems[i]), {0, -0.36f}, 30, kShopOrder + 4), {1.05f, 0.36f});
      tile->textday = Ui::Boxed(Ui::Label(t, "DayText", Tr(Id::DayNumber, i + 1), {0, 0.45f}, 18, kShopOrder + 4), {1.05f, 0.26f});
      auto* tick = Ui::Image(t, "Check", "tick", {0.35f, -0.35f}, {0.45f, 0.45f}, kShopOrder + 5);
      tile->check = &tick->gameObject();
      // Added in the order of the days, so the tile at index 0 is day 1.
      daily->days.emplace_back(tile);
    }
    daily->description = Ui::Boxed(Ui::Label(m, "Description", "", {0, -0.95f}, 30, kShopOrder + 3), {5.1f, 0.45f}, platform::TextFit::Wrap);
    Ui::TextButton(m, "Ok", Tr(Id::Claim), {0, -1.55f}, {3.4f, 0.9f}, kShopOrder + 2, "button_green");
    Ui::TextButton(m, "X10", Tr(Id::TenTimesForVideo), {0, -2.5f}, {4.2f, 0.9f}, kShopOrder + 2, "button", 36);
    platform::Ref<GUI::DailyReward> ref(daily);
    MenuReference::Button(m, "Ok")->OnClick = [ref] {
      if (ref) ref->Ok();
    };
    MenuReference::Button(m, "X10")->OnClick = [m] { Online::RequestRewardedVideo("Daily", m); };
    Ui::IconButton(m, "Close", "icon_close", {2.45f, 3.15f}, 0.8f, kShopOrder + 4);
    MenuReference::Button(m, "Close")->OnClick = [m] { MenuReference::ShowMenu(m, false); };
  }
};

// The wheel: eight slots around it, the pointer above, the spin button with its price.
class WheelScreen : public platform::Component {
 public:
  struct Slot {
    BoostType type;  // None: gems
    int count;
  };
  static constexpr Slot kSlots[8] = {{BoostType::None, 10}, {BoostType::Bomb, 1},        {BoostType::None, 25},
                                     {BoostType::ExtraMoves, 1}, {BoostType::None, 50}, {BoostType::ExplodeArea, 1},
                                     {BoostType::None, 15}, {BoostType::FreeMove, 1}};
  void Build() {
    GameObject* m = &gameObject();
    Frame(m, kShopOrder, {5.6f, 7.2f}, Tr(Id::BonusWheel), 0.2f);
    auto* spins = m->AddComponent<GUI::BonusSpin::BonusSpins>();
    // The slots are children of this object, so they turn with the wheel. The pointer is a child
    // of the menu and stays where it is.
    GameObject* wheel = m->scene().CreateObject("Wheel", &m->transform());
    wheel->transform().SetLocalPosition({0, 0.3f, 0});
    Ui::Image(wheel, "Picture", "wheel", {0, 0}, {4.2f, 4.2f}, kShopOrder + 2);
    spins->wheel = wheel;
    for (int i = 0; i < 8; ++i) {
      // The first slot stands at 90 degrees, straight up, and the others follow clockwise in steps
      // of 45. Slot 3 (i = 2) is at 0 degrees, which puts it at x = 1.35, y = 0.
      const float a = (90.f - 45.f * float(i)) * platform::Deg2Rad;   // on the segments' middles
      GameObject* slot = m->scene().CreateObject("Slot" + std::to_string(i + 1), &wheel->transform());
      slot->transform().SetLocalPosition({1.35f * std::cos(a), 1.35f * std::sin(a), 0});
      auto* r = slot->AddComponent<GUI::BonusSpin::RewardWheel>();
      r->type = kSlots[i].type;
      r->count = kSlots[i].count;
      // Only boosters get this name; the gem slots are told apart by BoostType::None and show a
      // number instead.
      if (r->type != BoostType::None) r->description = BoostName(r->type);
      const bool gems = r->type == BoostType::None;
      Ui::Image(slot, "Icon", gems ? std::string("gem") : std::string("booster_") + BoostName(r->type), {0, 0},
                {0.62f, 0.62f}, kShopOrder + 3);
      if (gems) Ui::Boxed(Ui::Label(slot, "Count", std::to_string(r->count), {0, -0.5f}, 24, kShopOrder + 4), {0.7f, 0.3f});
      spins->boosts.emplace_back(r);
    }
    auto* pointer = Ui::Image(m, "Pointer", "wheel_pointer", {0, 2.5f}, {0.6f, 0.75f}, kShopOrder + 5);
    spins->tongue = pointer->gameObject().AddComponent<GUI::BonusSpin::Tongue>();
    Ui::Button* b = Ui::TextButton(m, "Spin", "", {0, -2.4f}, {3.2f, 0.95f}, kShopOrder + 2, "button_green");
    spins->spinButton = &b->gameObject();
    spins->priceButton = Ui::ChildComponent<platform::TextLabel>(&b->gameObject(), "Text");
    auto* coin = Ui::Image(&b->gameObject(), "Gem", "gem", {-1.05f, 0}, {0.5f, 0.5f}, kShopOrder + 4);
    // The gem is 0.5 wide around -1.05, so it covers -1.3 to -0.8, and the price text is kept out
    // of that strip.
    Ui::KeepTextClearOf(b, -1.3f, -0.8f);
    spins->coins = &coin->gameObject();
    Ui::Button* close = Ui::IconButton(m, "Close", "icon_close", {2.45f, 3.55f}, 0.8f, kShopOrder + 4);
    spins->closeButton = &close->gameObject();
    platform::Ref<GUI::BonusSpin::BonusSpins> ref(spins);
    MenuReference::Button(m, "Spin")->OnClick = [ref] {
      if (ref) ref->BuyStartSpin();
    };
    MenuReference::Button(m, "Close")->OnClick = [m] { MenuReference::ShowMenu(m, false); };
  }
};

// ---- Shops ----------------------------------------------------------------------------

LocalText PackQuestion(const Shop::GemPack& pack) { return Tr(Id::BuyGemsQuestion, pack.gems, PriceText(pack.price)); }

// Closes the three shops that ShowShop can switch between. The daily reward and the wheel are not
// among them and stay as they are.
void CloseShops() {
  MenuReference& r = MenuReference::Get();
  MenuReference::ShowMenu(r.GemsShop.get(), false);
  MenuReference::ShowMenu(r.LifeShop.get(), false);
  if (ScreenSet* s = ScreenSet::THIS.get()) MenuReference::ShowMenu(s->boostShop.get(), false);
}

class GemsShopScreen : public platform::Component {
 public:
  void Build() {
    GameObject* m = &gameObject();
    Frame(m, kShopOrder, {5.5f, 6.6f}, Tr(Id::Gems), 0.4f);
    Ui::Boxed(Ui::Label(m, "Owned", "", {0, 2.6f}, 34, kShopOrder + 3), {4.9f, 0.45f});
    const auto& packs = Shop::GemPacks();
    for (size_t i = 0; i < packs.size(); ++i) {
      // Two columns filled row by row; i / 2 is a whole-number division. The fourth pack (i = 3)
      // is on the right in the second row, at y = 1.6 - 1.55 = 0.05.
      const float x = i % 2 == 0 ? -1.28f : 1.28f;
      const float y = 1.6f - 1.55f * float(i / 2);
      const std::string name = "Pack" + std::to_string(i + 1);
      Ui::Button* b = Ui::TextButton(m, name, "", {x, y}, {2.4f, 1.4f}, kShopOrder + 2, "button");
      GameObject* go = &b->gameObject();
      Ui::Image(go, "Gem", "gem", {-0.7f, 0.12f}, {0.6f, 0.6f}, kShopOrder + 3);
      Ui::Boxed(Ui::Label(go, "Count", std::to_string(packs[i].gems), {0.3f, 0.2f}, 38, kShopOrder + 4), {1.4f, 0.45f});
      Ui::Boxed(Ui::Label(go, "PriceText", PriceText(packs[i].price), {0.3f, -0.3f}, 30, kShopOrder + 4, Ui::Colors::Title), {1.4f, 0.4f});
      // Copied for the button's action, which runs long after the loop's own counter is gone.
      const int index = int(i);
      // The store asks for the confirmation (with the local store: the confirm screen).
      b->menuButton()->OnClick = [index] {
        Shop::BuyGemPack(index);
      };
    }
    Ui::IconButton(m, "Close", "icon_close", {2.5f, 3.75f}, 0.8f, kShopOrder + 4);
    MenuReference::Button(m, "Close")->OnClick = [] { MenuReference::ShowMenu(Role(&MenuReference::GemsShop), false); };
  }
  void Update() override {
    GameObject* m = &gameObject();
    SetLabel(m, "Owned", GemsOwned());
    // The language may have changed since the last time the shop was shown.
    const auto& packs = Shop::GemPacks();
    for (size_t i = 0; i < packs.size(); ++i)
      if (GameObject* b = Ui::Child(m, "Pack" + std::to_string(i + 1))) SetLabel(b, "PriceText", PriceText(packs[i].price));
  }
};

class LifeShopScreen : public platform::Component {
 public:
  void Build() {
    GameObject* m = &gameObject();
    Frame(m, kShopOrder, {5.2f, 5.6f}, Tr(Id::Lives), 0.1f);
    Ui::Image(m, "Life", "life", {-0.7f, 1.35f}, {1.0f, 1.0f}, kShopOrder + 2);
    Ui::Boxed(Ui::Label(m, "Count", "", {0.55f, 1.35f}, 64, kShopOrder + 3, Ui::Colors::Title), {1.4f, 0.8f});
    Ui::Boxed(Ui::Label(m, "Timer", "", {0, 0.6f}, 30, kShopOrder + 3), {4.6f, 0.42f});
    Ui::Boxed(Ui::Label(m, "Owned", "", {0, 0.1f}, 30, kShopOrder + 3), {4.6f, 0.42f});
    Ui::Button* b = Ui::TextButton(m, "Refill", "", {0, -0.85f}, {3.8f, 0.95f}, kShopOrder + 2, "button_green", 40);
    Ui::Image(&b->gameObject(), "Gem", "gem", {1.45f, 0.02f}, {0.5f, 0.5f}, kShopOrder + 4);
    Ui::KeepTextClearOf(b, 1.2f, 1.7f);
    Ui::TextButton(m, "Video", Tr(Id::LifeForVideo), {0, -1.95f}, {3.8f, 0.95f}, kShopOrder + 2, "button", 36);
    MenuReference::Button(m, "Video")->OnClick = [m] {
      // With full lives there is nothing to win from a video, so none is asked for.
      if (ScreenSet::Lives() < ScreenSet::CapOfLife()) Online::RequestRewardedVideo("LiveShop", m);
    };
    Ui::IconButton(m, "Close", "icon_close", {2.35f, 2.9f}, 0.8f, kShopOrder + 4);
    MenuReference::Button(m, "Close")->OnClick = [] { MenuReference::ShowMenu(Role(&MenuReference::LifeShop), false); };
    MenuReference::Button(m, "Refill")->OnClick = [] {
      // Tested at the press as well as in Update, so gems are not spent on lives that are full
      // already.
      if (ScreenSet::Lives() >= ScreenSet::CapOfLife()) return;
      // Too few gems lead to the gem shop, and ShowShop closes this one first. The question is
      // asked only when the price can be paid.
      if (ScreenSet::Gems() < Shop::kRefillLivesPrice) {
        ScreenSet::ShowShop(Role(&MenuReference::GemsShop));
        return;
      }
      ScreenSet::Confirm(Tr(Id::RefillLivesQuestion, Shop::kRefillLivesPrice),
                         [] {
                           Shop::BuyLives(Shop::kRefillLivesPrice);
                         });
    };
  }
  void Update() override {
    GameObject* m = &gameObject();
    const int lives = ScreenSet::Lives();
    SetNumber(m, "Count", std::to_string(lives));
    SetLabel(m, "Owned", GemsOwned());
    // At or above the cap counts as full. Without an economy controller the cap is 0, so the shop
    // then shows "full" and offers neither refill nor video.
    const bool full = lives >= ScreenSet::CapOfLife();
    if (auto* b = Ui::ChildComponent<Ui::Button>(m, "Refill")) {
      b->SetText(full ? Tr(Id::Full) : Tr(Id::RefillFor, Shop::kRefillLivesPrice));
      if (GameObject* gem = Ui::Child(&b->gameObject(), "Gem")) gem->SetActive(!full);
    }
    if (GameObject* v = Ui::Child(m, "Video")) v->SetActive(!full);
    // The next life's countdown (the economy's refill timer).
    LocalText timer;
    if (!full && Core::InitScript::Instance) {
      // The part of a second is dropped and a negative rest becomes 0: 125.7 gives 125 and shows
      // as "02:05".
      const int t = std::max(0, int(Core::InitScript::RestLifeTimer));
      char buf[16];
      std::snprintf(buf, sizeof buf, "%02d:%02d", t / 60, t % 60);
      timer = Tr(Id::NextLifeIn, LocalText{buf});
    }
    // While the lives are full `timer` is still empty, which wipes the countdown that stood here
    // before.
    SetLabel(m, "Timer", timer);
  }
};

// These words are parts of names, not texts for the player: "booster_Bomb" is a picture,
// "Pre_Stripes" and "Boost_Bomb" are objects. A changed word must match the picture's name; the
// title shown to the player comes from BoostTitle.
const char* BoostName(BoostType t) {
  switch (t) {
    case BoostType::ExtraMoves: return "ExtraMoves";
    case BoostType::Packages: return "Packages";
    case BoostType::Stripes: return "Stripes";
    case BoostType::ExtraTime: return "ExtraTime";
    case BoostType::Bomb: return "Bomb";
    case BoostType::MulticolorCandy: return "MulticolorCandy";
    case BoostType::FreeMove: return "FreeMove";
    case BoostType::ExplodeArea: return "ExplodeArea";
    case BoostType::Marmalade: return "Marmalade";
    case BoostType::None: break;
  }
  return "None";
}

class BoostShopScreen : public platform::Component {
 public:
  void Build() {
    GameObject* m = &gameObject();
    Frame(m, kShopOrder, {5.5f, 6.6f}, Tr(Id::Boosters), 0.4f);
    Ui::Boxed(Ui::Label(m, "Owned", "", {0, 2.6f}, 34, kShopOrder + 3), {4.9f, 0.45f});
    const auto& boosts = ShopBoosts();
    for (size_t i = 0; i < boosts.size(); ++i) {
      const BoostType t = boosts[i];
      // Three columns, filled row by row: the fifth booster (i = 4) has column 1 and row 1, which
      // is x = 0, y = 0. The nine of ShopBoosts fill three rows.
      const float x = -1.75f + 1.75f * float(i % 3);
      const float y = 1.55f - 1.55f * float(i / 3);
      const std::string name = std::string("Boost_") + BoostName(t);
      Ui::Button* b = Ui::TextButton(m, name, "", {x, y}, {1.6f, 1.45f}, kShopOrder + 2, "button");
      GameObject* go = &b->gameObject();
      Ui::Image(go, "Icon", std::string("booster_") + BoostName(t), {0, 0.2f}, {0.75f, 0.75f}, kShopOrder + 3);
      Ui::Badge(go, "Have", {0.55f, 0.5f}, 0.42f, 26, kShopOrder + 4);
      Ui::Boxed(Ui::Label(go, "PriceText", std::to_string(BoostPrice(t)), {0.12f, -0.42f}, 30, kShopOrder + 4, Ui::Colors::Title), {0.8f, 0.4f});
      Ui::Image(go, "Gem", "gem", {-0.42f, -0.42f}, {0.32f, 0.32f}, kShopOrder + 4);
      b->menuButton()->OnClick = [t] {
        // Read once and carried into the question and the purchase, so the player is charged the
        // very sum that was asked.
        const int price = BoostPrice(t);
        if (ScreenSet::Gems() < price) {
          ScreenSet::ShowShop(Role(&MenuReference::GemsShop));
          return;
        }
        ScreenSet::Confirm(Tr(Id::BuyBoosterQuestion, BoostTitle(t), price),
                           [t, price] {
                             Shop::BuyBoost(t, price, 1);
                           });
      };
    }
    Ui::IconButton(m, "Close", "icon_close", {2.5f, 3.75f}, 0.8f, kShopOrder + 4);
    MenuReference::Button(m, "Close")->OnClick = [] {
      if (ScreenSet* s = ScreenSet::THIS.get()) MenuReference::ShowMenu(s->boostShop.get(), false);
    };
  }
  void Update() override {
    GameObject* m = &gameObject();
    // Followed in each frame, because a purchase confirmed over this shop changes both the gems
    // and the counts while it stays open.
    SetLabel(m, "Owned", GemsOwned());
    for (BoostType t : ShopBoosts())
      if (GameObject* b = Ui::Child(m, std::string("Boost_") + BoostName(t)))
        SetNumber(b, "Have", std::to_string(ScreenSet::BoostCount(t)));
  }
};

class ConfirmScreen : public platform::Component {
 public:
  // The answers to the question now shown. ScreenSet::Confirm sets both, and either button clears
  // both, so an answer cannot be used twice.
  std::function<void()> onYes, onNo;
  void Build() {
    GameObject* m = &gameObject();
    Ui::Backdrop(m, kConfirmOrder, Color{0, 0, 0, 0.4f});
    Ui::Panel(m, "Panel", {0, 0}, {5.0f, 3.4f}, kConfirmOrder + 1);
    Ui::Boxed(Ui::Label(m, "Question", "", {0, 0.6f}, 34, kConfirmOrder + 3), {4.6f, 1.3f}, platform::TextFit::Wrap);
    Ui::TextButton(m, "Yes", Tr(Id::Buy), {-1.1f, -0.7f}, {2.0f, 0.9f}, kConfirmOrder + 2, "button_green");
    Ui::TextButton(m, "No", Tr(Id::Close), {1.1f, -0.7f}, {2.0f, 0.9f}, kConfirmOrder + 2, "button_red");
    MenuReference::Button(m, "Yes")->OnClick = [self = platform::Ref<ConfirmScreen>(this)] {
      if (!self) return;
      // The action is taken out, both members are cleared and the screen is hidden before the
      // action runs. An action may ask a new question, which fills these same members and shows
      // the screen; clearing or hiding afterwards would wipe that question out.
      auto yes = std::move(self->onYes);
      self->onYes = nullptr;
      self->onNo = nullptr;
      self->gameObject().SetActive(false);
      if (yes) yes();
    };
    MenuReference::Button(m, "No")->OnClick = [self = platform::Ref<ConfirmScreen>(this)] {
      if (!self) return;
      // The same order as for "Yes", for the same reason.
      auto no = std::move(self->onNo);
      self->onYes = nullptr;
      self->onNo = nullptr;
      self->gameObject().SetActive(false);
      if (no) no();
    };
  }
};

// The map's top bar: gems, lives and the booster shop.
class MapBar : public platform::Component {
 public:
  void Build() {
    GameObject* root = &gameObject();
    // As in the play panel, the visible parts hang on a child, so this object stays active and
    // Update can show them again.
    content_ = scene().CreateObject("Content", &root->transform());
    GameObject* c = content_.get();
    const float top = Ui::kDesignHalfHeight - 0.55f;
    Ui::Button* gems = Ui::TextButton(c, "Gems", "0", {-1.75f, top}, {2.0f, 0.8f}, kHudOrder + 1, "panel_dark", 36);
    Ui::Image(&gems->gameObject(), "Icon", "gem", {-0.72f, 0}, {0.55f, 0.55f}, kHudOrder + 2);
    Ui::KeepTextClearOf(gems, -1.0f, -0.44f);
    Ui::Button* lives = Ui::TextButton(c, "Lives", "0", {0.35f, top}, {2.0f, 0.8f}, kHudOrder + 1, "panel_dark", 36);
    Ui::Image(&lives->gameObject(), "Icon", "life", {-0.72f, 0}, {0.55f, 0.55f}, kHudOrder + 2);
    Ui::KeepTextClearOf(lives, -1.0f, -0.44f);
    Ui::IconButton(c, "Boosts", "booster_Bomb", {2.15f, top}, 0.85f, kHudOrder + 1);
    // The bonus wheel's button, hidden while the day's spins are used up.
    GameObject* wheelHolder = scene().CreateObject("WheelButton", &c->transform());
    Ui::IconButton(wheelHolder, "Wheel", "wheel", {2.15f, top - 1.1f}, 0.85f, kHudOrder + 1);
    wheelHolder->AddComponent<GUI::BonusSpin::BonusSpinButton>();
    Ui::IconButton(c, "SettingsButton", "icon_settings", {-2.4f, top - 1.1f}, 0.85f, kHudOrder + 1);
    // The counters keep to the top of the safe area, the shop and wheel buttons to its
    // top right corner and the settings to its top left.
    Ui::AnchorTo(&gems->gameObject(), {0, 1});
    Ui::AnchorTo(&lives->gameObject(), {0, 1});
    Ui::AnchorTo(Ui::Child(c, "Boosts"), {1, 1});
    Ui::AnchorTo(Ui::Child(wheelHolder, "Wheel"), {1, 1});
    Ui::AnchorTo(Ui::Child(c, "SettingsButton"), {-1, 1});
    MenuReference::Button(c, "SettingsButton")->OnClick = [] {
      // The settings stay closed while a pop-up stands, so they do not open on top of it or under
      // it.
      if (!ScreenSet::AnyMenuShown()) MenuReference::OpneMenu(Role(&MenuReference::Settings));
    };
    MenuReference::Button(c, "Gems")->OnClick = [] { ScreenSet::ShowShop(Role(&MenuReference::GemsShop)); };
    MenuReference::Button(c, "Lives")->OnClick = [] { ScreenSet::ShowShop(Role(&MenuReference::LifeShop)); };
    // The refill countdown runs on this counter whatever the screen; its label (time to the
    // next life, or "Full") shows on the map only.
    timer_ = Ui::Boxed(Ui::Label(root, "LivesTimer", "", {0.35f, top - 0.62f}, 26, kHudOrder + 2), {2.0f, 0.34f});
    // The label hangs on the root and not on the content, so the countdown is not switched off
    // with the bar. Update turns only the label's drawing on and off.
    if (timer_) timer_->gameObject().AddComponent<GUI::LIFESAddCounter>();
    if (timer_) Ui::AnchorTo(&timer_->gameObject(), {0, 1});
    MenuReference::Button(c, "Boosts")->OnClick = [] {
      if (ScreenSet* s = ScreenSet::THIS.get()) ScreenSet::ShowShop(s->boostShop.get());
    };
    c->SetActive(false);
  }
  void Update() override {
    GameObject* c = content_.get();
    if (!c) return;
    const bool show = LevelManager::THIS && LevelManager::GetGameStatus() == GameState::Map;
    if (c->activeSelf() != show) c->SetActive(show);
    if (platform::TextLabel* t = timer_.get()) t->SetEnabled(show);
    if (!show) return;
    if (auto* b = Ui::ChildComponent<Ui::Button>(c, "Gems")) b->SetText(std::to_string(ScreenSet::Gems()));
    if (auto* b = Ui::ChildComponent<Ui::Button>(c, "Lives")) b->SetText(std::to_string(ScreenSet::Lives()));
  }

 private:
  platform::Ref<GameObject> content_;
  platform::Ref<platform::TextLabel> timer_;
};

// Makes a screen once: a menu that already has the component is returned as it is, without a
// second Build that would double its children. A missing menu gives null, so a role without an
// object is left out.
template <class T> T* Screen(GameObject* menu) {
  if (!menu) return nullptr;
  T* s = menu->GetComponent<T>();
  if (s) return s;
  s = menu->AddComponent<T>();
  s->Build();
  return s;
}

GameObject* Marked(GameObject* canvas, const char* name) {
  // A pop-up of the screens' own (not a registry role): hidden, and closed by CloseMenu
  // like the roles are.
  platform::Scene& scene = canvas->scene();
  GameObject* go = scene.Find(name, true);
  // An object of that name already in the scene is used as it stands; a new one is made only when
  // there is none.
  if (!go) go = scene.CreateObject(name, &canvas->transform());
  go->SetActive(false);
  return go;
}

}  // namespace

platform::Ref<ScreenSet> ScreenSet::THIS;

// The order is the order of the tiles in the booster shop. The list is made at the first call and
// lives until the program ends, so the reference may be kept.
const std::vector<BoostType>& ShopBoosts() {
  static const std::vector<BoostType> boosts = {BoostType::ExtraMoves, BoostType::Packages,        BoostType::Stripes,
                                                BoostType::ExtraTime,  BoostType::Bomb,            BoostType::MulticolorCandy,
                                                BoostType::FreeMove,   BoostType::ExplodeArea,     BoostType::Marmalade};
  return boosts;
}

// Prices in gems for one piece. None gives 0, and as there is no default branch a compiler can
// warn when a new kind has no price.
int BoostPrice(BoostType type) {
  switch (type) {
    case BoostType::ExtraMoves:
    case BoostType::ExtraTime: return 10;
    case BoostType::FreeMove: return 8;
    case BoostType::Stripes:
    case BoostType::Packages: return 12;
    case BoostType::Bomb:
    case BoostType::ExplodeArea: return 15;
    case BoostType::MulticolorCandy:
    case BoostType::Marmalade: return 20;
    case BoostType::None: break;
  }
  return 0;
}

LocalText WrapText(const LocalText& text, size_t width) { return Wrap(text, width); }

// The border belongs to the low side: a limit equal to kLowMoves or kLowSeconds is already low.
bool LimitIsLow(LIMIT type, int limit) { return limit <= (type == LIMIT::MOVES ? kLowMoves : kLowSeconds); }

void StoreAudioSwitch(const Prefs::IntKey& key, bool on) {
  // Stored first, because ApplyAudioSettings reads the stored switches and would otherwise set the
  // volumes from the old values.
  Core::InitScript::StoreSwitch(key, on);  // the economy keeps the player's settings
  PauseScreen::ApplyAudioSettings();
}

void ScreenSet::Awake() {
  // One set at a time: a second one removes its whole object, not just this component, and leaves
  // THIS with the first.
  if (THIS && THIS.get() != this) {
    platform::Destroy(&gameObject());
    return;
  }
  THIS = this;
}

void ScreenSet::OnDestroy() {
  // The test matters for the second set that Awake turned away: its end must not clear the
  // reference to the one in use.
  if (THIS.get() == this) THIS.reset();
}

int ScreenSet::Gems() { return Core::InitScript::Gems; }

int ScreenSet::Lives() { return Core::InitScript::GetLife(); }

int ScreenSet::CapOfLife() {
  Core::InitScript* s = Core::InitScript::Instance.get();
  // Without an economy controller the cap is 0, and screens that compare lives with it treat them
  // as full.
  return s ? s->CapOfLife : 0;
}

int ScreenSet::BoostCount(BoostType t) { return Core::InitScript::GetBoost(t); }

void ScreenSet::SpendGems(int n) {
  // Lowers the gems without comparing them with `n`; callers here check the sum beforehand.
  // Without an economy controller nothing is taken and the log says so.
  if (Core::InitScript* s = Core::InitScript::Instance.get()) s->SpendGems(n);
  else platform::Log::Warn("no economy controller: {} gems not spent", n);
}

void ScreenSet::SpendLife() {
  if (Core::InitScript* s = Core::InitScript::Instance.get()) s->SpendLife(1);
  else platform::Log::Warn("no economy controller: no life spent");
}

// Returns true when the level start has been opened for this level. Levels count from 1, so 0 and
// negative numbers are refused, as is a call before the level controller exists.
bool ScreenSet::OpenLevelStart(int level) {
  LevelManager* lm = Lm();
  if (!lm || level < 1) return false;
  Core::InitScript* s = Core::InitScript::Instance.get();
  if (!s) {
    platform::Log::Warn("level {} cannot be opened: there is no economy controller", level);
    return false;
  }
  // The level has to be chosen and its data present before the screen is shown, because its
  // OnEnable reads both. If either is lacking, the screen is left as it was.
  if (!s->OpenMenuPlay(level) || !lm->levelData) return false;
  MenuReference::ShowMenu(Role(&MenuReference::MenuPlay), false);  // refreshed when shown again
  MenuReference::ShowMenu(Role(&MenuReference::MenuPlay), true);
  return true;
}

void ScreenSet::Confirm(const LocalText& question, std::function<void()> onYes, std::function<void()> onNo,
                        const LocalText& yes, const LocalText& no) {
  ScreenSet* s = THIS.get();
  GameObject* c = s ? s->confirm.get() : nullptr;
  // Where no question screen exists the action goes ahead at once, as if "Yes" had been pressed.
  if (!c) {
    if (onYes) onYes();
    return;
  }
  auto* screen = c->GetComponent<ConfirmScreen>();
  // A question that is still open is replaced: its two actions are dropped without being run. Code
  // that must not lose one, such as the pending purchase, first looks whether the screen is shown.
  screen->onYes = std::move(onYes);
  screen->onNo = std::move(onNo);
  SetLabel(c, "Question", question);
  // Called without button texts, the screen reads as a purchase, with "Buy" and "Close". Both
  // texts are set at each call, so those of the last question do not remain.
  if (auto* b = Ui::ChildComponent<Ui::Button>(c, "Yes")) b->SetText(yes.ids.empty() ? Tr(Id::Buy) : yes);
  if (auto* b = Ui::ChildComponent<Ui::Button>(c, "No")) b->SetText(no.ids.empty() ? Tr(Id::Close) : no);
  // Shown last, when actions and texts are in place.
  c->SetActive(true);
}

void ScreenSet::ShowShop(GameObject* shop) {
  // Closes the other shops first, so one shop takes the place of another and two do not lie over
  // each other.
  CloseShops();
  MenuReference::ShowMenu(shop, true);
}

bool ScreenSet::AnyMenuShown() {
  MenuReference& r = MenuReference::Get();
  for (auto role : {&MenuReference::MenuPlay, &MenuReference::MenuComplete, &MenuReference::MenuFailed,
                     &MenuReference::PreFailedMenu, &MenuReference::Pause, &MenuReference::LifeShop,
                     &MenuReference::GemsShop, &MenuReference::Settings, &MenuReference::Daily, &MenuReference::Reward})
    if (MenuReference::IsShown(r.*role)) return true;
  if (MenuReference::IsShown(r.CloudPrefs) || MenuReference::IsShown(r.Loading)) return true;
  ScreenSet* s = THIS.get();
  return s && (MenuReference::IsShown(s->boostShop) || MenuReference::IsShown(s->confirm) ||
               MenuReference::IsShown(s->exitPanel));
}

void ScreenSet::ForEachPopup(const std::function<void(GameObject*, std::string_view)>& f) {
  MenuReference& r = MenuReference::Get();
  ScreenSet* s = THIS.get();
  GameObject* none = nullptr;
  // Each pop-up is paired with the button that the back key presses on it. An empty name means
  // that the key does nothing there, and "-" means that the pop-up is hidden without a button.
  // Pop-ups that do not exist are passed over.
  const std::pair<GameObject*, std::string_view> popups[] = {
      {r.Loading.get(), ""},
      {s ? s->exitPanel.get() : none, "Cancel"},
      {s ? s->confirm.get() : none, "No"},
      {r.CloudPrefs.get(), "-"},  // hidden as it stands
      {r.Reward.get(), "Close"},
      {r.Settings.get(), "Close"},
      {r.GemsShop.get(), "Close"},
      {r.LifeShop.get(), "Close"},
      {s ? s->boostShop.get() : none, "Close"},
      {s ? s->wheel.get() : none, "Close"},
      {r.Daily.get(), "Close"},
      {r.Pause.get(), "Resume"},
      {r.MenuPlay.get(), "Close"},
      // Giving up costs a life and the end screens lead on: the back key leaves them be.
      {r.PreFailedMenu.get(), ""},
      {r.MenuFailed.get(), ""},
      {r.MenuComplete.get(), ""}};
  for (const auto& [root, back] : popups)
    if (root) f(root, back);
}

bool ScreenSet::Back() {
  ScreenSet* s = THIS.get();
  const uint64_t frame = platform::Engine::Current().time().frameCount;
  // A second call in the same frame gets the first one's answer. Otherwise a single press reported
  // twice would close a shop and then the menu under it as well.
  if (s && s->backFrame_ == frame) return s->backDone_;
  bool done = false;
  if (GameObject* top = KeyNavigation::TopPopup()) {
    // Stays empty for a pop-up that ForEachPopup does not list, which is then treated like one
    // without a way back.
    std::string_view back;
    ForEachPopup([&](GameObject* root, std::string_view b) {
      if (root == top) back = b;
    });
    // A pop-up without a way back keeps the key, so nothing opens under it.
    if (back == "-") MenuReference::ShowMenu(top, false);
    // For a named button the result is whatever Press returns, so a button that cannot be pressed
    // leaves the key unused.
    done = back.empty() || back == "-" || MenuReference::Press(top, back);
  } else if (LevelManager* lm = Lm(); lm && (lm->gameStatus() == GameState::Playing || lm->gameStatus() == GameState::Tutorial)) {
    // The first press takes back a choice made in the picker; only when there was nothing to clear
    // does the pause menu open. Either way the key counts as used.
    if (!lm->picker().Clear()) MenuReference::ShowMenu(Role(&MenuReference::Pause), true);
    done = true;
  } else if (LevelManager::GetGameStatus() == GameState::Map && s && s->exitPanel) {
    // On the map with no pop-up open the back key means leaving the game, so the exit question is
    // shown.
    s->exitPanel->SetActive(true);
    done = true;
  }
  if (s) {
    // Kept for a second call in this frame. Without a set there is nowhere to keep it, and each
    // call then acts for itself.
    s->backFrame_ = frame;
    s->backDone_ = done;
  }
  return done;
}

void ScreenSet::AskForPendingPurchase() {
  Shop::LocalStore* store = Shop::CurrentLocalStore();
  // Runs in every frame, so a purchase waits here until the question screen is free instead of
  // pushing out the question now shown.
  if (!store || !store->HasPending() || MenuReference::IsShown(confirm)) return;
  const std::string productId = store->PendingProduct();
  // The product's bare id is the fallback. If one of the gem packs has that id, the question with
  // its gems and price takes its place.
  LocalText question = Tr(Id::BuyProductQuestion, Localization::Given(productId));
  for (const Shop::GemPack& p : Shop::GemPacks())
    if (p.productId == productId) question = PackQuestion(p);
  Confirm(
      question,
      [] {
        // The store is looked up again at the answer and not carried over from the time of the
        // question, as it may be gone by then.
        if (Shop::LocalStore* s = Shop::CurrentLocalStore()) s->Confirm();
      },
      [] {
        if (Shop::LocalStore* s = Shop::CurrentLocalStore()) s->Cancel();
      });
}

void ScreenSet::Update() {
  // Progress that cannot be saved (a full disk, a data folder that cannot be written): the
  // game goes on with what it holds in memory, and the player is told once.
  if (platform::PlayerPrefs::Store().TakeCannotSaveNotice()) {
    platform::Log::Warn("progress cannot be saved; the player is told");
    if (GameObject* notice = scene().Find(kSaveNoticeName, true)) notice->SetActive(true);
  }
  // Comes before the daily offer: an open purchase question counts as a menu shown, so the offer
  // waits until it has been answered.
  AskForPendingPurchase();
  OfferDaily();
  // The words are looked for in each frame until the list has some. As it is filled only while
  // empty, they are not added twice.
  LevelManager* lm = Lm();
  // The praise words belong to the level controller, which may come after the screens.
  if (lm && lm->gratzWords.empty())
    for (const char* name : {"Gratz1", "Gratz2", "Gratz3", "Gratz4"})
      if (GameObject* w = scene().Find(name, true)) lm->gratzWords.push_back(w);
}

// Once a session, when the map has stood a second with no pop-up on it and the clock has
// its time: the daily reward, when it is due. A new player meets the game first: the offer
// waits until the first level has been won.
void ScreenSet::OfferDaily() {
  if (dailyOffered_) return;
  const bool idle = LevelManager::THIS && LevelManager::GetGameStatus() == GameState::Map && !AnyMenuShown() &&
                    Prefs::LevelStars(1).Get() > 0;
  // The second has to pass in one piece: after 0.8 seconds a pop-up sets the count back to 0, and
  // the wait starts over.
  mapIdle_ = idle ? mapIdle_ + platform::Time::deltaTime() : 0.f;
  const System::ServerTime* clock = System::ServerTime::THIS.get();
  // While the clock has no date yet the offer is merely put off; it is not used up for this
  // session.
  if (mapIdle_ < 1.f || !clock || !clock->dateReceived) return;
  // Set before the date is looked at, so the question whether a reward is due is asked once, even
  // if the answer is no.
  dailyOffered_ = true;
  if (GUI::DailyReward::OfferDue(Prefs::DateReward().Get(), clock->Now()))
    MenuReference::ShowMenu(Role(&MenuReference::Daily), true);
}

ScreenSet& BuildScreens(platform::Scene& scene) {
  // A second call gives back the screens already standing, so nothing is built or wired twice.
  if (ScreenSet* s = ScreenSet::THIS.get()) return *s;
  MenuReference& r = MenuReference::Get();
  GameObject* canvas = Ui::Canvas();
  Ui::UiPointer::Instance();
  KeyNavigation::Instance();
  // Comes before the screens are made, because the handles to the shop, the question, the wheel
  // and the bars are stored in it as they are built.
  auto* set = canvas->AddComponent<ScreenSet>();

  Screen<LevelStartScreen>(r.MenuPlay.get());
  Screen<PauseScreen>(r.Pause.get());
  Screen<PreFailedScreen>(r.PreFailedMenu.get());
  Screen<FailedScreen>(r.MenuFailed.get());
  Screen<CompleteScreen>(r.MenuComplete.get());
  Screen<GemsShopScreen>(r.GemsShop.get());
  Screen<LifeShopScreen>(r.LifeShop.get());
  Screen<RewardScreen>(r.Reward.get());
  // The subscription is kept in the set, since the reward's fill function is static and has no
  // screen object to hold it.
  set->rewardShown_ = platform::Subscription<const Core::RewardIconInfo&>(Core::InitScript::OnRewardIcon,
                                                                            &RewardScreen::Fill);

  GameObject* hud = scene.Find("InGamePanel", true);
  if (!hud) hud = scene.CreateObject("InGamePanel", &canvas->transform());
  Screen<InGamePanel>(hud);
  set->hud = hud;
  GameObject* bar = scene.Find("MapBar", true);
  if (!bar) bar = scene.CreateObject("MapBar", &canvas->transform());
  Screen<MapBar>(bar);
  set->mapBar = bar;
  // The booster shop, the question and the wheel have no role in the registry, so they are made
  // here and reached through the set.
  set->boostShop = Marked(canvas, "BoostShop");
  Screen<BoostShopScreen>(set->boostShop.get());
  set->confirm = Marked(canvas, "Confirm");
  Screen<ConfirmScreen>(set->confirm.get());
  Screen<DailyScreen>(r.Daily.get());
  set->wheel = Marked(canvas, "BonusSpin");
  Screen<WheelScreen>(set->wheel.get());
  // The button's holder is made by the map bar's Build, so this has to come after the bar, and
  // after the wheel screen whose handle it passes on.
  if (GameObject* holder = scene.Find("WheelButton", true))
    if (auto* button = holder->GetComponent<GUI::BonusSpin::BonusSpinButton>()) {
      button->spin = set->wheel;
      platform::Ref<GUI::BonusSpin::BonusSpinButton> ref(button);
      MenuReference::Button(holder, "Wheel")->OnClick = [ref] {
        if (ref) ref->OnClick();
      };
    }

  // Banners: the level controller shows them by name and the registry's banner role.
  if (GameObject* pre = r.PreCompleteBanner.get()) {
    Ui::Image(pre, "Ribbon", "panel_dark", {0, 0.3f}, {6.4f, 2.6f}, kBannerOrder, Color{1, 1, 1, 0.94f});
    Ui::Boxed(Ui::Label(pre, "Word", Tr(Id::ThreeStars), {0, 0.75f}, 70, kBannerOrder + 2, Ui::Colors::Title), {5.6f, 1.0f});
    for (int i = 0; i < 3; ++i)
      Ui::Image(pre, "Star" + std::to_string(i + 1), "star", {-1.0f + float(i), -0.25f}, {0.8f, 0.8f}, kBannerOrder + 1);
    pre->AddComponent<StarsShown>();
  }
  // Each banner is made only when the scene has none of that name, so one already placed in the
  // scene keeps its own look.
  if (!scene.Find("CompleteWord", true)) Banner(canvas, "CompleteWord", Tr(Id::WellDone), 1.2f);
  // The word is chosen at each showing and not here, because the level's limit, moves or time, is
  // not known when the screens are built.
  if (!scene.Find("FailedWord", true))
    Banner(canvas, "FailedWord", Tr(Id::OutOfMoves), 1.8f)->GetComponent<AutoHide>()->text = [] {
      LevelManager* lm = Lm();
      const bool time = lm && lm->levelData && lm->levelData->limitType == LIMIT::TIME;
      return time ? Tr(Id::OutOfTime) : Tr(Id::OutOfMoves);
    };
  if (!scene.Find("NoMoreMatches", true)) Banner(canvas, "NoMoreMatches", Tr(Id::NoMoreMatches), 1.2f);
  if (!scene.Find(kSaveNoticeName, true)) {
    GameObject* n = Banner(canvas, kSaveNoticeName, LocalText{}, kSaveNoticeSeconds);
    n->transform().SetLocalPosition({0, -2.9f, 0});
    // Banner makes its word at size 76 for a short call; this one is a whole sentence and needs
    // smaller letters and the line breaks set below.
    if (auto* word = Ui::ChildComponent<platform::TextLabel>(n, "Word")) word->fontSize = 30;
    n->GetComponent<AutoHide>()->text = [] { return Wrap(Tr(Id::CannotSave), 30); };
  }
  const Id gratzKeys[4] = {Id::Great, Id::Super, Id::Amazing, Id::Sweet};
  for (int i = 0; i < 4; ++i) {
    // ScreenSet::Update collects the words by these four names, so the names and their number must
    // agree in both places.
    const std::string name = "Gratz" + std::to_string(i + 1);
    if (scene.Find(name, true)) continue;
    GameObject* w = scene.CreateObject(name, &canvas->transform());
    w->transform().SetLocalPosition({0, 1.2f, 0});
    Ui::Boxed(Ui::Label(w, "Word", Tr(gratzKeys[i]), {0, 0}, 96, kBannerOrder + 2, kGold), {5.6f, 1.3f});
    w->AddComponent<AutoHide>()->seconds = 1.0f;
    w->SetActive(false);
  }
  if (!scene.Find("FloatingScores", true)) scene.CreateObject("FloatingScores")->AddComponent<FloatingScores>();
  // These builders come before the loop below, which reads the pop-ups' handles as they stand at
  // that moment. A pop-up made later would open without the motion.
  BuildSettingsScreens(scene);
  BuildTutorialScreen(scene, *set);
  // Every pop-up opens and closes with its motion (not the banners, bars or busy indicator).
  for (GameObject* popup : {r.MenuPlay.get(), r.MenuComplete.get(), r.MenuFailed.get(), r.PreFailedMenu.get(),
                            r.Pause.get(), r.Settings.get(), r.LifeShop.get(), r.GemsShop.get(), r.Daily.get(),
                            r.Reward.get(), r.CloudPrefs.get(), set->boostShop.get(), set->confirm.get(),
                            set->wheel.get(), set->exitPanel.get()})
    if (popup && !popup->GetComponent<PopupMotion>()) popup->AddComponent<PopupMotion>();
  // The stored switches are applied once at the end, so that sound and music start as the player
  // left them and not only after a switch is touched.
  PauseScreen::ApplyAudioSettings();
  return *set;
}

}  // namespace Quillet::Scripts::Menus
