#include "turn/LevelManager.h"
#include "turn/SwapPicker.h"

#include "level/PrefKeys.h"
#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/BoostExplosion.h"
#include "items/Item.h"
#include "items/itemTimeBomb.h"
#include "turn/DestroyingPipeline.h"
#include "level/LoadingManager.h"
#include "targets/AnimateItems.h"
#include "turn/LevelScreens.h"
#include "turn/Waits.h"
#include "matching/CombineManager.h"
#include "matching/AI.h"
#include "matching/SwapMoves.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/PlayerPrefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Render.h"
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Quillet::Scripts::Core {

platform::Ref<LevelManager> LevelManager::THIS;
int LevelManager::Score = 0;
platform::GameStateEvents LevelManager::OnMapState, LevelManager::OnEnterGame, LevelManager::OnLevelLoaded,
    LevelManager::OnWaitForTutorial, LevelManager::OnMenuPlay, LevelManager::OnSublevelChanged,
    LevelManager::OnMenuComplete, LevelManager::OnStartPlay, LevelManager::OnWin, LevelManager::OnLose,
    LevelManager::OnTurnEnd, LevelManager::OnCombo;

LevelManager::CombinesFinder& LevelManager::DefaultCombinesFinder() {
  static CombinesFinder finder;
  return finder;
}

LevelManager::LevelManager() : getCombines(DefaultCombinesFinder()) {}
LevelManager::~LevelManager() = default;

void LevelManager::Awake() {
  // The line effect of striped items (absent: no effect is drawn).
  if (!stripesEffect && platform::Resources::Exists("Effects/Stripes")) stripesEffect = platform::Resources::LoadTemplate("Effects/Stripes");
  THIS = this;
  testByPlay = false;
  DebugSettings = platform::DebugSettings::Load();
  fallingCurve = Level::AnimationCurve::Load("Scriptable/FallingCurve");
}

void LevelManager::OnDestroy() {
  if (THIS.get() == this) {
    THIS.reset();
    platform::SpriteMask::SetClip(std::nullopt);
  }
}

Level::FieldBoard* LevelManager::field() const {
  const int i = currentSubLevel - 1;
  return (i >= 0 && size_t(i) < fieldBoards.size()) ? fieldBoards[size_t(i)] : nullptr;
}

void LevelManager::CurrentSubLevel(int value) {
  currentSubLevel = value;
  if (levelData) levelData->currentSublevelIndex = value - 1;
}

std::vector<Items::ItemList> LevelManager::GetCombines(FieldBoard& f, std::vector<Items::ItemList>& allFoundCombines) const {
  if (!getCombines) {
    allFoundCombines.clear();
    return {};
  }
  return getCombines(f, allFoundCombines);
}

LevelManager::Square* LevelManager::GetSquare(int col, int row, bool safe) const {
  FieldBoard* f = field();
  return f ? f->GetSquare(col, row, safe) : nullptr;
}

std::vector<LevelManager::Square*> LevelManager::GetRowSquare(int row) const {
  std::vector<Square*> out;
  if (FieldBoard* f = field())
    for (int col = 0; col < f->fieldData.maxCols; ++col)
      if (Square* s = f->GetSquare(col, row); s && !s->IsNone()) out.push_back(s);
  return out;
}

std::vector<LevelManager::Square*> LevelManager::GetColumnSquare(int col) const {
  std::vector<Square*> out;
  if (FieldBoard* f = field())
    for (int row = 0; row < f->fieldData.maxRows; ++row)
      if (Square* s = f->GetSquare(col, row); s && !s->IsNone()) out.push_back(s);
  return out;
}

std::vector<LevelManager::Item*> LevelManager::GetRow(int row) const {
  std::vector<Item*> out;
  if (FieldBoard* f = field())
    for (int col = 0; col < f->fieldData.maxCols; ++col)
      if (Square* s = f->GetSquare(col, row)) out.push_back(s->item);
  return out;
}

std::vector<LevelManager::Item*> LevelManager::GetColumn(int col) const {
  std::vector<Item*> out;
  if (FieldBoard* f = field())
    for (int row = 0; row < f->fieldData.maxRows; ++row)
      if (Square* s = f->GetSquare(col, row)) out.push_back(s->item);
  return out;
}

std::vector<LevelManager::Square*> LevelManager::GetSquaresAroundSquare(Square* square) const {
  std::vector<Square*> out;
  FieldBoard* f = square && square->field ? square->field : field();
  if (!square || !f) return out;
  out.reserve(9);
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) out.push_back(f->GetSquare(square->col + dc, square->row + dr, true));
  return out;
}

std::vector<LevelManager::Item*> LevelManager::GetItemsAround8(Square* square) const {
  std::vector<Item*> out;
  for (Square* s : GetSquaresAroundSquare(square))
    if (s && s != square && s->item && std::find(out.begin(), out.end(), s->item) == out.end()) out.push_back(s->item);
  return out;
}

std::vector<LevelManager::Item*> LevelManager::GetItemsAround9(Square* square) const {
  std::vector<Item*> out = GetItemsAround8(square);
  if (square && square->item && std::find(out.begin(), out.end(), square->item) == out.end()) out.push_back(square->item);
  return out;
}

void LevelManager::ShowPopupScore(int value, platform::Vector3 pos, int color) {
  if (!showPopupScores) return;
  if (!popupScore) {
    screens::ShowScore(value, pos.x, pos.y, color);
    return;
  }
  platform::GameObject* canvas = scene().Find("CanvasScore");
  platform::GameObject* popup = scene().Instantiate(*popupScore, pos, 0, canvas ? &canvas->transform() : nullptr);
  if (!popup) return;
  if (auto* label = popup->GetComponentInChildren<platform::TextLabel>(true)) {
    label->SetText(std::to_string(value));
    if (color >= 0 && size_t(color) < scoresColors.size()) {
      label->color = scoresColors[size_t(color)];
      if (size_t(color) < scoresColorsOutline.size()) label->outlineColor = scoresColorsOutline[size_t(color)];
    }
  }
  popup->transform().SetLocalScale(platform::Vector3::one() / 1.5f);
  platform::Destroy(popup, 0.7f);
}

// ======================================================================================
// Game states, level flow and the end-of-level decision
// ======================================================================================

LevelEconomy LevelManager::Economy;
std::function<bool(Level::FieldBoard&)> LevelManager::NoPossibleMove = [](Level::FieldBoard& f) {
  // A swap or a turn loop under way (the player moved during the turn end's wait) leaves
  // the field to be judged at that move's own turn end.
  const LevelManager* lm = THIS.get();
  if (lm && (lm->dragBlocked || lm->findMatchesStarted)) return false;
  return !System::HasPossibleMove(f);
};
std::function<std::shared_ptr<Level::LevelData>(int)> LevelManager::LevelSource;
std::function<bool()> LevelManager::BombExpired;
int LevelManager::passLevelCounter = 0;
bool LevelManager::crossSceneWin = false;

using platform::Routine;
using platform::Seconds;
using platform::Vector3;

namespace {
void PlaySound(std::string_view clip) {
  if (auto* sb = platform::SoundBase::Instance.get()) sb->PlayOneShot(clip);
}
}  // namespace

void LevelManager::Start() {
  started_ = true;
  WireMenus();
  // A controller set up in code before its first frame (tools, tests: through the
  // property or the GameStatus field) keeps its state.
  if (!stateWrittenBeforeStart_ && GameStatus == GameState::Map) gameStatus(GameState::Map);
}

platform::Transform& LevelManager::CameraTransform() const {
  if (platform::Camera* cam = platform::Camera::main()) return cam->transform();
  return transform();
}

void LevelManager::ShowBanner(const char* name, bool show) {
  if (platform::GameObject* go = scene().Find(name, true)) go->SetActive(show);
}

void LevelManager::WireMenus() { screens::Wire(*this); }

void LevelManager::ContinueAfterFailed(bool bomb) {
  if (!levelData) return;
  if (bomb)
    Items::itemTimeBomb::AddTurnsToAll(kBombContinueTurns);
  else
    levelData->limit += levelData->limitType == LIMIT::MOVES ? ExtraFailedMoves : ExtraFailedSecs;
  gameStatus(GameState::Playing);
}

void LevelManager::GiveUp(bool bomb) {
  if (!bomb) {
    gameStatus(GameState::GameOver);
    return;
  }
  platform::Ref<LevelManager> self(this);
  Items::itemTimeBomb::ExplodeExpired([self] {
    if (self) self->gameStatus(GameState::GameOver);
  });
}

void LevelManager::gameStatus(GameState value) {
  if (!started_) {
    GameStatus = value;
    stateWrittenBeforeStart_ = true;
    return;
  }
  // Every field reports the end of its initial clean-up; only the first report of a level
  // start moves the camera.
  if (value == GameState::WaitForPopup && GameStatus != GameState::PrepareGame && GameStatus != GameState::WaitForPopup)
    return;
  GameStatus = value;
  switch (value) {
    case GameState::Map:
      if (Prefs::OpenLevelTest().Get() >= 1) {
        gameStatus(GameState::PrepareGame);
        if (!testByPlay) Prefs::OpenLevelTest().Set(0);
        platform::PlayerPrefs::Save();
      } else {
        EnableMap(true);
        OnMapState.Raise();
      }
      break;
    case GameState::PrepareGame:
      if (AI* ai = AI::THIS.get()) ai->CheckPossibleCombines();
      if (!PrepareGame()) break;
      passLevelCounter += 1;
      // Ingredients enter the field when the target's first template is an item of a kind
      // other than the plain one.
      collectIngredients = false;
      if (levelData && !levelData->target.templates.empty() && levelData->target.templates.front()) {
        const std::string kind = TemplateData::ItemComponent(*levelData->target.templates.front());
        collectIngredients = !kind.empty() && kind != "ItemSimple" && kind != "Item";
      }
      GenerateLevel();
      levelLoaded = true;
      OnLevelLoaded.Raise();
      break;
    case GameState::Tutorial:
      OnWaitForTutorial.Raise();
      break;
    case GameState::Playing:
      StartTimeTicker();
      break;
    case GameState::PreFailed:
      StartRoutine(PreFailedCor(), "PreFailed");
      break;
    case GameState::GameOver:
      Economy.livesSpent += 1;
      if (Economy.SpendLife) Economy.SpendLife(1);
      screens::Show(screens::Menu::Failed, true);
      OnLose.Raise();
      break;
    case GameState::ChangeSubLevel:
      if (currentSubLevel != GetLastSubLevel()) ChangeSubLevel();
      break;
    case GameState::PreWinAnimations:
      // Every turn the conversion of the remaining limit sets off checks the win again and
      // may end here too: the win sequence (a life given back, the result stored) runs once.
      if (winSequenceStarted_) break;
      winSequenceStarted_ = true;
      StartRoutine(PreWinAnimationsCor(), "PreWinAnimations");
      break;
    case GameState::Win:
      OnMenuComplete.Raise();
      screens::Show(screens::Menu::Complete, true);
      PlaySound("complete2");
      OnWin.Raise();
      break;
    case GameState::WaitForPopup:
      if (FieldBoard* f = field()) {
        const platform::Vector2 c = f->GetPosition();
        StartRoutine(AnimateField({c.x, c.y, -10.f}, CameraSizeFor(*f)), "AnimateField");
      }
      break;
    case GameState::BombFailed:
      StartRoutine(BombFailedCor(), "BombFailed");
      break;
    case GameState::RegenLevel:
    case GameState::Pause:
    case GameState::WaitAfterClose:
    case GameState::BlockedGame:
      break;
  }
}

Routine LevelManager::PreFailedCor() {
  co_await Seconds{1.f};
  ShowBanner("FailedWord", true);
  co_await Seconds{2.f};
  if (GameStatus != GameState::PreFailed) co_return;
  screens::ShowPreFailed(false);
}

Routine LevelManager::BombFailedCor() {
  co_await Seconds{0.3f};
  screens::ShowPreFailed(true);
}

// ---- Drag block and boosters ----------------------------------------------------------

void LevelManager::DragBlocked(bool value) {
  dragBlocked = value;
  if (value && started_) StartRoutine(DragBlockRelease(moveID), "DragBlockRelease");
}

Routine LevelManager::DragBlockRelease(int id) {
  co_await Seconds{3.f};
  if (moveID == id && dragBlocked) dragBlocked = false;
}

void LevelManager::ActivatedBoost(BoostType b) {
  if (b == BoostType::None && activatedBoost != BoostType::None && GameStatus == GameState::Playing) {
    Economy.boostsSpent.push_back(activatedBoost);
    if (Economy.SpendBoost) Economy.SpendBoost(activatedBoost);
    lockedBoosts.fill(false);
  }
  activatedBoost = b;
  if (b != BoostType::None)
    for (size_t t = 0; t < lockedBoosts.size(); ++t)
      if (BoostType(t) != b) lockedBoosts[t] = true;
  if (activatedBoost == BoostType::ExtraMoves || activatedBoost == BoostType::ExtraTime) {
    if (levelData) levelData->limit += levelData->limitType == LIMIT::MOVES ? 5 : 30;
    ActivatedBoost(BoostType::None);
  }
}

// ---- Touches --------------------------------------------------------------------------

void LevelManager::Update() {
  if (DebugSettings.enableHotkeys) HandleDeveloperKeys();
  HandleTouches();
  picker().ShowMarks();
  UpdateFieldClip();
  RefitCameraToScreen();
}

// A window that changes shape in play (or a phone turned round) fits the field again.
void LevelManager::RefitCameraToScreen() {
  const platform::Vector2Int screen{platform::Camera::screenWidth(), platform::Camera::screenHeight()};
  const bool changed = screen != fittedScreen_;
  fittedScreen_ = screen;
  if (!changed || animStarted || GameStatus == GameState::Map || GameStatus == GameState::ChangeSubLevel) return;
  platform::Camera* cam = platform::Camera::main();
  FieldBoard* f = field();
  if (cam && f && levelLoaded) cam->orthographicSize = CameraSizeFor(*f);
}

// Items just made are drawn (on their own layer) only inside the field in play, so that new
// items appear as they enter the entry cells, not above the field. While the camera moves
// to the next field nothing enters, and both fields show whole.
void LevelManager::UpdateFieldClip() {
  const FieldBoard* f = GameStatus == GameState::Map || GameStatus == GameState::ChangeSubLevel ? nullptr : field();
  platform::SpriteMask::SetClip(f ? f->GetFieldBounds() : std::nullopt, std::string(Item::kJustCreatedLayer));
}

void LevelManager::HandleDeveloperKeys() {
  using platform::Input;
  // The bindings are key names: look them up only in a frame with a key event.
  if (!Input::anyKeyDown() && !Input::anyKeyUp()) return;
  if (Input::GetKeyDown(DebugSettings.RegenKey())) NoMatches();
  if (Input::GetKeyDown(DebugSettings.WinKey())) {
    stars = std::max(stars, 1);
    gameStatus(GameState::PreWinAnimations);
  }
  if (Input::GetKeyDown(DebugSettings.LoseKey()) && levelData) levelData->limit = 1;
  if (Input::GetKeyDown(DebugSettings.RestartKey())) {
    // Restarting reloads the scene, which the headless game has no notion of: replay the
    // level from its start instead.
    if (GameStatus != GameState::Map) gameStatus(GameState::PrepareGame);
  }
  if (Input::GetKeyDown(DebugSettings.SubSwitchKey())) gameStatus(GameState::ChangeSubLevel);
  // The back binding does what the back key does: the top pop-up closes first.
  if (Input::GetKeyUp(DebugSettings.BackKey())) screens::Back();
}

void LevelManager::HandleTouches() {
  if (GameStatus != GameState::Playing && GameStatus != GameState::Tutorial) return;
  // A press on a button or a pop-up is the interface's, never an item drag.
  if (platform::Input::GetMouseButtonDown(0) && !screens::PointerConsumed()) {
    const Vector3 p = Item::GetMousePosition();
    pressedAt_ = {p.x, p.y};
    picker().HideCursor();
    lastTouchedItem.reset();
    PressAt({p.x, p.y});
  }
  if (platform::Input::GetMouseButtonUp(0)) {
    Item* it = lastTouchedItem.get();
    if (it) {
      it->dragThis = false;
      it->switchDirection = {};
    }
    if (!screens::PointerConsumed()) {
      const Vector3 p = Item::GetMousePosition();
      picker().Released(it, (platform::Vector2{p.x, p.y} - pressedAt_).magnitude());
    }
  }
  // Keys play the field only while no pop-up or bar button has them.
  if (!screens::KeysTaken()) picker().Keys();
}

SwapPicker& LevelManager::picker() {
  if (!picker_) picker_ = std::make_unique<SwapPicker>(*this);
  return *picker_;
}

bool LevelManager::MayTouch(const Item& item) const {
  if (tutorialTime && !item.tutorialUsableItem) return false;
  if (DragBlocked()) return false;
  if (GameStatus != GameState::Playing && GameStatus != GameState::Tutorial) return false;
  // Once the target is reached the remaining moves are being turned into bonuses: a swap
  // now would cost a move the level no longer has.
  if (IsAfterTargetReached) return false;
  // With the last move or second spent the level is only waiting for its turn end (up to
  // 4 s) to decide; a swap in that time would take the limit below zero.
  return !levelData || levelData->limit > 0;
}

bool LevelManager::FireArmedBoost(Item& item) {
  const BoostType armed = ActivatedBoost();
  const bool plain = item.currentType != ItemsTypes::MULTICOLOR && item.currentType != ItemsTypes::INGREDIENT;
  if ((armed != BoostType::ExplodeArea && armed != BoostType::Bomb) || !plain) return false;
  PlaySound(armed == BoostType::ExplodeArea ? "boostBomb" : "boostColorReplace");
  DragBlocked(true);
  auto t = platform::Resources::LoadTemplate(armed == BoostType::ExplodeArea ? "Boosts/area_explosion"
                                                                             : "Boosts/simple_explosion");
  if (t) {
    if (platform::GameObject* fx = scene().Instantiate(*t, item.transform().position(), item.transform().rotation())) {
      if (auto* sr = fx->GetComponentInChildren<platform::SpriteRenderer>(true)) sr->sortingOrder = 4;
      if (auto* blast = fx->GetComponent<Items::BoostExplosion>()) blast->square = item.square;
    }
  } else {
    platform::Log::Warn("booster effect template missing");
  }
  ActivatedBoost(BoostType::None);
  return true;
}

LevelManager::Item* LevelManager::PressAt(platform::Vector2 point) {
  // Item colliders overlap their neighbours a little: the item whose centre is nearest wins.
  const int mask = 1 << platform::LayerMask::NameToLayer("Item");
  Item* item = nullptr;
  float best = 0;
  for (platform::Collider2D* c : platform::Physics2D::OverlapPointAll(point, mask)) {
    Item* candidate = c->GetComponent<Item>();
    if (!candidate) candidate = c->gameObject().GetComponentInParent<Item>();
    if (!candidate) continue;
    const platform::Vector2 d = c->center() - point;
    const float dist = d.x * d.x + d.y * d.y;
    if (!item || dist < best) item = candidate, best = dist;
  }
  if (!item) {
    picker().PressedOff();
    return nullptr;
  }
  lastTouchedItem = item;
  if (!MayTouch(*item)) return nullptr;
  OnStartPlay.Raise();
  tutorialTime = false;
  if (FireArmedBoost(*item)) return item;
  // The second tap of a tap-to-select swap starts no drag.
  if (picker().Pressed(*item)) return item;
  if (item->square && item->square->CanGoOut()) {
    item->dragThis = true;
    item->mousePos = Item::GetMousePosition();
    item->deltaPos = {};
  }
  return item;
}

// ---- Level start ----------------------------------------------------------------------

void LevelManager::LoadLevel() {
  currentLevel = Prefs::OpenLevel().Get();
  if (currentLevel == 0) currentLevel = 1;
  LoadLevel(currentLevel);
}

std::shared_ptr<Level::LevelData> LevelManager::PlayCopyOf(const std::shared_ptr<Level::LevelData>& stored, int level) {
  if (!stored) return nullptr;
  Level::LevelData::THIS = stored;
  stored->LoadTargetObject();
  stored->InitTargetObjects();
  auto play = stored->DeepCopyForPlay(level);
  play->LoadTargetObject();
  play->InitTargetObjects();
  return play->targetObject ? play : nullptr;
}

std::shared_ptr<Level::LevelData> LevelManager::LoadForPlay(int level) {
  std::shared_ptr<Level::LevelData> given = LevelSource ? LevelSource(level) : nullptr;
  auto play = given ? PlayCopyOf(given, level) : Level::LoadingManager::LoadForPlay(level);
  if (!play) platform::Log::Error("level {} cannot be played", level);
  return play;
}

void LevelManager::LoadLevel(int level) {
  levelLoaded = false;
  levelData = LoadForPlay(level);
  if (!levelData || GameStatus == GameState::Map) return;
  BuildEmptyFields();
}

void LevelManager::BuildEmptyFields() {
  platform::GameObject* parent = scene().Find("FieldsParent");
  for (const Level::FieldData& fd : levelData->fields) {
    platform::GameObject* go = scene().CreateObject("FieldBoard", parent ? &parent->transform() : nullptr);
    auto* f = go->AddComponent<FieldBoard>();
    f->fieldData = fd;
    f->squaresArray.assign(size_t(fd.maxRows) * size_t(fd.maxCols), nullptr);
    fieldBoards.push_back(f);
  }
}

void LevelManager::MenuPlayEvent() { OnMenuPlay.Raise(); }

bool LevelManager::PrepareGame() {
  // The record first: a level that cannot be played leaves the game as it was.
  currentLevel = Prefs::OpenLevel().Get();
  if (currentLevel == 0) currentLevel = 1;
  auto record = LoadForPlay(currentLevel);
  if (!record) return false;
  ActivatedBoost(BoostType::None);
  Score = 0;
  stars = 0;
  moveID = 0;
  tutorialStarted_ = false;
  IsAfterTargetReached = false;
  winSequenceStarted_ = false;
  conversionsRunning_ = 0;
  animStarted = false;
  // A level started again without the map in between leaves no field behind.
  for (FieldBoard* f : fieldBoards)
    if (f) platform::Destroy(&f->gameObject());
  fieldBoards.clear();
  transform().SetPosition(transform().position() + Vector3{0, -1000, 0});
  EnableMap(false);
  levelLoaded = false;
  levelData = record;
  BuildEmptyFields();
  currentSubLevel = 1;
  if (levelData) levelData->currentSublevelIndex = 0;
  OnEnterGame.Raise();
  return true;
}

void LevelManager::GenerateLevel() {
  platform::GameObject* parent = scene().Find("FieldsParent");
  for (size_t i = 0; i < fieldBoards.size(); ++i) {
    FieldBoard* f = fieldBoards[i];
    if (parent) f->transform().SetParent(&parent->transform());
    f->transform().SetPosition({-0.9f + 15.f * float(i), 0, -10.f});
    f->CreateField();
  }
  if (!fieldBoards.empty())
    transform().SetPosition(fieldBoards.back()->transform().position() + Vector3{10, 0, -10});
  SetPreBoosts();
}

void LevelManager::SetPreBoosts() {
  FieldBoard* f = field();
  if (!f) return;
  auto apply = [&](int& counter, BoostType boost, auto kindOf) {
    if (counter <= 0) return;
    Economy.boostsSpent.push_back(boost);
    if (Economy.SpendBoost) Economy.SpendBoost(boost);
    for (Item* it : f->GetRandomItems(counter)) {
      if (!it) continue;
      it->NextType(kindOf());
      it->ChangeType(nullptr, true);
    }
    counter = 0;
  };
  apply(BoostPackage, BoostType::Packages, [] { return ItemsTypes::PACKAGE; });
  apply(BoostColorfullBomb, BoostType::MulticolorCandy, [] { return ItemsTypes::MULTICOLOR; });
  apply(BoostStriped, BoostType::Stripes, [] {
    return platform::Random::Range(0, 2) == 0 ? ItemsTypes::VERTICAL_STRIPED : ItemsTypes::HORIZONTAL_STRIPED;
  });
  apply(BoostMarmalade, BoostType::Marmalade, [] { return ItemsTypes::MARMALADE; });
}

float LevelManager::CameraSizeFor(const FieldBoard& f) const {
  // The whole field fits the part of the view the panels of play and the screen's safe
  // area leave (the camera is centred on the field, so the larger of the top and bottom
  // margins is kept at both). A small field keeps the authored view size.
  const platform::Camera* cam = platform::Camera::main();
  const float aspect = cam && cam->aspect() > 0 ? cam->aspect() : 9.f / 16.f;
  const screens::ViewMargins m = screens::PlayMargins(aspect);
  const float keepH = std::max(0.2f, 1.f - 2.f * std::max(m.top, m.bottom));
  const float keepW = std::max(0.2f, 1.f - 2.f * m.side);
  const float width = float(f.fieldData.maxCols) * f.squareWidth;
  const float height = float(f.fieldData.maxRows) * f.squareHeight;
  return std::max({cameraSize, height / (2.f * keepH), width / (2.f * aspect * keepW)});
}

void LevelManager::ChangeSubLevel() {
  if (levelData) levelData->currentSublevelIndex = currentSubLevel;
  currentSubLevel += 1;
  if (FieldBoard* f = field()) {
    const platform::Vector2 c = f->GetPosition();
    StartRoutine(AnimateField({c.x, c.y, -10.f}, CameraSizeFor(*f)), "AnimateField");
  }
}

void LevelManager::GameStart() {
  OnSublevelChanged.Raise();
  // A level with a tutorial waits on its first field until the tutorial's move is made.
  const bool tutorial = levelData && levelData->tutorial.IsSet() && currentSubLevel == 1 && !tutorialStarted_;
  if (tutorial) tutorialStarted_ = true;
  gameStatus(tutorial ? GameState::Tutorial : GameState::Playing);
}

void LevelManager::EnableMap(bool enable) {
  platform::Camera* cam = platform::Camera::main();
  if (cam) cam->orthographicSize = 5.3f;
  if (!enable) {
    if (cam) cam->orthographicSize = 4.f;
  } else if (cam) {
    cam->transform().SetPosition({0, cam->transform().position().y, cam->transform().position().z});
  }
  if (platform::GameObject* map = scene().Find("LevelsMap", true)) map->SetActive(enable);
  if (platform::GameObject* level = scene().Find("Level", true)) level->SetActive(!enable);
  if (!enable && cam) cam->transform().SetPosition({0, 0, -10});
  for (FieldBoard* f : fieldBoards)
    if (f) platform::Destroy(&f->gameObject());
  if (enable) fieldBoards.clear();
}

// The camera slides along x at 10 units a second (a linear tween) while its view size
// eases toward the field's; then it settles on the field and play starts.
Routine LevelManager::AnimateField(Vector3 destPos, float cameraParametersSize) {
  if (animStarted) co_return;
  animStarted = true;
  platform::Ref<LevelManager> self(this);
  const Vector3 from = CameraTransform().position();
  const float distance = std::hypot(destPos.x - from.x, destPos.y - from.y);
  const float duration = distance / 10.f;
  platform::Ref<platform::Camera> camRef(platform::Camera::main());
  if (duration > 0) {
    platform::Tween tw = platform::Tween::Float(from.x, destPos.x, duration, [self, camRef, cameraParametersSize](float x) {
      if (!self) return;
      platform::Transform& camT = camRef ? camRef->transform() : self->transform();
      const Vector3 p = camT.position();
      camT.SetPosition({x, p.y, p.z});
      if (camRef)
        camRef->orthographicSize += (cameraParametersSize - camRef->orthographicSize) *
                                    std::min(1.f, 5.f * platform::Time::deltaTime());
    });
    tw.SetEase(platform::Ease::Linear);
    platform::TweenWait wait{tw};
    co_await wait;
  }
  if (camRef) camRef->orthographicSize = cameraParametersSize;
  CameraTransform().SetPosition(destPos);
  co_await Seconds{0.5f};
  animStarted = false;
  GameStart();
}

// ---- Limits ---------------------------------------------------------------------------

void LevelManager::StartTimeTicker() {
  if (!levelData || levelData->limitType != LIMIT::TIME || ticker_) return;
  ticker_ = StartRoutine(TimeTicker(), "TimeTicker");
}

Routine LevelManager::TimeTicker() {
  while (GameStatus != GameState::Map) {
    // Once the target is reached the seconds left are being turned into bonuses: the
    // clock stops, and the conversion decides the level.
    if (GameStatus == GameState::Playing && levelData && levelData->limitType == LIMIT::TIME && !IsAfterTargetReached) {
      levelData->limit -= 1;
      if (!DragBlocked()) CheckWinLose();
    }
    co_await Seconds{1.f};
  }
}

// ---- Win or lose ----------------------------------------------------------------------

void LevelManager::CheckWinLose() {
  if (!levelData || !levelData->targetObject) return;
  auto& target = *levelData->targetObject;
  // The limit left is being converted (the target was reached): that routine makes the
  // decision when it is done. Starting it again from a settled turn of its own bonus
  // firing, or from a tick, would convert and fire again and again.
  if (IsAfterTargetReached) return;
  if (levelData->limit > 0) {
    if (target.IsTotalTargetReached()) StartRoutine(LimitMoreCheck(true, false, true), "LimitMoreCheck");
    else if (target.IsTargetReachedSublevel()) gameStatus(GameState::ChangeSubLevel);
    // With moves left and the target still open, only a bomb that ran out ends the level
    // (CheckWinORlose would reach it only with neither a win nor a loss, which never
    // happens once the limit has run out).
    else CheckWinORlose(false, false);
    return;
  }
  levelData->limit = 0;
  if (target.IsTotalTargetReached()) CheckWinORlose(Score >= levelData->star1, Score < levelData->star1);
  else CheckWinORlose(false, true);
}

void LevelManager::CheckWinORlose(bool win, bool lose) {
  if (lose) {
    gameStatus(GameState::PreFailed);
  } else if (win) {
    gameStatus(GameState::PreWinAnimations);
  } else if (BombExpired ? BombExpired() : Items::itemTimeBomb::AnyExpired()) {
    gameStatus(GameState::BombFailed);
  }
}

Routine LevelManager::LimitMoreCheck(bool win, bool lose, bool IsTargetReached) {
  if (IsTargetReached) {
    // Counted while it runs: the win sequence shows the result only once every conversion
    // that was started has fired its bonuses.
    ++conversionsRunning_;
    struct Done {
      platform::Ref<LevelManager> lm;
      ~Done() {
        if (lm) lm->conversionsRunning_ -= 1;
      }
    } done{platform::Ref<LevelManager>(this)};
    Routine convert = PreCheckWinORlose();
    co_await convert;
  }
  if (levelData && Score < levelData->star1) lose = true;
  CheckWinORlose(win, lose);
}

Routine LevelManager::PreCheckWinORlose() {
  IsAfterTargetReached = true;
  FieldBoard* f = field();
  if (!f || !levelData) co_return;
  const bool moves = levelData->limitType == LIMIT::MOVES;
  const int n = std::clamp(levelData->limit, 0, 5);
  // Each move left flies a trail and earns its points even when a falling line takes its
  // item meanwhile (back to the pool, or out again as another item): the trail then flies
  // to where the item was last seen, and no bonus is made.
  struct Taken {
    platform::Ref<Item> item;
    Vector3 lastSeen;
  };
  std::vector<Taken> taken;
  for (Item* it : f->GetRandomItems(moves ? n : 5))
    if (it) taken.push_back({it, it->transform().position()});
  if (!moves && levelData->limit > 0) {
    Score += levelData->limit * 30;
    if (movesTransform) ShowPopupScore(levelData->limit * 30, movesTransform->transform().position(), -1);
  }

  std::vector<platform::Ref<platform::GameObject>> trails;
  const Vector3 start = movesTransform ? movesTransform->transform().position() : transform().position();
  platform::Ref<LevelManager> self(this);
  for (const Taken& t : taken) {
    const platform::Ref<Item> target = t.item;
    const Vector3 to = target ? target->transform().position() : t.lastSeen;
    platform::GameObject* trail =
        winTrail ? scene().Instantiate(*winTrail, start, 0) : scene().CreateObject("winTrail");
    if (!winTrail) {
      // A spark from the moves counter to the item it turns into a bonus.
      trail->transform().SetPosition(start);
      auto* spark = trail->AddComponent<platform::SpriteRenderer>();
      spark->sprite = "star_small";
      spark->size = {0.55f, 0.55f};
      spark->sortingLayerName = "UI";
      spark->sortingOrder = 10;
    }
    trails.emplace_back(trail);
    platform::Ref<platform::GameObject> trailRef(trail);
    platform::Tween::Move(trail->transform(), to, 0.4f)
        .SetTarget(*trail)
        .OnComplete([self, target, trailRef, moves] {
          if (self && moves && self->levelData) {
            Score += 100;
            self->levelData->limit -= 1;
            if (trailRef) self->ShowPopupScore(100, trailRef->transform().position(), -1);
          }
          if (Item* it = target.get(); it && it->gameObject().activeInHierarchy()) {
            it->NextType(platform::Random::Range(0, 2) == 0 ? ItemsTypes::VERTICAL_STRIPED
                                                            : ItemsTypes::HORIZONTAL_STRIPED);
            it->ChangeType(nullptr, true);
          }
          if (trailRef) platform::Destroy(trailRef.get());
        });
    co_await Seconds{0.3f};
  }
  {
    System::WaitForListNull wait(trails);
    co_await wait;
  }
  if (!levelData) co_return;
  levelData->limit = 0;

  // Fire every bonus left on the field, then let the turn loop settle.
  for (int guard = 0; guard < 1000; ++guard) {
    for (;;) {
      f = field();
      if (!f || GameStatus == GameState::Win) break;
      auto extras = f->GetAllExtaItems();
      if (extras.empty()) break;
      Item* it = extras.front();
      if (it->currentType == ItemsTypes::MULTICOLOR) {
        auto all = f->GetItems();
        Item* partner = all.empty() ? nullptr : all[size_t(platform::Random::Range(0, int(all.size())))];
        it->Check(it, partner);
      } else {
        // No combination is being resolved any more: an item still protected by the last
        // one would refuse and be picked again for ever.
        it->dontDestroyForThisCombine = false;
        it->DestroyItem(false, true);
      }
      DragBlocked(true);
      co_await Seconds{0.1f};
      FindMatches();
      if (++guard >= 1000) break;
    }
    {
      // The target is reached: a field that does not settle (an item stuck in its fall)
      // must not keep the win from the player.
      const double until = platform::Time::timeAsDouble() + 15.0;
      platform::While loopRuns{[self, until] {
        return self && self->findMatchesStarted && platform::Time::timeAsDouble() < until;
      }};
      co_await loopRuns;
      if (self && self->findMatchesStarted) {
        platform::Log::Warn("the field did not settle after the target was reached; the level ends");
        findMatchesStarted = false;
        dragBlocked = false;
      }
    }
    f = field();
    if (f && GameStatus != GameState::Win && !f->GetAllExtaItems().empty()) continue;
    FindMatches();
    while (dragBlocked) co_await platform::NextFixedStep{};
    co_return;
  }
  platform::Log::Warn("bonus items on the field would not fire; the level ends with them");
}

void LevelManager::CheckStars() {
  if (!levelData) return;
  if (Score >= levelData->star1 && stars <= 0) stars = 1;
  if (Score >= levelData->star2 && stars <= 1) stars = 2;
  if (Score >= levelData->star3 && stars <= 2) stars = 3;
}


void LevelManager::StoreResult(int level, int stars, int score) {
  // The stars (which open the next level on the map) and the score are stored together.
  platform::PlayerPrefs::Transaction t;
  const Prefs::IntKey starsKey = Prefs::LevelStars(level);
  if (starsKey.Get() < stars) starsKey.Set(stars);
  const Prefs::IntKey scoreKey = Prefs::LevelScore(level);
  if (score > scoreKey.Get()) scoreKey.Set(score);
  t.Commit();
}

Routine LevelManager::PreWinAnimationsCor() {
  if (!Economy.losingLifeEveryGame) {
    Economy.livesAdded += 1;
    if (Economy.AddLife) Economy.AddLife(1);
  }
  // The praise word, then the complete menu at once: it says "Level complete" and shows
  // the stars itself, so a banner saying the same for 3 s more only kept the player waiting.
  ShowBanner("CompleteWord", true);
  co_await Seconds{kCompleteWordSeconds};
  {
    // Bonuses still going off (a conversion the last turns started) finish first, so the
    // result stored and shown is the level's last. (A field that never settles does not
    // hold it up: each conversion gives up waiting for it.)
    platform::Ref<LevelManager> self(this);
    platform::While busy{[self] { return self && self->conversionsRunning_ > 0; }};
    co_await busy;
  }
  StoreResult(currentLevel, stars, Score);
  crossSceneWin = true;
  gameStatus(GameState::Win);
}

// ---- No move left ---------------------------------------------------------------------

void LevelManager::NoMatches() {
  FieldBoard* f = field();
  if (f && f->fieldData.noRegenLevel) {
    // A field that is never reshuffled stays without a move. The clock ends a timed level;
    // on a moves level nothing would, and the player would wait for good with moves in
    // hand: the level ends as if its moves had run out.
    if (GameStatus == GameState::Playing && levelData && levelData->limitType == LIMIT::MOVES &&
        !IsAfterTargetReached) {
      levelData->limit = 0;
      CheckWinLose();
    }
    return;
  }
  StartRoutine(NoMatchesCor(), "NoMatches");
}

Routine LevelManager::NoMatchesCor() {
  if (GameStatus != GameState::Playing) co_return;
  DragBlocked(true);
  PlaySound("noMatch");
  ShowBanner("NoMoreMatches", true);
  gameStatus(GameState::RegenLevel);
  co_await Seconds{1.f};
  ReGenLevel();
}

void LevelManager::ReGenLevel() {
  DragBlocked(true);
  StartRoutine(RegenMatches(false), "RegenMatches");
  OnLevelLoaded.Raise();
}

Routine LevelManager::RegenMatches(bool onlyFallingItems) {
  if (GameStatus == GameState::RegenLevel) co_await Seconds{0.5f};
  FieldBoard* f = field();
  if (!f) co_return;
  platform::Ref<FieldBoard> fieldRef(f);
  if (!onlyFallingItems) f->RegenItems(false);
  else onlyFalling = true;
  // Hidden items are inactive, and the field's item list passes over inactive items: keep
  // the ones hidden here to show them again.
  std::vector<platform::Ref<Item>> hidden;
  for (Item* it : f->GetItems()) {
    hidden.emplace_back(it);
    it->Hide(true);
  }
  co_await platform::NextFixedStep{};
  for (bool again = true; again && fieldRef;) {
    {
      System::WaitWhileFall wait;
      co_await wait;
    }
    if (!fieldRef) co_return;
    std::vector<Items::ItemList> all;
    std::vector<Items::ItemList> combines = GetCombines(*fieldRef, all);
    std::erase_if(combines, [](const Items::ItemList& c) { return c.empty(); });
    again = !combines.empty();
    co_await platform::NextFrame{};
    for (auto& c : combines)
      for (Item* it : c)
        if (it) it->GenColor();
  }
  SetPreBoosts();
  if (!onlyFallingItems) DragBlocked(false);
  onlyFalling = false;
  ShowBanner("NoMoreMatches", false);
  if (GameStatus == GameState::RegenLevel) gameStatus(GameState::Playing);
  co_await platform::NextFrame{};
  if (!fieldRef) co_return;
  for (auto& ref : hidden) {
    Item* it = ref.get();
    if (!it || it->square == nullptr) continue;
    it->Hide(false);
    const Vector3 scale = it->transform().localScale();
    it->transform().SetLocalScale({0, 0, 0});
    platform::Tween::Scale(it->transform(), scale, 0.3f).SetTarget(it->gameObject());
  }
}

void LevelManager::ClearMonsterActionState() {
  if (!levelData || levelData->target.name != "CollectMonster") return;
  if (FieldBoard* f = field()) f->ClearMonsterActionState();
}

void LevelManager::StripedShow(platform::GameObject* obj, bool horrizontal) {
  if (!obj || !stripesEffect) return;
  platform::GameObject* fx = scene().Instantiate(*stripesEffect, obj->transform().position(), horrizontal ? 0.f : 90.f);
  if (fx) platform::Destroy(fx, 1.f);
}

// ======================================================================================
// The turn loop
// ======================================================================================

void LevelManager::FindMatches() {
  if (findMatchesStarted) {
    checkMatchesAgain = true;
    return;
  }
  StartRoutine(FallingDown(), "FallingDown");
}

Routine LevelManager::FindMatchDelay() {
  co_await Seconds{0.2f};
  if (THIS) THIS->FindMatches();
}

System::Combiner::CombineManager& LevelManager::Matcher() {
  if (!combineManager) {
    static System::Combiner::CombineManager own;
    combineManager = &own;
  }
  return *combineManager;
}

Routine LevelManager::FallingDown() {
  findMatchesStarted = true;
  thrivingBlockDestroyed = false;
  combo = 0;
  // (The items' animators have no playback recording to stop: nothing to do for them.)
  destLoopIterations = 0;
  for (;;) {
    checkMatchesAgain = false;
    destLoopIterations += 1;
    if (FieldBoard* f = field()) {
      std::vector<Item*> marked;
      for (Item* it : f->GetItems(false, nullptr, true))
        if (it->destroyNext) marked.push_back(it);
      if (!marked.empty()) {
        System::WaitWhileDestroyPipeline wait(marked);
        co_await wait;
      }
    }
    {
      System::WaitWhileDestroying wait;
      co_await wait;
    }
    {
      platform::Ref<LevelManager> self(this);
      platform::While blocked{[self] { return self && self->StopFall(); }};
      co_await blocked;
    }
    {
      System::WaitWhileFall wait;
      co_await wait;
    }
    {
      System::WaitWhileCollect wait;
      co_await wait;
    }
    {
      System::WaitWhileFallSide wait;
      co_await wait;
    }
    FieldBoard* f = field();
    if (!f) break;
    std::vector<System::Combiner::Combine*> combines = Matcher().GetCombines(*f);
    const bool anyCombine =
        std::any_of(combines.begin(), combines.end(), [](auto* c) { return c && !c->items.empty(); });
    const bool unsettled = anyCombine || f->DestroyingItemsExist() || !f->GetEmptySquares().empty() || checkMatchesAgain;
    if (!unsettled) break;
    if (destLoopIterations >= 11) {
      // Stale matches nobody resolves (items that came to rest without landing).
      for (auto* c : combines) {
        if (!c || c->items.empty()) continue;
        Item* holder = c->items[size_t(platform::Random::Range(0, int(c->items.size())))];
        if (holder) holder->NextType(c->nextType);
      }
      for (auto* c : combines)
        if (c)
          for (Item* it : c->items)
            if (it) it->destroyNext = true;
    }
  }
  if (combo >= 3 && GameStatus == GameState::Playing) {
    std::vector<platform::GameObject*> words;
    for (auto& w : gratzWords)
      if (w) words.push_back(w.get());
    if (!words.empty()) words[size_t(platform::Random::Cosmetic().Range(0, int(words.size())))]->SetActive(true);
    combo = 0;
    OnCombo.Raise();
  }
  dragBlocked = false;
  findMatchesStarted = false;
  checkMatchesAgain = false;
  if (GameStatus != GameState::Playing) co_return;
  const bool reached = levelData && levelData->targetObject && levelData->targetObject->IsTotalTargetReached();
  if (!reached) co_await Seconds{4.f};
  // The possible-move search starts again; without one in the scene the field is judged
  // here (the hook may be empty: then there always is a move).
  if (AI* ai = AI::THIS.get()) ai->CheckPossibleCombines();
  else if (FieldBoard* f = field(); f && NoPossibleMove && NoPossibleMove(*f)) NoMatches();
  bool flights = WaitWhileCollectFlightsExist();
  if (flights && GameStatus == GameState::Playing && levelData && levelData->limit <= 0) {
    // With no move left no later turn end would come to decide: this one waits for the
    // flights to land (they take at most 1.25 s; 5 s bounds the wait).
    const float until = platform::Time::time() + 5.f;
    platform::Ref<LevelManager> self(this);
    co_await platform::Until{[self, until] {
      return !self || !WaitWhileCollectFlightsExist() || self->GameStatus != GameState::Playing ||
             platform::Time::time() > until;
    }};
    flights = WaitWhileCollectFlightsExist();
  }
  if (GameStatus == GameState::Playing && !flights) {
    OnTurnEnd.Raise();
    CheckWinLose();
  }
  if (GameStatus == GameState::Playing && !WaitWhileCollectFlightsExist() && levelData &&
      levelData->target.name == "CollectMonster" && levelData->targetObject &&
      !levelData->targetObject->IsTargetReachedSublevel())
    if (FieldBoard* f = field()) f->MonsterAction();
}

bool LevelManager::WaitWhileCollectFlightsExist() {
  for (auto& fl : System::AnimateItems::Flights())
    if (fl) return true;
  return false;
}

}  // namespace Quillet::Scripts::Core
