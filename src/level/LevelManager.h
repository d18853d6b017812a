#pragma once
// interface stable
// The level controller, as far as the field, the cells and the items need it today:
// the class-wide handle THIS, the game state, the play copy of the level record, the
// fields of the level and the current one, and the grid helpers on the current field.
// The state machine (entry actions of gameStatus), the turn loop, touches and boosters
// come with the turn; gameStatus is a plain property until then.
#include <utility>  // before Events.h, which uses std::exchange

#include "items/ItemInterfaces.h"
#include "level/GameTypes.h"
#include "level/LevelData.h"
#include "platform/DebugSettings.h"
#include "platform/Events.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Template.h"

#include <functional>
#include <memory>
#include <vector>

namespace Quillet::Scripts::Level { class FieldBoard; }
namespace Quillet::Scripts::Blocks { class Square; }
namespace Quillet::Scripts::Items { class GameBlocker; }
namespace Quillet::Scripts::System::Combiner { class CombineManager; }

namespace Quillet::Scripts::Core {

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

  // ---- Properties ----
  GameState gameStatus() const { return GameStatus; }
  void gameStatus(GameState value) { GameStatus = value; }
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
  // `color`, removed after 0.7 s; nothing without a template or with pop-ups off.
  void ShowPopupScore(int value, platform::Vector3 pos, int color);
};

}  // namespace Quillet::Scripts::Core
