// The one reader of outside JSON: limits checked before parsing, nothing thrown, every
// failure one line with the field and the reason.
#include "platform/JsonRead.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Json::Fields;
using platform::Json::Limits;
using platform::Json::Parse;

// The result is valid JSON whose nesting equals depth: Nested(4) gives "[[[[]]]]", which sits
// exactly on the four-level limit used below.
std::string Nested(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

struct ParseCase {
  const char* what;
  std::string text;
  bool ok;
  const char* reason;  // a part of the error
};

TEST(JsonRead, ParseRefusesWhatNoReaderShouldTake) {
  // The limits are, in order, bytes of text, levels of nesting and characters in one string. A
  // case that aims at one of them has to stay within the others, or a different reason may be
  // reported first.
  const Limits small{64, 4, 8};
  const ParseCase cases[] = {
      {"plain object", R"({"a": [1, 2]})", true, ""},
      {"number beyond a double", R"({"a": 1e400})", false, "a number out of range"},
      {"syntax error", R"({"a": )", false, "malformed JSON at byte"},
      {"empty text", "", false, "malformed JSON"},
      {"depth at the limit", Nested(4), true, ""},
      {"one deeper than the limit", Nested(5), false, "nested deeper than 4 levels"},
      {"brackets inside a string do not nest", R"(["[[[[[[[["])", true, ""},
      {"string at the limit", R"(["12345678"])", true, ""},
      {"string one above the limit", R"(["123456789"])", false, "a string at byte 1 is longer than 8 characters"},
      {"escaped quote stays inside the string", R"(["\"[[[[[["])", true, ""},
      {"text at the size limit", "[" + std::string(62, ' ') + "]", true, ""},
      {"text one above the size limit", "[" + std::string(63, ' ') + "]", false, "larger than 64 bytes"},
      {"unterminated long string", "\"" + std::string(20, 'x'), false, "longer than 8"},
  };
  // A refused text must name the expected reason as well as fail, so a case cannot pass because
  // some other check caught it. The unterminated string shows this: it is malformed too, yet its
  // length is what gets reported.
  for (const auto& c : cases) {
    std::string error;
    auto j = Parse(c.text, error, small);
    EXPECT_EQ(j.has_value(), c.ok) << c.what << ": " << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line";
    }
  }
}

TEST(JsonRead, AMillionBracketsAreRefusedWithoutParsing) {
  std::string error;
  // The size limit is 2u << 20, or 2097152 bytes, so a million characters pass it and the depth
  // limit of 48 is what stops them. No bracket is closed, so a complaint about syntax here would
  // mean that the depth check came too late.
  EXPECT_FALSE(Parse(std::string(1000000, '['), error, Limits{2u << 20, 48, 1024}));
  EXPECT_NE(error.find("nested deeper than 48"), std::string::npos) << error;
}

struct FieldCase {
  const char* json;
  const char* reason;  // empty: read
};

TEST(JsonRead, TypedGettersCheckTypeAndRange) {
  // "n" read as an integer in 0..100.
  const FieldCase ints[] = {
      {R"({"n": 100})", ""},
      {R"({"n": 0})", ""},
      {R"({"n": 3.0})", ""},
      {R"({"n": 101})", "expected an integer in 0..100, got 101"},
      {R"({"n": -1})", "expected an integer in 0..100, got -1"},
      {R"({"n": 2.5})", "got 2.5"},
      {R"({"n": "x"})", "got \"x\""},
      {R"({"n": 1e300})", "got 1e+300"},
      {R"({"n": 18446744073709551615})", "got 18446744073709551615"},
      {R"({"n": [5]})", "got [5]"},
      {R"({"n": true})", "got true"},
  };
  for (const auto& c : ints) {
    std::string error;
    auto j = Parse(c.json, error);
    ASSERT_TRUE(j) << error;
    // The 7 lies inside the allowed range and is not the value in any case, so finding it
    // afterwards proves that a refused read did not write to n.
    int n = 7;
    Fields f(*j, "probe.json", "top");
    const bool read = f.Int("n", n, 0, 100);
    EXPECT_EQ(read, *c.reason == 0) << c.json;
    if (*c.reason) {
      EXPECT_EQ(n, 7) << c.json << ": a refused value leaves the default";
      EXPECT_NE(f.error().find("probe.json: top.n: "), std::string::npos) << f.error();
      EXPECT_NE(f.error().find(c.reason), std::string::npos) << c.json << " -> " << f.error();
    }
  }
  std::string error;
  auto j = Parse(R"({"s": "abcdef", "b": "yes", "x": 1e30})", error);
  ASSERT_TRUE(j);
  Fields f(*j, "f", "");
  std::string s;
  EXPECT_FALSE(f.String("s", s, 5));
  // The same six characters are refused at a limit of 5 and read at 6. An earlier failure does not
  // block later reads; it only stays in error().
  EXPECT_TRUE(f.String("s", s, 6));
  bool b = false;
  EXPECT_FALSE(f.Bool("b", b));
  float x = 0;
  // 1e30 fits in a float, so only the requested range of a million either way can refuse it.
  EXPECT_FALSE(f.Float("x", x, -1e6f, 1e6f)) << "beyond the range asked for";
  // Three reads have failed by now, on s, b and x, and the message still names s.
  EXPECT_EQ(f.error(), "f: s: a string longer than 5 characters") << "the first failure is the one kept";
  int missing = 3;
  EXPECT_FALSE(f.Int("nothing", missing));
  EXPECT_EQ(missing, 3);
}

TEST(JsonRead, ShowNeverPrintsAWholeValue) {
  nlohmann::json big = nlohmann::json::array();
  for (int i = 0; i < 100000; ++i) big.push_back(i);
  // A large array is summed up by its element count, while the short one below is written out in
  // compact form.
  EXPECT_EQ(platform::Json::Show(big), "an array of 100000");
  EXPECT_EQ(platform::Json::Show(nlohmann::json::parse("[0.5, 1]")), "[0.5,1]");
  EXPECT_LE(platform::Json::Show(std::string(120000, 'x')).size(), 48u);
  EXPECT_EQ(platform::Json::Show(nlohmann::json{{"a", 1}}), "an object of 1 keys");
}

}  // namespace
