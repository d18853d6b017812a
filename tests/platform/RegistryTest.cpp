// Component classes found by the names templates give them.
#include "platform/Template.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;

namespace {

struct First : Component {
  int kind() const { return 1; }
};
struct Second : Component {
  int value = 7;
};

// A name registered again stands for the class given last, and loses its rebuild when the
// new class has none; names that differ only in length or by a letter stay apart.
TEST(ComponentRegistry, ANameRegisteredAgainStandsForTheLastClass) {
  ComponentRegistry::Register<First>("RegistryProbe");
  ComponentRegistry::Register<First>("RegistryProbeB");
  auto a = ComponentRegistry::Create("RegistryProbe");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(dynamic_cast<First*>(a.get()), nullptr);
  EXPECT_EQ(a->typeName(), "RegistryProbe");
  EXPECT_TRUE(ComponentRegistry::CanRebuild(a.get()));
  EXPECT_EQ(ComponentRegistry::Create("RegistryProb"), nullptr);
  EXPECT_EQ(ComponentRegistry::Create("RegistryProbC"), nullptr);

  ComponentRegistry::Register<Second>("RegistryProbe");
  auto b = ComponentRegistry::Create("RegistryProbe");
  ASSERT_NE(dynamic_cast<Second*>(b.get()), nullptr);
  // The old instance is of another class than the name now stands for.
  EXPECT_FALSE(ComponentRegistry::CanRebuild(a.get()));
  EXPECT_FALSE(ComponentRegistry::Rebuild(a.get()));
  static_cast<Second*>(b.get())->value = 3;
  ASSERT_TRUE(ComponentRegistry::Rebuild(b.get()));
  EXPECT_EQ(static_cast<Second*>(b.get())->value, 7);
  EXPECT_EQ(b->typeName(), "RegistryProbe");

  ComponentRegistry::Register("RegistryProbe", [] { return std::unique_ptr<Component>(std::make_unique<Second>()); });
  auto c = ComponentRegistry::Create("RegistryProbe");
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(ComponentRegistry::CanRebuild(c.get()));
  EXPECT_FALSE(ComponentRegistry::Rebuild(c.get()));

  const auto names = ComponentRegistry::Names();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::count(names.begin(), names.end(), "RegistryProbe"), 1);
  EXPECT_TRUE(ComponentRegistry::Has("RegistryProbeB"));
}

}  // namespace
