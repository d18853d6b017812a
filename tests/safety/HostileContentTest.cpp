// Every shipped content file spoiled in the ways a hostile or careless edit would: the
// check reports the file and never throws, and building every template still works.
#include "level/ContentCheck.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Spoil {
  const char* what;
  std::regex find;     // the first match is replaced
  const char* put;
  bool mustReport;     // the check must name the file
};

// A copy of the shipped content, removed afterwards.
class ContentCopy {
 public:
  ContentCopy() {
    root_ = fs::temp_directory_path() / ("gd-hostile-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::copy(GD_CONTENT_DIR, root_, fs::copy_options::recursive);
    platform::Resources::SetRoot(root_);
  }
  ~ContentCopy() {
    platform::Resources::SetRoot(GD_CONTENT_DIR);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

TEST(HostileContent, EverySpoiledFileIsReportedAndNothingThrows) {
  const Spoil spoils[] = {
      {"a number beyond a double", std::regex(R"(":\s*-?[0-9][0-9.eE+-]*)"), "\": 1e400", true},
      {"a number given as text", std::regex(R"(":\s*-?[0-9][0-9.eE+-]*)"), "\": \"x\"", false},
      {"a text given as a number", std::regex(R"(":\s*"[^"\\]*")"), "\": 1000", false},
      {"nesting far too deep", std::regex(R"(":\s*\[)"), "\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[", true},
  };
  ContentCopy copy;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(copy.root()))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  ASSERT_GT(files.size(), 40u);
  size_t reported = 0, spoiled = 0;
  for (const fs::path& file : files) {
    const std::string original = ReadAll(file);
    const std::string rel = fs::relative(file, copy.root()).generic_string();
    for (const Spoil& s : spoils) {
      std::smatch m;
      if (!std::regex_search(original, m, s.find)) continue;
      const std::string text = original.substr(0, size_t(m.position(0))) + s.put + original.substr(size_t(m.position(0) + m.length(0)));
      std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
      platform::Resources::ClearCache();
      ++spoiled;

      platform::ContentErrors errs;
      EXPECT_NO_THROW(Quillet::Scripts::Level::CheckContent(errs)) << rel << ": " << s.what;
      bool named = false;
      for (const auto& e : errs.all()) {
        EXPECT_EQ(e.file.find("(check "), std::string::npos) << rel << ": " << s.what << ": a check threw: " << e.ToString();
        EXPECT_EQ(e.file.find("(levels"), std::string::npos) << rel << ": " << s.what << ": " << e.ToString();
        EXPECT_EQ(e.file.find("(templates"), std::string::npos) << rel << ": " << s.what << ": " << e.ToString();
        EXPECT_LT(e.ToString().size(), 400u) << rel << ": one short line";
        if (e.file == rel) named = true;
      }
      if (s.mustReport) EXPECT_TRUE(named) << rel << ": " << s.what << " is not reported";
      reported += named ? 1 : 0;

      // The game's own use of the file: every template builds (or is refused) without throwing.
      platform::Engine engine;
      const std::string path = rel.substr(0, rel.size() - 5);
      EXPECT_NO_THROW({
        if (auto t = platform::Resources::LoadTemplate(path)) engine.scene().Instantiate(*t);
      }) << rel << ": " << s.what;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
  }
  platform::Resources::ClearCache();
  // Most wrong types are caught too; a few land on fields any value suits (comments).
  EXPECT_GT(reported, spoiled * 3 / 4) << reported << " of " << spoiled << " spoiled files reported";
}

}  // namespace
