/*
 * Gives the game's classes and checks the names that content uses for them, and clears the state
 * that outlives a world. The World constructor calls the registration before it makes an engine or
 * builds a scene, so the names are known by the time objects are created. The World destructor
 * calls the reset after the engine has ended. The two are not mirror images: registrations are
 * made once and stay for the whole process, while the reset runs at each world's end and undoes
 * none of them. A check of the levels' target icons is defined here too and registered with the
 * other content checks.
 */
#include "menus/SettingsScreen.h"
#include "online/CloudPrefsManager.h"
#include "platform/OnlineServices.h"
#include "game/World.h"

#include "art/Art.h"
#include "board/AutoBlock.h"
#include "board/FieldBoard.h"
#include "board/LayeredBlock.h"
#include "board/Square.h"
#include "board/SubSquare.h"
#include "board/ThrivingBlock.h"
#include "economy/BonusWheel.h"
#include "economy/DailyReward.h"
#include "economy/InitScript.h"
#include "economy/LIFESAddCounter.h"
#include "economy/ServerTime.h"
#include "economy/Store.h"
#include "items/BoostExplosion.h"
#include "items/GameBlocker.h"
#include "items/HashCodes.h"
#include "items/IColorableComponent.h"
#include "items/Item.h"
#include "items/ItemDestroyAnimation.h"
#include "items/ItemIngredient.h"
#include "items/ItemMarmalade.h"
#include "items/ItemMonster.h"
#include "items/ItemMulticolor.h"
#include "items/ItemPackage.h"
#include "items/ItemSimple.h"
#include "items/ItemSpiral.h"
#include "items/ItemStriped.h"
#include "items/MarmaladeFly.h"
#include "items/ObjectPooler.h"
#include "items/PlusFiveBonus.h"
#include "items/PoolSettings.h"
#include "items/itemTimeBomb.h"
#include "level/AnimationCurve.h"
#include "level/ContentCheck.h"
#include "level/LevelData.h"
#include "level/LoadingManager.h"
#include "level/ScriptableLevelManager.h"
#include "level/TargetComponent.h"
#include "level/TargetEditorScriptable.h"
#include "level/TargetKinds.h"
#include "localisation/LanguageFile.h"
#include "localisation/LanguageSelectionGame.h"
#include "localisation/LocalizationManager.h"
#include "localisation/LocalizeText.h"
#include "localisation/Texts.h"
#include "map/LevelsMap.h"
#include "map/MapLayout.h"
#include "online/InitGoogleService.h"
#include "matching/AI.h"
#include "matching/BonusItemPrediction.h"
#include "matching/CombineManager.h"
#include "matching/ItemCombineBehaviour.h"
#include "menus/BoostIcon.h"
#include "menus/MenuReference.h"
#include "menus/Screens.h"
#include "menus/Ui.h"
#include "targets/AnimateItems.h"
#include "targets/CollectItems.h"
#include "targets/CollectMonster.h"
#include "targets/GoldSquare.h"
#include "targets/Ingredients.h"
#include "targets/JellyBlock.h"
#include "targets/SolidBlock.h"
#include "targets/SpiralBlock.h"
#include "targets/Stars.h"
#include "targets/SugarSquare.h"
#include "targets/TargetGUI.h"
#include "targets/ThrivingBlock.h"
#include "targets/WireBlock.h"
#include "turn/TutorialManager.h"
#include "turn/DestroyingPipeline.h"
#include "turn/LevelManager.h"
#include "platform/Atlas.h"
#include "platform/Resources.h"
#include "platform/Template.h"

namespace glimmerdale::game {

namespace {

// Every icon a level's targets name by its picture is one of the game's pictures: the
// target bar would show nothing in its place, and collect flights would aim at nothing.
void CheckTargetPictures(platform::ContentErrors& errs) {
  platform::AtlasBuilder pictures;  // names only: nothing is painted
  // The set of names is filled once, ahead of the loop, and serves the lookups of every level
  // below.
  art::AddSprites(pictures);
  namespace L = Quillet::Scripts::Level;
  // Level numbers start at 1 and the last number is included, so a last number of 3 checks levels
  // 1, 2 and 3, and a last number of 0 checks nothing.
  for (int n = 1; n <= L::LoadingManager::GetLastLevelNum(); ++n) {
    platform::ContentErrors ignored;  // the level check reports the record's own problems
    const auto level = Quillet::Scripts::System::ScriptableLevelManager::LoadLevel(n, &ignored);
    // A number whose record does not load is passed over without an entry here, and the record is
    // dereferenced further down, so this test has to come first.
    if (!level) continue;
    const std::string own = "Levels/Level_" + std::to_string(n);
    // Names the place an editor has to open. For level 12 that is "Levels/Level_12.json" when the
    // level has a file of its own, else "level 12 of Levels/LevelScriptable.json". The existence
    // test takes the path without its extension; ".json" is added just for the message.
    const std::string file =
        platform::Resources::Exists(own) ? own + ".json" : "level " + std::to_string(n) + " of Levels/LevelScriptable.json";
    // The order of the tests matters: an empty entry is skipped before it is dereferenced, and the
    // sprite name is asked for only when the icon is a sprite. Icons of another sort are not
    // checked. One missing picture used by three levels gives three entries, each under its own
    // level.
    for (const auto& sub : level->subTargetsContainers)
      if (sub && sub->extraObject.IsSprite() && !pictures.Has(sub->extraObject.spriteName()))
        errs.Add(file, "subTargetsContainers",
                 "the target icon '" + sub->extraObject.spriteName() + "' is not one of the game's pictures");
  }
}

}  // namespace

void RegisterGameKinds() {
  // Nothing clears this flag, and ResetClassWideValues leaves it alone, so a second world in the
  // process works with the registrations made for the first.
  static bool done = false;
  if (done) return;
  // Set before the work rather than after it, so a call that came back here during registration
  // would return at once instead of registering twice.
  done = true;
  platform::RegisterEngineComponents();
  using platform::ComponentRegistry;
  // The string, not the C++ type, is what a template refers to: a class can be renamed or moved to
  // another namespace as long as its string stays. The strings carry no namespace, so classes from
  // different folders share one set of names and need distinct ones. A component that is added in
  // code by its type, such as the MusicPlayer of World, works without an entry here.
  ComponentRegistry::Register<Quillet::Scripts::Blocks::Square>("Square");
  ComponentRegistry::Register<Quillet::Scripts::Blocks::AutoBlock>("AutoBlock");
  ComponentRegistry::Register<Quillet::Scripts::Blocks::SubSquare>("SubSquare");
  ComponentRegistry::Register<Quillet::Scripts::Blocks::LayeredBlock>("LayeredBlock");
  ComponentRegistry::Register<Quillet::Scripts::Blocks::ThrivingBlock>("ThrivingBlock");
  ComponentRegistry::Register<Quillet::Scripts::Level::FieldBoard>("FieldBoard");
  ComponentRegistry::Register<Quillet::Scripts::AI>("AI");
  ComponentRegistry::Register<Quillet::Scripts::System::Combiner::ItemCombineBehaviour>("ItemCombineBehaviour");
  ComponentRegistry::Register<Quillet::Scripts::TargetScripts::TargetSystem::TargetMono>("TargetMono");
  ComponentRegistry::Register<Quillet::Scripts::TargetScripts::TargetSystem::TargetComponent>("TargetComponent");
  ComponentRegistry::Register<Quillet::Scripts::Menus::BoostIcon>("BoostIcon");
  ComponentRegistry::Register<Quillet::Scripts::Menus::MenuReference>("MenuReference");
  ComponentRegistry::Register<Quillet::Scripts::Menus::MenuButton>("MenuButton");
  ComponentRegistry::Register<Quillet::Scripts::Menus::PreFailed>("PreFailed");
  ComponentRegistry::Register<Quillet::Scripts::Menus::ScreenSet>("ScreenSet");
  ComponentRegistry::Register<Quillet::Scripts::Menus::CloudLogin>("CloudLogin");
  ComponentRegistry::Register<Quillet::Scripts::Menus::IsShowCloudButton>("IsShowCloudButton");
  ComponentRegistry::Register<Quillet::Scripts::Menus::AnimationEventManager>("AnimationEventManager");
  ComponentRegistry::Register<Quillet::Scripts::Menus::LoadingControl>("LoadingControl");
  ComponentRegistry::Register<Quillet::Scripts::Menus::Exit>("Exit");
  ComponentRegistry::Register<Quillet::Scripts::Online::InitGoogleService>("InitGoogleService");
  ComponentRegistry::Register<Quillet::Scripts::Menus::Ui::UiCanvas>("UiCanvas");
  ComponentRegistry::Register<Quillet::Scripts::Menus::Ui::HitArea>("HitArea");
  ComponentRegistry::Register<Quillet::Scripts::Menus::Ui::PointerBlocker>("PointerBlocker");
  ComponentRegistry::Register<Quillet::Scripts::Menus::Ui::Button>("Button");
  ComponentRegistry::Register<Quillet::Scripts::Menus::Ui::Toggle>("Toggle");
  ComponentRegistry::Register<Quillet::Scripts::Core::LevelManager>("LevelManager");
  ComponentRegistry::Register<Quillet::Scripts::Core::TutorialManager>("TutorialManager");
  ComponentRegistry::Register<Quillet::Scripts::Items::DestroyingPipeline>("DestroyingPipeline");
  ComponentRegistry::Register<Quillet::Scripts::TargetScripts::TargetSystem::TargetGUI>("TargetGUI");
  ComponentRegistry::Register<Quillet::Scripts::TargetScripts::TargetSystem::TargetUIText>("TargetUIText");
  ComponentRegistry::Register<Quillet::Scripts::System::AnimateItems>("AnimateItems");
  ComponentRegistry::Register<Quillet::Scripts::GUI::LIFESAddCounter>("LIFESAddCounter");
  ComponentRegistry::Register<Quillet::Scripts::GUI::LifeTimerDouble>("LifeTimerDouble");
  ComponentRegistry::Register<Quillet::Scripts::Core::InitScript>("InitScript");
  ComponentRegistry::Register<Quillet::Scripts::System::ServerTime>("ServerTime");
  ComponentRegistry::Register<Quillet::Scripts::GUI::BonusSpin::RewardWheel>("RewardWheel");
  ComponentRegistry::Register<Quillet::Scripts::GUI::BonusSpin::BonusSpins>("BonusSpins");
  ComponentRegistry::Register<Quillet::Scripts::GUI::BonusSpin::BonusSpinButton>("BonusSpinButton");
  ComponentRegistry::Register<Quillet::Scripts::GUI::BonusSpin::Tongue>("Tongue");
  ComponentRegistry::Register<Quillet::Scripts::GUI::DayReward>("DayReward");
  ComponentRegistry::Register<Quillet::Scripts::GUI::DailyReward>("DailyReward");
  ComponentRegistry::Register<Quillet::Scripts::Shop::VideoPlaceholder>("VideoPlaceholder");
  ComponentRegistry::Register<Quillet::Scripts::Items::ItemStriped>("ItemStriped");
  ComponentRegistry::Register<Quillet::Scripts::Items::ItemIngredient>("ItemIngredient");
  ComponentRegistry::Register<Quillet::Scripts::Items::IColorableComponent>("IColorableComponent");
  ComponentRegistry::Register<Quillet::Scripts::Items::ItemDestroyAnimation>("ItemDestroyAnimation");
  ComponentRegistry::Register<Quillet::Scripts::Items::ItemSimple>("ItemSimple");
  ComponentRegistry::Register<Quillet::Scripts::Items::GameBlocker>("GameBlocker");
  ComponentRegistry::Register<Quillet::Scripts::Items::ItemSpiral>("ItemSpiral");
  ComponentRegistry::Register<Quillet::Scripts::Items::MarmaladeFly>("MarmaladeFly");
  ComponentRegistry::Register<Quillet::Scripts::Items::ItemPackage>("ItemPackage");
  ComponentRegistry::Register<Quillet::Scripts::Items::itemTimeBomb>("itemTimeBomb");
  ComponentRegistry::Register<Quillet::Scripts::Items::BombFailedAnimation>("BombFailedAnimation");
  ComponentRegistry::Register<Quillet::Scripts::Items::ItemMarmalade>("ItemMarmalade");
  ComponentRegistry::Register<Quillet::Scripts::Items::ItemMonster>("ItemMonster");
  ComponentRegistry::Register<Quillet::Scripts::Items::PlusFiveBonus>("PlusFiveBonus");
  ComponentRegistry::Register<Quillet::Scripts::Items::BoostExplosion>("BoostExplosion");
  ComponentRegistry::Register<Quillet::Scripts::Items::Item>("Item");
  ComponentRegistry::Register<Quillet::Scripts::Items::PoolBehaviour>("PoolBehaviour");
  ComponentRegistry::Register<Quillet::Scripts::Items::ObjectPooler>("ObjectPooler");
  ComponentRegistry::Register<Quillet::Scripts::Items::ItemMulticolor>("ItemMulticolor");
  ComponentRegistry::Register<Quillet::Scripts::Items::Lightning>("Lightning");
  ComponentRegistry::Register<Quillet::Scripts::Localization::LocalizationManager>("LocalizationManager");
  ComponentRegistry::Register<Quillet::Scripts::Localization::LanguageSelectionGame>("LanguageSelectionGame");
  ComponentRegistry::Register<Quillet::Scripts::Localization::LocalizeText>("LocalizeText");
  ComponentRegistry::Register<Quillet::Scripts::Localization::FollowText>("FollowText");

  // Target kinds, by the class names the catalogue uses.
  using Quillet::Scripts::TargetScripts::TargetKinds;
  TargetKinds::Register<Quillet::Scripts::TargetScripts::CollectMonster>("CollectMonster");
  TargetKinds::Register<Quillet::Scripts::TargetScripts::SpiralBlock>("SpiralBlock");
  TargetKinds::Register<Quillet::Scripts::TargetScripts::CollectItems>("CollectItems");
  TargetKinds::Register<Quillet::Scripts::TargetScripts::WireBlock>("WireBlock");
  TargetKinds::Register<Quillet::Scripts::TargetScripts::SolidBlock>("SolidBlock");
  TargetKinds::Register<Quillet::Scripts::TargetScripts::Stars>("Stars");
  TargetKinds::Register<Quillet::Scripts::TargetScripts::SugarSquare>("SugarSquare");
  // Shares its name with the board component registered above but is another class,
  // TargetScripts::ThrivingBlock instead of Blocks::ThrivingBlock. The two names go to separate
  // registries, so neither takes the other's place.
  TargetKinds::Register<Quillet::Scripts::TargetScripts::ThrivingBlock>("ThrivingBlock");
  TargetKinds::Register<Quillet::Scripts::TargetScripts::GoldSquare>("GoldSquare");
  TargetKinds::Register<Quillet::Scripts::TargetScripts::Ingredients>("Ingredients");
  TargetKinds::Register<Quillet::Scripts::TargetScripts::JellyBlock>("JellyBlock");

  // The content checks of `levels check`, and the folders that hold data, not templates.
  namespace L = Quillet::Scripts::Level;
  L::RegisterContentCheck("DebugSettings", &L::CheckDebugSettings);
  L::RegisterContentCheck("FallingCurve", &L::CheckFallingCurve);
  L::RegisterContentCheck("PoolSettings", &Quillet::Scripts::Items::CheckPoolSettings);
  L::RegisterContentCheck("EconomySettings", &Quillet::Scripts::Core::CheckSettingsFile);
  L::RegisterContentCheck("ServiceSettings", &Quillet::Scripts::System::CheckServiceSettings);
  L::RegisterContentCheck("LanguageFiles", &Quillet::Scripts::Localization::CheckLanguageFiles);
  L::RegisterContentCheck("MapLayout", &Quillet::Scripts::Map::CheckMapLayout);
  // Hands over the function's address; the loop over the levels belongs to the check and is not
  // run by this line.
  L::RegisterContentCheck("TargetPictures", &CheckTargetPictures);
  L::RegisterDataFolder("Map");

  // The pictures of the atlas, and the match search every level controller starts with.
  art::RegisterAtlasContents();
  // Installed under the guard above, so it happens once per process. Clearing the search in
  // ResetClassWideValues would leave the next world without one, because this line would not run
  // again.
  Quillet::Scripts::System::Combiner::InstallCombinesFinder();
}

// Must run after the engine has ended: the economy controller stores its values when it is
// disabled, and clearing them earlier would have it store the cleared ones. World::ReloadScene
// does not call this, so a scene reload within one world is no fresh start. A new static value
// that play changes needs a line here, or it leaks into the next world.
void ResetClassWideValues() {
  using Quillet::Scripts::Core::InitScript;
  using Quillet::Scripts::Core::LevelManager;
  LevelManager::Score = 0;
  // Replaces the whole set of hooks at once. A following world built without the economy
  // controller has nothing to refill them and would otherwise still hold those of the ended one.
  LevelManager::Economy = {};
  // World::Build assigns this only when its options give a source, so one left standing would go
  // on answering for the levels of a later world that gave none.
  LevelManager::LevelSource = nullptr;
  LevelManager::BombExpired = nullptr;
  LevelManager::passLevelCounter = 0;
  LevelManager::crossSceneWin = false;
  Quillet::Scripts::Blocks::ThrivingBlock::ResetClaim();
  // Numbering starts over: the next object hash is 1048577 (one above 1 << 20) and the next
  // instance id is 1. Items still alive at this point would share numbers with new ones, another
  // reason for the engine to go first.
  Quillet::Scripts::Items::detail::ResetCounters();
  Quillet::Scripts::System::Combiner::BonusItemPrediction::tipItem = nullptr;
  Quillet::Scripts::System::Combiner::BonusItemPrediction::vDirection = {};
  Quillet::Scripts::Level::LevelData::THIS.reset();
  // Build sets this question only for a world with a map, so it has to be empty again for one
  // without.
  Quillet::Scripts::Map::LevelsMap::PointerOverUi = nullptr;
  // From here on the economy's values in memory are cleared, not the player's saved ones: a store
  // that the world opened is already closed when its teardown gets here.
  InitScript::openLevel = 0;
  InitScript::RestLifeTimer = 0;
  InitScript::DateOfExit.clear();
  InitScript::Gems = 0;
  InitScript::waitedPurchaseGems = 0;
  InitScript::lifes = 0;
  InitScript::levelsCount = 0;
  InitScript::openNextLevel = false;
  // Callbacks given from outside are dropped with the world, here and in the lines below; a runner
  // that wants them in its next world has to set them again.
  InitScript::ReportPurchase = nullptr;
  InitScript::ReportLevelEnd = nullptr;
  InitScript::OpenURL = nullptr;
  Quillet::Scripts::Online::CloudPrefsManager::LoadScene = nullptr;
  Quillet::Scripts::Menus::Exit::QuitApplication = nullptr;
  // Build options without a data folder leave the clients in use as they are, so without this line
  // such a world would go on using those of the one before. It also drops clients that a caller
  // had set itself before making the world.
  platform::OnlineClients::Set({});
  Quillet::Scripts::Shop::SetStore(nullptr);
  Quillet::Scripts::Shop::SetRewardedVideo(nullptr);
}

}  // namespace glimmerdale::game
