#pragma once
// interface stable
// The level controller, as far as the field, the cells and the items need it today:
// the class-wide handle THIS, the game state, the play copy of the level record, the
// fields of the level and the current one, and the grid helpers on the current field.
// The turn half (turn interface stable): the state machine (entry actions of the
// gameStatus setter), the twelve events, touches and drag start, DragBlocked with its
// 3-second release, the armed booster, level start and field generation, sub-levels,
// limits, the win-or-lose decision, stars, and the turn loop FallingDown.
#include <utility>  // before Events.h, which uses std::exchange

#include "items/ItemInterfaces.h"
#include "level/GameTypes.h"
#include "level/AnimationCurve.h"
#include "level/LevelData.h"
#include "platform/DebugSettings.h"
#include "platform/Events.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Template.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace Quillet::Scripts::Level { class FieldBoard; }
namespace Quillet::Scripts::Blocks { class Square; }
namespace Quillet::Scripts::Items { class GameBlocker; }
namespace Quillet::Scripts::System::Combiner { class CombineManager; }

namespace Quillet::Scripts::Core {

class SwapPicker;

// turn interface stable
// What the level asks of the economy (lives and boosters belong to the economy
// controller). Each hook may be empty; the level then only counts.
struct LevelEconomy {
  std::function<void(int)> SpendLife;
  std::function<void(int)> AddLife;
  std::function<void(BoostType)> SpendBoost;
  // The economy takes a life at every game (no life is given back on a win).
  bool losingLifeEveryGame = false;
  // Counted whatever the hooks do (tests and the replay read them).
  int livesSpent = 0;
  int livesAdded = 0;
  std::vector<BoostType> boostsSpent;
};

class LevelManager : public platform::Component {
 public:
  using FieldBoard = Level::FieldBoard;
  using Square = Blocks::Square;
  using Item = Items::Item;
  // The whole-field match search as the field's clean-up uses it: the combinations
  // (item lists) that stand ready now, and in allFoundCombines every line of three or
  // more found before merging.
  using CombinesFinder =
      std::function<std::vector<Items::ItemList>(FieldBoard& field, std::vector<Items::ItemList>& allFoundCombines)>;

  // The instance, set when the component is created.
  static platform::Ref<LevelManager> THIS;
  // Score of the level being played.
  static int Score;
  static platform::GameStateEvents OnMapState, OnEnterGame, OnLevelLoaded, OnWaitForTutorial, OnMenuPlay,
      OnSublevelChanged, OnMenuComplete, OnStartPlay, OnWin, OnLose, OnTurnEnd, OnCombo;

  // Cell pitch used by the field layout (walls are drawn this far out).
  float squareWidth = 1.2f;
  float squareHeight = 1.2f;
  platform::Ref<Item> lastDraggedItem;
  platform::Ref<Item> lastSwitchedItem;
  // Swaps that stood, counted when they stand (a swap that costs no move included): who
  // asks whether a swap was accepted compares this, not the dragged item, which may be
  // back in the pool (and out again as another item) by the time it asks.
  int acceptedSwaps = 0;
  // Score pop-up template (may be absent: no pop-ups).
  platform::TemplatePtr popupScore;
  int currentLevel = 1;
  int currentSubLevel = 1;
  bool thrivingBlockDestroyed = false;
  platform::DebugSettings DebugSettings;
  bool showPopupScores = true;
  std::vector<platform::Color> scoresColors;
  std::vector<platform::Color> scoresColorsOutline;
  bool dragBlocked = false;
  int moveID = 0;
  // A reshuffle of falling items only is running.
  bool onlyFalling = false;
  bool levelLoaded = false;
  // The match finder; set by whoever owns it (see CombineManager()).
  System::Combiner::CombineManager* combineManager = nullptr;
  bool findMatchesStarted = false;
  bool checkMatchesAgain = false;
  GameState GameStatus = GameState::Map;
  std::vector<FieldBoard*> fieldBoards;
  std::shared_ptr<Level::LevelData> levelData;
  // Passes of the current turn loop (0 outside a turn loop).
  int destLoopIterations = 0;
  std::vector<Items::GameBlocker*> _stopFall;
  int combo = 0;
  float waitAfterFall = 0.02f;
  // The level's target collects ingredients; changes item generation.
  bool collectIngredients = false;
  // The search the field's clean-up runs; a new controller takes DefaultCombinesFinder().
  CombinesFinder getCombines;

  LevelManager();
  ~LevelManager() override;
  void Awake() override;
  void OnDestroy() override;

  // The search every new controller starts with; the match finder installs itself here.
  static CombinesFinder& DefaultCombinesFinder();

  // ---- Turn (turn interface stable) ----
  // Lives and boosters; see LevelEconomy.
  static LevelEconomy Economy;
  // Whether the current field has no move left (then it is regenerated). Starts as the
  // swap search of matching/SwapMoves.h; empty: there always is a move.
  static std::function<bool(FieldBoard&)> NoPossibleMove;
  // Stored records given in code (tests, the replay): when it answers a record for a
  // level number, that record is played instead of the content's.
  static std::function<std::shared_ptr<Level::LevelData>(int)> LevelSource;
  // The play copy of a stored record, its target made and initialised (null when the
  // target kind cannot be made).
  static std::shared_ptr<Level::LevelData> PlayCopyOf(const std::shared_ptr<Level::LevelData>& stored, int level);
  int FailedCost = 12;
  int ExtraFailedMoves = 5;
  int ExtraFailedSecs = 30;
  int BoostColorfullBomb = 0, BoostPackage = 0, BoostStriped = 0, BoostMarmalade = 0;
  // The in-play boosters belong to the level, not to its buttons: the armed kind (None:
  // none armed) and, per kind, whether it is locked because another kind is armed. The
  // booster buttons of the screens only show this state.
  BoostType activatedBoost = BoostType::None;
  std::array<bool, size_t(BoostType::None) + 1> lockedBoosts{};
  int stars = 0;
  std::vector<platform::Ref<platform::GameObject>> gratzWords;
  bool tutorialTime = false;
  bool animStarted = false;
  bool IsAfterTargetReached = false;
  // Flying trail used when converting the remaining moves (may be absent: the trail is
  // a bare object that flies by tween).
  platform::TemplatePtr winTrail;
  platform::Ref<platform::GameObject> movesTransform;
  // Speed of falling items over the seconds since a fall began ("Scriptable/FallingCurve").
  Level::AnimationCurve fallingCurve;
  platform::Ref<Item> lastTouchedItem;
  // Camera view size of a field in play: the authored size, or more when the field and
  // its margins need it (CameraSizeFor).
  float cameraSize = 4.f;
  // Set by the level editor's test play only.
  bool testByPlay = false;

  // ---- Properties ----
  GameState gameStatus() const { return GameStatus; }
  // Stores the state and runs its entry actions at once. Before the controller's first
  // frame (a controller set up in code) the state is only stored, and Start then keeps it
  // (also one written to GameStatus directly) instead of entering Map. Every field reports WaitForPopup when its clean-up ends; only
  // a report during the level start (PrepareGame or WaitForPopup) is taken.
  void gameStatus(GameState value);
  bool DragBlocked() const { return dragBlocked; }
  // Stores the value; a block that no later move replaced is cleared after 3 s.
  void DragBlocked(bool value);
  // The armed booster kind, None when none is armed.
  BoostType ActivatedBoost() const { return activatedBoost; }
  // Arms b and locks every other kind; None disarms (in play the armed one is then spent
  // and every kind unlocks). ExtraMoves and ExtraTime act at once: +5 moves or +30 s.
  void ActivatedBoost(BoostType b);
  bool BoostLocked(BoostType t) const { return lockedBoosts[size_t(t)]; }
  int limit() const { return levelData ? levelData->limit : 0; }

  // ---- Level flow ----
  void LoadLevel();
  void LoadLevel(int level);
  void MenuPlayEvent();
  // Level start; false (logged, nothing changed) when the level cannot be played.
  bool PrepareGame();
  void GenerateLevel();
  void SetPreBoosts();
  void ChangeSubLevel();
  int GetLastSubLevel() const { return int(fieldBoards.size()); }
  void GameStart();
  void EnableMap(bool enable);
  platform::Routine AnimateField(platform::Vector3 destPos, float cameraParametersSize);
  // The view size that shows the whole field with room for the level's panels.
  float CameraSizeFor(const FieldBoard& f) const;
  // Fits the camera to the field again when the screen's size has changed (not on the map
  // or while the camera moves to a field).
  void RefitCameraToScreen();
  void CheckWinLose();
  void CheckWinORlose(bool win, bool lose);
  platform::Routine LimitMoreCheck(bool win, bool lose, bool IsTargetReached);
  platform::Routine PreCheckWinORlose();
  // The win sequence: the praise word stands this long before the complete menu.
  static constexpr float kCompleteWordSeconds = 1.f;
  platform::Routine PreWinAnimationsCor();
  void CheckStars();
  void NoMatches();
  void ReGenLevel();
  platform::Routine RegenMatches(bool onlyFallingItems);
  void ClearMonsterActionState();
  void StripedShow(platform::GameObject* obj, bool horrizontal);
  // The per-second ticker of a time level (started when the level starts playing).
  void StartTimeTicker();

  // ---- The turn loop ----
  // Starts FallingDown unless it runs (then one more pass is asked for).
  void FindMatches();
  platform::Routine FindMatchDelay();
  platform::Routine FallingDown();

  // Touch handling of one frame (called from Update; public for tests).
  void HandleTouches();
  // The developer keys (DebugSettings.enableHotkeys).
  void HandleDeveloperKeys();
  // A press at a world point: the item under it starts a drag (returns it, or null).
  Item* PressAt(platform::Vector2 worldPoint);
  // Whether a touch on `item` may play now (not dragging-blocked, in play, the tutorial's
  // item, a limit left and the target not yet reached).
  bool MayTouch(const Item& item) const;
  // An armed bomb booster fired on `item` (true: the touch is used up).
  bool FireArmedBoost(Item& item);
  // Tap-to-select and the keyboard's cursor on the field (SwapPicker.h).
  SwapPicker& picker();
  void Update() override;
  void Start() override;

  // ---- Fields and lookups ----
  static GameState GetGameStatus() { return THIS ? THIS->GameStatus : GameState::Map; }
  // fieldBoards[currentSubLevel - 1], or none.
  FieldBoard* field() const;
  int CurrentSubLevel() const { return currentSubLevel; }
  void CurrentSubLevel(int value);
  bool enableMarmalade() const { return levelData && levelData->enableMarmalade; }
  bool StopFall() const { return !_stopFall.empty(); }
  // Precondition: combineManager is set.
  System::Combiner::CombineManager& CombineManager() const { return *combineManager; }
  // Runs getCombines; no combinations when none is installed.
  std::vector<Items::ItemList> GetCombines(FieldBoard& f, std::vector<Items::ItemList>& allFoundCombines) const;

  // ---- Grid helpers on the current field ----
  Square* GetSquare(int col, int row, bool safe = false) const;
  std::vector<Square*> GetRowSquare(int row) const;
  std::vector<Square*> GetColumnSquare(int col) const;
  std::vector<Item*> GetRow(int row) const;
  std::vector<Item*> GetColumn(int col) const;
  // The 3 x 3 block around the square, clamped into the grid (edge cells repeat at the
  // field's edge), row by row, the centre included.
  std::vector<Square*> GetSquaresAroundSquare(Square* square) const;
  // Items of the eight neighbours (clamped lookups, items counted once), and with the
  // centre item added last.
  std::vector<Item*> GetItemsAround8(Square* square) const;
  std::vector<Item*> GetItemsAround9(Square* square) const;

  // Clones popupScore at pos under "CanvasScore" showing value, tinted by colour index
  // `color`, removed after 0.7 s; without a template the screens' floating scores show it
  // (nothing headless); nothing with pop-ups off.
  void ShowPopupScore(int value, platform::Vector3 pos, int color);
  // Keeps the level's best stars and best score, both or neither.
  static void StoreResult(int level, int stars, int score);
  // Replaces the question whether a time bomb in the scene has run out (tests); empty: the
  // bombs are asked.
  static std::function<bool()> BombExpired;
  // Turns every bomb gets when the player goes on after a bomb went off.
  static constexpr int kBombContinueTurns = 5;
  // The match finder the turn loop uses (combineManager, or one of its own).
  System::Combiner::CombineManager& Matcher();
  platform::TemplatePtr stripesEffect;

  // Level starts since the program began, and whether the last level was won.
  static int passLevelCounter;
  static bool crossSceneWin;

 private:
  // The camera the level moves: the main camera, else this object.
  platform::Transform& CameraTransform() const;
  platform::Routine DragBlockRelease(int id);
  platform::Routine TimeTicker();
  platform::Routine NoMatchesCor();
  platform::Routine PreFailedCor();
  platform::Routine BombFailedCor();
  void UpdateFieldClip();
  void ShowBanner(const char* name, bool show);
  void WireMenus();

 public:
  // The pre-failed menu's answers: go on (moves or seconds added, or after a bomb every
  // bomb wound back) and back to play; or give up (after a bomb the expired bombs burst
  // first), GameOver.
  void ContinueAfterFailed(bool bomb);
  void GiveUp(bool bomb);

 private:
  std::shared_ptr<Level::LevelData> LoadForPlay(int level);
  void BuildEmptyFields();
  static bool WaitWhileCollectFlightsExist();
  bool started_ = false;
  // The win sequence of this level start has begun (it runs once however often it is asked for).
  bool winSequenceStarted_ = false;
  // Conversions of the remaining limit running now (LimitMoreCheck).
  int conversionsRunning_ = 0;
  bool stateWrittenBeforeStart_ = false;
  // This level start has entered its tutorial.
  bool tutorialStarted_ = false;
  platform::RoutineHandle ticker_;
  std::unique_ptr<SwapPicker> picker_;
  platform::Vector2 pressedAt_{};
  platform::Vector2Int fittedScreen_{};
};

}  // namespace Quillet::Scripts::Core
