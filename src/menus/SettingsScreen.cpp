/*
 * Fills the settings menu, the cloud dialog, the busy indicator and the quit question with widgets
 * and connects their buttons. BuildSettingsScreens is the way in: it attaches a component to each
 * menu object found in MenuReference, and that component doubles as the mark that the menu is
 * already built. Settings re-reads the stored switches and languages on every enable, so it
 * carries no state of its own between showings. Signing in again opens the busy indicator, whose
 * countdown falls back to the cloud dialog. Handlers hold platform::Ref copies and test them,
 * because a click may come after the component is gone.
 */
#include "menus/SettingsScreen.h"

#include "localisation/LanguageSelectionGame.h"
#include "localisation/LocalizationManager.h"
#include "localisation/LocalizeText.h"
#include "menus/Screens.h"
#include "menus/Ui.h"
#include "online/CloudPrefsManager.h"
#include "online/OnlineScreens.h"
#include "online/OnlineTexts.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Scene.h"
#include "platform/Template.h"
#include "turn/LevelManager.h"

namespace Quillet::Scripts::Menus {

using Core::LevelManager;
using platform::Color;
using platform::GameObject;
using platform::Vector2;

namespace {

// Each value is the base of a band: widgets add small offsets to it. Settings uses 29 (the mask)
// to 34 (the close button), the dialogs 70 to 73, loading 80 to 83. A new base needs room for its
// offsets, or its labels mix with the next screen's panel.
constexpr int kSettingsOrder = 30;   // above the pause menu, below the shops
constexpr int kDialogOrder = 70;     // the cloud dialog, the busy indicator and the quit question
constexpr int kLoadingOrder = 80;

// Texts of these screens.
using T = Localization::TextId;

// The label follows the language table from now on (also while its menu is hidden: it
// catches up when shown).
platform::TextLabel* Localized(platform::TextLabel* label, const Online::OnlineTextKey& t) {
  // Null passes straight through, so calls can be nested around a label that was not made, such as
  // a button without one.
  if (!label) return label;
  auto* lt = label->gameObject().AddComponent<Localization::LocalizeText>();
  lt->instanceID = static_cast<int>(t);
  lt->textObject = label;
  return label;
}

// The text is set twice on purpose: OnlineText gives the label its words at once, and the
// LocalizeText added by Localized takes over when the language changes.
platform::TextLabel* LocalLabel(GameObject* parent, std::string_view name, const Online::OnlineTextKey& t, Vector2 pos,
                                int size, int order, Color color = Ui::Colors::Text) {
  return Localized(Ui::Label(parent, name, Online::OnlineText(t), pos, size, order, color), t);
}

Ui::Button* LocalButton(GameObject* parent, std::string_view name, const Online::OnlineTextKey& t, Vector2 pos,
                        Vector2 size, int order, std::string_view sprite, int fontSize = 44) {
  Ui::Button* b = Ui::TextButton(parent, name, Online::OnlineText(t), pos, size, order, sprite, fontSize);
  Localized(b->label(), t);
  return b;
}

// Takes a pointer to member, so the registry is read at the moment of the call and not when a
// handler is created.
GameObject* Role(platform::Ref<GameObject> MenuReference::*role) { return (MenuReference::Get().*role).get(); }

// ---- The settings screen ----------------------------------------------------------------

class SettingsScreen : public platform::Component {
 public:
  // Runs once for each menu object. The child names matter: OnEnable, LayOutLanguages and
  // MenuReference::Button find the widgets by them, so a renamed child is no longer reached.
  void Build() {
    GameObject* m = &gameObject();
    // The overlay shown while play is paused under the menu (below the menu's backdrop).
    GameObject* mask = scene().CreateObject("MaskPlane", &m->transform());
    // Twice the full design width and height, so screens wider or taller than the design are
    // covered too.
    Ui::Image(mask, "Dim", "white", {0, 0}, {Ui::kDesignHalfWidth * 4, Ui::kDesignHalfHeight * 4}, kSettingsOrder - 1,
              Color{0.05f, 0.02f, 0.12f, 0.45f});
    mask->SetActive(false);

    Ui::Backdrop(m, kSettingsOrder);
    Ui::Panel(m, "Panel", {0, 0.2f}, {5.3f, 7.4f}, kSettingsOrder + 1);
    Ui::Boxed(LocalLabel(m, "Title", T::Settings, {0, 3.35f}, 54, kSettingsOrder + 3, Ui::Colors::Title), {3.2f, 0.8f});

    // Any stored value but zero counts as on. The toggles get this state when they are made and
    // OnChanged is attached afterwards, so building the screen writes nothing back to the
    // preferences.
    const bool sound = Prefs::Sound().Get() != 0;
    const bool music = Prefs::Music().Get() != 0;
    Ui::Toggle* ts = Ui::IconToggle(m, "Sound", "icon_sound", "icon_sound_off", {-0.9f, 2.2f}, 1.0f, kSettingsOrder + 2, sound);
    Ui::Toggle* tm = Ui::IconToggle(m, "Music", "icon_music", "icon_music_off", {0.9f, 2.2f}, 1.0f, kSettingsOrder + 2, music);
    ts->OnChanged = [](bool on) { StoreAudioSwitch(Prefs::Sound(), on); };
    tm->OnChanged = [](bool on) { StoreAudioSwitch(Prefs::Music(), on); };
    Ui::Boxed(LocalLabel(m, "SoundText", T::Sound, {-0.9f, 1.45f}, 28, kSettingsOrder + 3), {1.7f, 0.4f});
    Ui::Boxed(LocalLabel(m, "MusicText", T::Music, {0.9f, 1.45f}, 28, kSettingsOrder + 3), {1.7f, 0.4f});

    Ui::Boxed(LocalLabel(m, "LanguageText", T::Language, {0, 0.75f}, 34, kSettingsOrder + 3), {4.7f, 0.45f});
    GameObject* langs = scene().CreateObject("Languages", &m->transform());
    langs->transform().SetLocalPosition({0, 0.0f, 0});
    auto* selector = m->AddComponent<Localization::LanguageSelectionGame>();
    // LayOutLanguages returns early while this is empty, so the language row appears with the
    // first enable after Build.
    selector_ = selector;

    Ui::Boxed(LocalLabel(m, "CloudText", T::CloudSave, {0, -0.85f}, 34, kSettingsOrder + 3), {4.7f, 0.45f});
    Ui::Button* up = LocalButton(m, "Upload", T::Upload, {-1.2f, -1.7f}, {2.3f, 0.9f}, kSettingsOrder + 2, "button_green", 30);
    Ui::Button* down = LocalButton(m, "Download", T::Download, {1.2f, -1.7f}, {2.3f, 0.9f}, kSettingsOrder + 2, "button", 30);
    Ui::IconButton(m, "Close", "icon_close", {2.35f, 3.6f}, 0.8f, kSettingsOrder + 4);

    auto* events = m->AddComponent<AnimationEventManager>();
    platform::Ref<AnimationEventManager> ev(events);
    // The handler tests interactable itself, so a press that reaches OnClick while IsShowCloud has
    // the button switched off starts no transfer.
    MenuReference::Button(m, "Upload")->OnClick = [ev, b = platform::Ref<Ui::Button>(up)] {
      if (ev && b && b->interactable) ev->UpLoadPrefs();
    };
    MenuReference::Button(m, "Download")->OnClick = [ev, b = platform::Ref<Ui::Button>(down)] {
      if (ev && b && b->interactable) ev->DownLoadPrefs();
    };
    MenuReference::Button(m, "Close")->OnClick = [] { MenuReference::OpneMenu(Role(&MenuReference::Settings)); };

    // Hands over the two buttons and the mask. IsShowCloud works on these three references alone
    // and skips one that is empty.
    auto* guard = m->AddComponent<IsShowCloudButton>();
    guard->Btn_Upload = &up->gameObject();
    guard->Btn_Download = &down->gameObject();
    guard->MaskPlane = mask;
  }

  void OnEnable() override {
    GameObject* m = &gameObject();
    // The pause menu has the same two switches, so the stored values may have changed since this
    // screen was last shown. Before Build neither child exists and both lines do nothing.
    if (auto* t = Ui::ChildComponent<Ui::Toggle>(m, "Sound")) t->Set(Prefs::Sound().Get() != 0);
    if (auto* t = Ui::ChildComponent<Ui::Toggle>(m, "Music")) t->Set(Prefs::Music().Get() != 0);
    LayOutLanguages();
  }

  // One button per language the content has, the one in use lit.
  void LayOutLanguages() {
    Localization::LanguageSelectionGame* sel = selector_.get();
    GameObject* langs = Ui::Child(&gameObject(), "Languages");
    if (!sel || !langs) return;
    // Must come before the options are read: the comparison below is between this fresh list and
    // the buttons already there.
    sel->Refresh();
    platform::Ref<SettingsScreen> self(this);
    const auto& options = sel->dropdown.options;
    // The buttons stay while the content's languages do; only the lit one changes.
    bool same = langs->transform().children().size() == options.size();
    // Equal counts are not enough, since one language may have replaced another; each option must
    // also have its own button by name.
    for (size_t i = 0; same && i < options.size(); ++i) same = Ui::Child(langs, "Lang_" + options[i]) != nullptr;
    if (!same) {
      Ui::ClearChildren(langs);
      const float w = 1.3f, gap = 0.2f;
      // Centers the row on x = 0. With three languages the row is 3 * 1.3 + 2 * 0.2 = 4.3 wide, so
      // x0 = -2.15 + 0.65 = -1.5 and the buttons stand at -1.5, 0 and 1.5.
      const float x0 = -(float(options.size()) * w + float(options.size() - 1) * gap) / 2 + w / 2;
      for (size_t i = 0; i < options.size(); ++i) {
        const int index = int(i);
        Ui::Button* b = Ui::TextButton(langs, "Lang_" + options[i], options[i], {x0 + float(i) * (w + gap), 0},
                                       {w, 0.8f}, kSettingsOrder + 2, "button", 36);
        // A language's own code, as the platform's list of cultures gives it.
        if (platform::TextLabel* l = b->label()) l->SetGivenText(options[i]);
        // The selector's own change handler loads the language; then the lit button moves.
        b->menuButton()->OnClick = [self, index] {
          if (!self || !self->selector_) return;
          Localization::LanguageDropdown& d = self->selector_->dropdown;
          // A change handler that is already set is kept; this one fills in when there is none, as
          // SetValue alone would then have nothing to call.
          if (!d.onValueChanged) d.onValueChanged = [sel = self->selector_] {
            if (sel) sel->OnChangeLanguage();
          };
          d.SetValue(index);
          // With the same languages this second pass finds every button and just swaps sprites.
          // Rebuilding the row here would clear away the button whose click is still running.
          self->LayOutLanguages();
        };
      }
    }
    // Runs after a rebuild and after a reuse alike. The option equal to the dropdown's caption
    // turns green; if none matches, all keep the plain sprite.
    for (size_t i = 0; i < options.size(); ++i)
      if (GameObject* b = Ui::Child(langs, "Lang_" + options[i]))
        if (auto* sr = b->GetComponent<platform::SpriteRenderer>())
          sr->sprite = options[i] == sel->dropdown.captionText ? "button_green" : "button";
  }

 private:
  platform::Ref<Localization::LanguageSelectionGame> selector_;
};

// ---- The cloud dialog and the busy indicator ---------------------------------------------

class CloudDialog : public platform::Component {
 public:
  void Build() {
    GameObject* m = &gameObject();
    // The message must be the first label among the dialog's children.
    Ui::Label(m, "Message", "", {0, 0.75f}, 32, kDialogOrder + 3)->SetEnabled(false);
    Ui::Boxed(Ui::Label(m, "MessageShown", "", {0, 0.75f}, 32, kDialogOrder + 3), {4.9f, 1.6f}, platform::TextFit::Wrap);
    Ui::Backdrop(m, kDialogOrder, Color{0, 0, 0, 0.45f});
    Ui::Panel(m, "Panel", {0, 0.2f}, {5.4f, 3.8f}, kDialogOrder + 1);
    Ui::Button* ok = LocalButton(m, "OK", T::Ok, {0, -0.75f}, {2.2f, 0.9f}, kDialogOrder + 2, "button_green");
    Ui::Button* login = LocalButton(m, "Login", T::SignIn, {0, -1.75f}, {2.6f, 0.8f}, kDialogOrder + 2, "button", 36);
    // Starts hidden; CloudLogin::IsShowLogin flips it when a sign-in is to be offered.
    login->gameObject().SetActive(false);
    auto* cl = m->AddComponent<CloudLogin>();
    cl->OKButton = &ok->gameObject();
    cl->LoginButton = &login->gameObject();
    platform::Ref<CloudLogin> ref(cl);
    // The dialog closes before the event is raised. The other way round, a listener that opens the
    // dialog again would see it closed at once.
    MenuReference::Button(m, "OK")->OnClick = [ref] {
      if (!ref) return;
      MenuReference::CloseMenu(&ref->gameObject());
      Online::onlineScreens::DialogOK().Raise();
    };
    MenuReference::Button(m, "Login")->OnClick = [ref] {
      if (ref) ref->ReLoginGoogle();
    };
  }
};

// The message label holds the text as the cloud save set it; what shows is a copy of it
// broken into lines that fit the panel.
class WrapMessage : public platform::Component {
 public:
  // Late in the frame, so a message set during Update is wrapped before that frame is drawn. The
  // comparison with last_ keeps the wrapping from being repeated while the text stays the same.
  void LateUpdate() override {
    GameObject* m = &gameObject();
    auto* source = Ui::ChildComponent<platform::TextLabel>(m, "Message");
    auto* shown = Ui::ChildComponent<platform::TextLabel>(m, "MessageShown");
    if (!source || !shown || source->text == last_) return;
    last_ = source->text;
    Localization::Show(*shown, WrapText(Localization::LocalText{last_, source->textIds, source->textGiven}, 30));
  }

 private:
  // Starts as something other than an empty string, so the first pass copies the message even when
  // it is empty.
  std::string last_ = "\x01";
};

// LoadingControl sits on the menu object itself, so showing the menu starts its countdown. It is
// also what BuildSettingsScreens looks for to avoid building twice.
void BuildLoading(GameObject* m) {
  Ui::Backdrop(m, kLoadingOrder, Color{0, 0, 0, 0.5f});
  Ui::Panel(m, "Panel", {0, 0}, {3.6f, 1.4f}, kLoadingOrder + 1, "panel_dark");
  Ui::Boxed(LocalLabel(m, "Text", T::Loading, {0, 0}, 40, kLoadingOrder + 3), {3.3f, 1.1f});
  m->AddComponent<LoadingControl>();
}

GameObject* BuildExitPanel(GameObject* canvas) {
  platform::Scene& scene = canvas->scene();
  GameObject* p = scene.Find("ExitPanel", true);
  if (!p) p = scene.CreateObject("ExitPanel", &canvas->transform());
  // Hidden before it gets its children, so the question does not show up while it is being built.
  // The two buttons get their actions later, in BuildSettingsScreens.
  p->SetActive(false);
  Ui::Backdrop(p, kDialogOrder, Color{0, 0, 0, 0.5f});
  Ui::Panel(p, "Panel", {0, 0}, {5.0f, 3.2f}, kDialogOrder + 1);
  Ui::Boxed(LocalLabel(p, "Question", T::QuitQuestion, {0, 0.6f}, 40, kDialogOrder + 3), {4.6f, 1.2f}, platform::TextFit::Wrap);
  LocalButton(p, "Quit", T::Quit, {-1.15f, -0.65f}, {2.1f, 0.9f}, kDialogOrder + 2, "button_red", 34);
  LocalButton(p, "Cancel", T::Cancel, {1.15f, -0.65f}, {2.1f, 0.9f}, kDialogOrder + 2, "button_green", 34);
  return p;
}

}  // namespace

// ---- Components ----------------------------------------------------------------------------

void CloudLogin::IsShowLogin() {
  // A flip, not a query, in spite of the name: two calls in a row leave the button as it was.
  if (GameObject* b = LoginButton.get()) b->SetActive(!b->activeSelf());
}

// Signs out first so that the sign-in starts afresh. The loading menu opens even when there is no
// cloud manager; the countdown then ends the wait. The final flip hides the Login button that was
// just pressed.
void CloudLogin::ReLoginGoogle() {
  if (Online::CloudPrefsManager* m = Online::CloudPrefsManager::Instance) {
    m->SignOut();
    m->SignIn();
  }
  MenuReference::OpneMenu(MenuReference::Get().Loading.get());
  IsShowLogin();
}

// Each call moves one step on from the current game state. During play it switches the cloud
// buttons off, shows the mask and pauses; the next call finds Pause, hides the mask and resumes
// play. In other states, such as on the map, the buttons are switched on and the mask goes away.
void IsShowCloudButton::IsShowCloud() {
  LevelManager* lm = LevelManager::THIS.get();
  const GameState state = LevelManager::GetGameStatus();
  auto clickable = [](const platform::Ref<GameObject>& b, bool on) {
    if (!b) return;
    if (auto* button = b->GetComponent<Ui::Button>()) button->interactable = on;
    if (auto* sr = b->GetComponent<platform::SpriteRenderer>()) sr->color = on ? Color::white() : Color{0.6f, 0.6f, 0.65f, 1};
  };
  GameObject* mask = MaskPlane.get();
  if (state == GameState::Pause) {
    if (mask && mask->activeSelf()) mask->SetActive(false);
    if (lm) lm->gameStatus(GameState::Playing);
  } else if (state == GameState::Playing) {
    clickable(Btn_Upload, false);
    clickable(Btn_Download, false);
    // Play is paused only together with showing the mask, so without a mask, or with one already
    // up, the state stays Playing.
    if (mask && !mask->activeSelf()) {
      mask->SetActive(true);
      if (lm) lm->gameStatus(GameState::Pause);
    }
  } else {
    clickable(Btn_Upload, true);
    clickable(Btn_Download, true);
    if (mask && mask->activeSelf()) mask->SetActive(false);
  }
}

void AnimationEventManager::UpLoadPrefs() { Online::CloudPrefsManager::UpLoadPrefs(); }
void AnimationEventManager::DownLoadPrefs() { Online::CloudPrefsManager::DownLoadPrefs(); }

void LoadingControl::OnEnable() { platform::StartRoutine(*this, Countdown(platform::Ref<LoadingControl>(this)), "LoadingControl"); }

// The Ref is taken by value and so lives in the coroutine's frame, where it can still be tested
// after the wait if the component has been destroyed.
platform::Routine LoadingControl::Countdown(platform::Ref<LoadingControl> self) {
  co_await platform::Seconds{kGiveUpSeconds};
  // A loading menu closed in the meantime means the wait is over, and no message is shown.
  if (!self || !self->gameObject().activeInHierarchy()) co_return;
  MenuReference::CloseMenu(&self->gameObject());
  MenuReference::OpneMenu(MenuReference::Get().CloudPrefs.get());
  Online::onlineScreens::SetDialogText(Online::OnlineText(Online::kTextNoAnswer));
}

// Empty until something assigns it; QuitGame then writes a log line and the program goes on.
std::function<void()> Exit::QuitApplication;

void Exit::CencelQuit() {
  if (GameObject* panel = exitPanel.get()) panel->SetActive(false);
}

void Exit::QuitGame() {
  // Signing out comes first, since QuitApplication may end the program without returning.
  if (Online::CloudPrefsManager* m = Online::CloudPrefsManager::Instance) m->SignOut();
  if (QuitApplication) QuitApplication();
  else platform::Log::Info("quit asked for; nothing ends this run");
}

// Can be called again: each part is skipped when its component is present, and a role with no
// object is passed over.
void BuildSettingsScreens(platform::Scene& scene) {
  MenuReference& r = MenuReference::Get();
  GameObject* canvas = Ui::Canvas();
  if (GameObject* s = r.Settings.get(); s && !s->GetComponent<SettingsScreen>()) s->AddComponent<SettingsScreen>()->Build();
  if (GameObject* d = r.CloudPrefs.get(); d && !d->GetComponent<CloudDialog>()) {
    d->AddComponent<CloudDialog>()->Build();
    d->AddComponent<WrapMessage>();
  }
  if (GameObject* l = r.Loading.get(); l && !l->GetComponent<LoadingControl>()) BuildLoading(l);
  ScreenSet* set = ScreenSet::THIS.get();
  // The quit question needs a ScreenSet to hold it; without one it is left out, and a later call
  // can add it. A panel already stored there ends the function, so no second Exit component is
  // added.
  if (!set || set->exitPanel) return;
  GameObject* panel = BuildExitPanel(canvas);
  set->exitPanel = panel;
  GameObject* holder = scene.Find("Exit", true);
  if (!holder) holder = scene.CreateObject("Exit", &canvas->transform());
  auto* exit = holder->AddComponent<Exit>();
  exit->exitPanel = panel;
  platform::Ref<Exit> ref(exit);
  MenuReference::Button(panel, "Quit")->OnClick = [ref] {
    if (ref) ref->QuitGame();
  };
  MenuReference::Button(panel, "Cancel")->OnClick = [ref] {
    if (ref) ref->CencelQuit();
  };
}

}  // namespace Quillet::Scripts::Menus
