// The content folder's parsed files are kept and handed out again only while the file on
// disk reads the same.
#include "platform/Resources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class ResourcesCache : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("gd-resources-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Levels");
    platform::Resources::SetRoot(dir_);
  }
  void TearDown() override {
    platform::Resources::SetRoot(GD_CONTENT_DIR);
    fs::remove_all(dir_);
  }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel, std::ios::binary) << text; }
  fs::path dir_;
};

TEST_F(ResourcesCache, AFileRewrittenAtOnceWithTheSameSizeIsReadAgain) {
  // Same length and written within the file system's time stamp step: only the text tells.
  Write("Levels/L.json", R"({"limit": 17})");
  ASSERT_EQ(platform::Resources::LoadJson("Levels/L")->at("limit"), 17);
  Write("Levels/L.json", R"({"limit": 23})");
  EXPECT_EQ(platform::Resources::LoadJson("Levels/L")->at("limit"), 23);
  // A copy is handed out: changing it leaves the kept value alone.
  auto j = platform::Resources::LoadJson("Levels/L");
  (*j)["limit"] = 99;
  EXPECT_EQ(platform::Resources::LoadJson("Levels/L")->at("limit"), 23);
}

TEST_F(ResourcesCache, PreloadReadsNestedFilesAndLaterChangesStillShow) {
  fs::create_directories(dir_ / "Items" / "Deep");
  Write("Items/Deep/A.json", R"({"name": "first"})");
  platform::Resources::Preload();
  Write("Items/Deep/A.json", R"({"name": "second, longer"})");
  EXPECT_EQ(platform::Resources::LoadJson("Items/Deep/A")->at("name"), "second, longer");
  // A file spoilt after it was kept is reported, not served from the cache.
  Write("Items/Deep/A.json", R"({"name": )");
  platform::ContentErrors errs;
  EXPECT_FALSE(platform::Resources::LoadJson("Items/Deep/A", &errs));
  EXPECT_FALSE(errs.empty());
  fs::remove(dir_ / "Items/Deep/A.json");
  EXPECT_FALSE(platform::Resources::LoadJson("Items/Deep/A"));
}

TEST_F(ResourcesCache, ATextOverTheLimitIsRefusedWithoutReadingItWhole) {
  Write("Levels/Big.txt", std::string((4u << 20) + 10, 'x'));
  EXPECT_FALSE(platform::Resources::LoadText("Levels/Big"));
  Write("Levels/Big.txt", std::string(4u << 20, 'x'));
  EXPECT_EQ(platform::Resources::LoadText("Levels/Big")->size(), size_t(4u << 20));
}

}  // namespace
