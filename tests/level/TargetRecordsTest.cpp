// Target records: sub-target counts, the kind table, and the destroy notification.
#include "LevelTestSupport.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "level/SubTargetContainer.h"
#include "level/TargetComponent.h"
#include "level/TargetKinds.h"

#include <gtest/gtest.h>

namespace {

using namespace Quillet::Scripts;
using TargetScripts::TargetKinds;
using TargetScripts::TargetSystem::SubTargetContainer;
using TargetScripts::TargetSystem::TargetComponent;
using level_test::ProbeTarget;

// Checks the records behind a level's goal: how a sub-target keeps its two counts, how a kind is
// created by name, and how destroying a marked object reaches the targets. A target made by
// TargetKinds::Create is subscribed to destroy notifications while it lives, and a TargetComponent
// on an object raises one when the object goes. The probe writes what it hears into a static
// journal, so the notification fixture clears it first. The quitting flag is static as well and
// has to be switched back.
TEST(SubTargetContainer, CountsNeverGoBelowZeroAndPreCountFollowsChangeCount) {
  SubTargetContainer s(nullptr, 3, AssetRef::Sprite("item_red"));
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.preCount, 3);

  s.preCount = 1;  // a collection decided, still flying
  // 3 - 5 and 1 - 5 would both be negative; both counts stop at 0.
  s.changeCount(-5);
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(s.preCount, 0);

  s.changeCount(2);
  // Set apart from count, so a SetCount that wrote both would show up as 7.
  s.preCount = 1;
  s.SetCount(7);
  EXPECT_EQ(s.GetCount(), 7);
  EXPECT_EQ(s.preCount, 1) << "SetCount writes count only";
}

TEST(SubTargetContainer, CopyTakesCountIntoBothAndStartsAtColourZero) {
  auto tmpl = std::make_shared<platform::Template>("Items/Item", level_test::SpriteTemplate("Item", "Item", "item_red"));
  SubTargetContainer s(tmpl, 4, AssetRef::Sprite("item_blue"));
  // Both values differ from what the copy must have: preCount comes out as 4, taken from count and
  // not from the 2 here, and color as 0.
  s.preCount = 2;
  s.color = 3;
  auto copy = s.DeepCopy();
  EXPECT_EQ(copy->targetTemplate, tmpl);
  EXPECT_EQ(copy->count, 4);
  EXPECT_EQ(copy->preCount, 4);
  EXPECT_EQ(copy->color, 0);
  EXPECT_EQ(copy->extraObject.name(), "item_blue");
}

TEST(SubTargetContainer, IsTargetSquareLooksForASquareComponentOnTheTemplateOrAChild) {
  // The component sits on the child alone, so a search of the root by itself would miss it.
  auto onChild = std::make_shared<platform::Template>("Blocks/A", nlohmann::json::parse(R"(
    {"name": "A", "children": [{"name": "x", "components": [{"type": "Square"}]}]})"));
  auto none = std::make_shared<platform::Template>("Items/B", level_test::SpriteTemplate("B", "Item", "b"));
  EXPECT_TRUE(SubTargetContainer(onChild, 1, {}).IsTargetSquare());
  EXPECT_FALSE(SubTargetContainer(none, 1, {}).IsTargetSquare());
  // A sub-target may have no template; the answer is then false.
  EXPECT_FALSE(SubTargetContainer(nullptr, 1, {}).IsTargetSquare());
}

TEST(TargetKinds, CreatesByNameAndLogsTheFullClassName) {
  TargetKinds::Register<ProbeTarget>("ProbeTarget");
  platform::LogCapture log;
  auto t = TargetKinds::Create("ProbeTarget");
  ASSERT_NE(t, nullptr);
  EXPECT_NE(dynamic_cast<ProbeTarget*>(t.get()), nullptr);
  EXPECT_EQ(t->ClassName(), "Quillet.Scripts.TargetScripts.ProbeTarget");
  EXPECT_TRUE(log.Contains("create target Quillet.Scripts.TargetScripts.ProbeTarget"));

  // An unknown name gives null and a log line, not an exception, so callers have to test the
  // result.
  EXPECT_EQ(TargetKinds::Create("Nope"), nullptr);
  EXPECT_TRUE(log.Contains("Check the target name or create class Nope"));
}

class TargetDestroyNotification : public ::testing::Test {
 protected:
  void SetUp() override {
    TargetKinds::Register<ProbeTarget>("ProbeTarget");
    ProbeTarget::journal().Clear();
  }
  // Left on, the static flag would silence the notifications that later tests wait for.
  void TearDown() override { TargetComponent::SetQuitting(false); }

  // The scene owns the object; the pointer is valid until it is destroyed. The added component is
  // what makes the destruction count.
  platform::GameObject* Targeted(const std::string& name) {
    auto* go = engine.scene().CreateObject(name);
    go->AddComponent<TargetComponent>();
    return go;
  }
  platform::Engine engine;
};

TEST_F(TargetDestroyNotification, ADestroyedTargetedObjectReachesEveryLiveTarget) {
  // The variable looks unused but must stay: the target hears events only as long as it exists.
  auto target = TargetKinds::Create("ProbeTarget");
  auto* plain = engine.scene().CreateObject("plain");
  engine.scene().Destroy(plain);
  engine.scene().Destroy(Targeted("sugar"));
  EXPECT_EQ(ProbeTarget::journal().destroyed, std::vector<std::string>{"sugar"});
}

TEST_F(TargetDestroyNotification, ACopiedOrDiscardedTargetHearsNothing) {
  auto original = TargetKinds::Create("ProbeTarget");
  original->amount = 6;
  auto copy = original->DeepCopy();
  EXPECT_FALSE(copy->IsSubscribed());
  EXPECT_EQ(copy->amount, 6);
  EXPECT_EQ(copy->kindName(), "ProbeTarget");

  auto* go = Targeted("first");
  engine.scene().Destroy(go);
  EXPECT_EQ(ProbeTarget::journal().destroyed.size(), 1u) << "only the original is subscribed";

  // Dropping the last reference ends the subscription. The copy is still alive but was never
  // subscribed, so the second destruction adds nothing to the journal.
  original.reset();  // a later level replaced it
  engine.scene().Destroy(Targeted("second"));
  EXPECT_EQ(ProbeTarget::journal().destroyed.size(), 1u);
}

TEST_F(TargetDestroyNotification, QuittingRaisesNoNotifications) {
  auto target = TargetKinds::Create("ProbeTarget");
  auto* before = Targeted("made before quitting");
  // The flag has to reach components that already exist as well as those added afterwards.
  TargetComponent::SetQuitting(true);
  auto* during = Targeted("made while quitting");
  EXPECT_TRUE(before->GetComponent<TargetComponent>()->quit);
  EXPECT_TRUE(during->GetComponent<TargetComponent>()->quit);
  // The target is still subscribed here, so the empty journal is due to the flag.
  engine.scene().DestroyAll();
  EXPECT_TRUE(ProbeTarget::journal().destroyed.empty());
}

TEST_F(TargetDestroyNotification, TheCopySharesTheSubTargetObjects) {
  auto original = TargetKinds::Create("ProbeTarget");
  original->subTargetContainers.push_back(std::make_shared<SubTargetContainer>(nullptr, 2, AssetRef()));
  auto copy = original->DeepCopy();
  // 2 - 1 = 1 is read back through the original, because the copy duplicates the list of pointers
  // and not the objects.
  copy->subTargetContainers[0]->changeCount(-1);
  EXPECT_EQ(original->subTargetContainers[0]->count, 1);
}

}  // namespace
