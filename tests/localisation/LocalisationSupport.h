/*
 * Gives a test an empty content folder of its own and hides the machine's locale variables from
 * it. SetUp points Resources at the folder but loads no language, so a test writes its files first
 * and then calls LoadLanguage. TearDown clears the shared state, puts the saved variables back and
 * returns Resources to GD_CONTENT_DIR for the tests that follow in the same process.
 */
#pragma once
// A throw-away content folder with language files written inline, and a clean slate for
// the class-wide state of the localisation (table, player's choice, editor switch, the
// locale variables of the environment).
#include "localisation/CrosssceneData.h"
#include "localisation/LocalizationManager.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace loc_test {

namespace fs = std::filesystem;
using namespace Quillet::Scripts::Localization;

class LocalisationTest : public ::testing::Test {
 protected:
  static constexpr const char* kLocaleVars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

  void SetUp() override {
    // The process id keeps parallel runs apart, the counter the tests within one run.
    static std::atomic<int> n{0};
    root_ = fs::temp_directory_path() / ("gd-loc-test-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::remove_all(root_);
    fs::create_directories(root_);
    platform::Resources::SetRoot(root_);
    for (const char* v : kLocaleVars) {
      // An unset variable gets no entry, so TearDown can tell it from one set to an empty string.
      if (const char* s = std::getenv(v)) savedEnv_[v] = s;
      ::unsetenv(v);
    }
    Reset();
  }
  void TearDown() override {
    Reset();
    for (const char* v : kLocaleVars) {
      auto it = savedEnv_.find(v);
      if (it != savedEnv_.end()) ::setenv(v, it->second.c_str(), 1);
      else ::unsetenv(v);
    }
    platform::Resources::SetRoot(GD_CONTENT_DIR);
    std::error_code ec;
    // With an error code, a failed delete does not throw out of TearDown.
    fs::remove_all(root_, ec);
  }
  static void Reset() {
    CrosssceneData::selectedLanguage.reset();
    LocalizationManager::SetRunningInEditor(std::nullopt);
    LocalizationManager::_dic.clear();
  }

  // Writes content/Localization/<language>.txt byte for byte.
  void WriteLanguage(const std::string& language, const std::string& text) const {
    fs::path f = root_ / "Localization" / (language + ".txt");
    fs::create_directories(f.parent_path());
    std::ofstream(f, std::ios::binary) << text;
  }
  void RemoveLanguage(const std::string& language) const { fs::remove(root_ / "Localization" / (language + ".txt")); }

  fs::path root_;
  std::map<std::string, std::string> savedEnv_;
};

}  // namespace loc_test
