#pragma once
// The one way outside JSON comes in: content files, scenarios, input scripts, stored
// records and the answers of servers all go through Parse, and their fields through the
// typed getters of JsonFields.
//
// - Size and nesting depth are checked before the parser runs (a cheap scan), so a file
//   of a million "[" neither takes the stack nor the memory.
// - Nothing throws out of here: the parser's syntax, range (1e400) and type errors are all
//   turned into one line of text.
// - A failure names the file, the field and the reason: "Levels/Level_3.json: limit:
//   expected an integer in 1..999, got \"x\"". Values are shown short, never whole.
#include "platform/Content.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace platform::Json {

struct Limits {
  size_t maxBytes = 4u << 20;     // the whole text
  int maxDepth = 48;              // arrays and objects inside each other
  size_t maxString = 16u << 10;   // one string value or key
};

// The parsed value, or nothing with the reason in error ("malformed JSON at byte 12: ...",
// "nested deeper than 48 levels", "larger than 4194304 bytes").
std::optional<nlohmann::json> Parse(std::string_view text, std::string& error, const Limits& limits = {});
// A file's text, read up to one byte past maxBytes (so that Parse sees it is too large);
// nothing, with the reason in error, when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string& error, size_t maxBytes);
// Reads and parses a file; the file is not read past the size limit.
std::optional<nlohmann::json> ParseFile(const std::filesystem::path& file, std::string& error,
                                        const Limits& limits = {});

// A value shown in a message: scalars as they are (strings cut at 40 characters), arrays
// and objects by their size. Never walks a deep value.
std::string Show(const nlohmann::json& v);
// "where.key" / "where[i]": the field paths of messages.
std::string Join(std::string_view where, std::string_view key);
std::string At(std::string_view where, size_t i);

// The checked getters of one object. A missing key leaves out alone and returns false; a
// key of the wrong type or out of its range is reported (file, field, reason) to errs,
// leaves out alone and returns false. Only the first failure of a reader is kept in
// error(), for callers that stop at one line.
class Fields {
 public:
  Fields(const nlohmann::json& obj, std::string file, std::string where, ContentErrors* errs = nullptr)
      : j_(obj), file_(std::move(file)), where_(std::move(where)), errs_(errs) {}

  bool IsObject() const { return j_.is_object(); }
  bool Has(std::string_view key) const { return j_.is_object() && j_.contains(key); }
  const nlohmann::json* Find(std::string_view key) const;

  bool Int(std::string_view key, int& out, int min = std::numeric_limits<int>::min(),
           int max = std::numeric_limits<int>::max());
  bool Int64(std::string_view key, int64_t& out, int64_t min, int64_t max);
  bool UInt64(std::string_view key, uint64_t& out);
  bool Number(std::string_view key, double& out, double min = -1e30, double max = 1e30);
  bool Float(std::string_view key, float& out, float min = -1e30f, float max = 1e30f);
  bool Bool(std::string_view key, bool& out);
  bool String(std::string_view key, std::string& out, size_t maxLength = 4096);

  // Reports a problem of this object's field.
  void Fail(std::string_view key, std::string reason);
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }  // "file: field: reason"
  std::string FieldPath(std::string_view key) const { return Join(where_, key); }

 private:
  const nlohmann::json& j_;
  std::string file_, where_;
  ContentErrors* errs_;
  std::string error_;
};

// A key's value when it is there and of that type, else def; never throws, even when obj
// is no object. For values whose wrong type a validator has already reported.
std::string StringOr(const nlohmann::json& obj, std::string_view key, std::string_view def);
bool BoolOr(const nlohmann::json& obj, std::string_view key, bool def);
int IntOr(const nlohmann::json& obj, std::string_view key, int def, int min = std::numeric_limits<int>::min(),
          int max = std::numeric_limits<int>::max());
double NumberOr(const nlohmann::json& obj, std::string_view key, double def, double min = -1e30, double max = 1e30);

// The same checks for a value on its own (an array element, say). On failure, reason says why.
bool ToInt(const nlohmann::json& v, int& out, int min, int max, std::string& reason);
bool ToInt64(const nlohmann::json& v, int64_t& out, int64_t min, int64_t max, std::string& reason);
bool ToNumber(const nlohmann::json& v, double& out, double min, double max, std::string& reason);
bool ToString(const nlohmann::json& v, std::string& out, size_t maxLength, std::string& reason);

}  // namespace platform::Json
