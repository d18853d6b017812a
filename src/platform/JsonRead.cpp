/*
 * Turns untrusted-size JSON text into values in two stages. Text or a file is first held to limits
 * on bytes, nesting and string length, then given to nlohmann's parser, and failure comes back as
 * an empty optional with a reason. The To... conversions then check one value's type and range and
 * write the output only when it fits. Fields runs those conversions on named members and records
 * what was wrong, while the ...Or helpers use them or plain type checks and quietly fall back to a
 * default.
 */
#include "platform/JsonRead.h"

#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace platform::Json {

namespace {

// One pass over the text outside the parser: depth of brackets and length of strings.
// Brackets inside strings do not count; a broken text is left to the parser to describe.
bool Scan(std::string_view text, const Limits& limits, std::string& error) {
  // A stray closing bracket can take this below zero; that is harmless, since the parser stops
  // with an error at that same bracket.
  int depth = 0;
  bool inString = false, escaped = false;
  size_t stringStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The flag lasts for exactly one character, so in \\" the second backslash clears it and the
      // quote still ends the string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') {
        inString = false;
        if (i - stringStart - 1 > limits.maxString) {
          error = "a string at byte " + std::to_string(stringStart) + " is longer than " +
                  std::to_string(limits.maxString) + " characters";
          return false;
        }
      }
      continue;
    }
    if (c == '"') {
      inString = true;
      stringStart = i;
    } else if (c == '[' || c == '{') {
      if (++depth > limits.maxDepth) {
        error = "nested deeper than " + std::to_string(limits.maxDepth) + " levels (at byte " + std::to_string(i) + ")";
        return false;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  // An unterminated string never reaches the check at a closing quote, so its length up to the end
  // of the text is measured here.
  if (inString && text.size() - stringStart - 1 > limits.maxString) {
    error = "a string at byte " + std::to_string(stringStart) + " is longer than " + std::to_string(limits.maxString) +
            " characters";
    return false;
  }
  return true;
}

// The result, dots included, is at most n bytes. With n = 40 the cut starts at byte 37; if that
// byte continues a character begun at 36, the cut moves back to 36 and the result is 39 bytes. n
// must be at least 3, or the subtraction wraps.
std::string Shorten(std::string s, size_t n = 40) {
  if (s.size() <= n) return s;
  // Cut at a character boundary, so the message stays valid UTF-8.
  size_t cut = n - 3;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  s.resize(cut);
  return s + "...";
}

}  // namespace

// error is written only on failure. The size test comes first because it costs nothing, and Scan
// runs before the parser so that too deep a text never builds a tree.
std::optional<nlohmann::json> Parse(std::string_view text, std::string& error, const Limits& limits) {
  if (text.size() > limits.maxBytes) {
    error = "larger than " + std::to_string(limits.maxBytes) + " bytes";
    return std::nullopt;
  }
  if (!Scan(text, limits, error)) return std::nullopt;
  // The two nlohmann exception types also derive from std::exception, so the general handler has
  // to stay last or it would hide their specific messages.
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    error = std::string("malformed JSON at byte ") + std::to_string(e.byte) + ": " + Shorten(e.what(), 160);
  } catch (const nlohmann::json::out_of_range& e) {
    // A number beyond a double ("1e400").
    error = std::string("a number out of range: ") + Shorten(e.what(), 160);
  } catch (const std::exception& e) {
    error = std::string("unreadable JSON: ") + Shorten(e.what(), 160);
  }
  return std::nullopt;
}

// Going over maxBytes is not an error here: the caller sees it by the result holding maxBytes + 1
// bytes.
std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string& error, size_t maxBytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    // The error_code overloads report a missing or unreachable path by returning false instead of
    // throwing.
    error = std::filesystem::is_directory(file, ec) ? "is a folder, not a file" : "cannot be read";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return std::nullopt;
  }
  // Read in pieces, at most one byte past the limit (so a file over it is seen to be), and
  // never allocated at the limit's size for a small file.
  std::string text;
  char chunk[16384];
  while (text.size() <= maxBytes && in) {
    // With maxBytes 20000 the first read takes 16384 bytes and the second at most 20001 - 16384 =
    // 3617, which ends the loop at 20001.
    in.read(chunk, std::streamsize(std::min(sizeof chunk, maxBytes + 1 - text.size())));
    // The last, short read puts the stream in a failed state but still delivers bytes, so gcount
    // is appended before the loop tests the stream again.
    text.append(chunk, size_t(in.gcount()));
  }
  return text;
}

std::optional<nlohmann::json> ParseFile(const std::filesystem::path& file, std::string& error, const Limits& limits) {
  // The same limit goes to both steps, so the one extra byte of an oversized file is what makes
  // Parse refuse it.
  auto text = ReadFile(file, error, limits.maxBytes);
  if (!text) return std::nullopt;
  return Parse(*text, error, limits);
}

// Makes short text for error messages. The replace handler matters: by default dump throws on
// invalid UTF-8, and reporting a bad value would then fail itself.
std::string Show(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::array: {
      // A short list of plain values is shown as it stands ([0.5, 1]); anything bigger by its size.
      if (v.size() <= 6 && std::all_of(v.begin(), v.end(), [](const nlohmann::json& e) { return e.is_primitive(); }))
        return Shorten(v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
      return "an array of " + std::to_string(v.size());
    }
    case nlohmann::json::value_t::object: return v.empty() ? "{}" : "an object of " + std::to_string(v.size()) + " keys";
    // Shortened twice: first to 40 bytes so a huge string is not dumped whole, then to 48 because
    // quotes and escapes can lengthen it again. Forty line breaks, for example, dump as 82
    // characters.
    case nlohmann::json::value_t::string: return Shorten(nlohmann::json(Shorten(v.get_ref<const std::string&>())).dump(
                                              -1, ' ', false, nlohmann::json::error_handler_t::replace), 48);
    case nlohmann::json::value_t::binary: return "binary";
    case nlohmann::json::value_t::discarded: return "nothing";
    default: return Shorten(v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
}

// At the top level, where is empty and the key stands alone; otherwise "timeServer" and "url" give
// "timeServer.url".
std::string Join(std::string_view where, std::string_view key) {
  return where.empty() ? std::string(key) : std::string(where) + "." + std::string(key);
}
std::string At(std::string_view where, size_t i) { return std::string(where) + "[" + std::to_string(i) + "]"; }

bool ToInt64(const nlohmann::json& v, int64_t& out, int64_t min, int64_t max, std::string& reason) {
  auto range = [&] { return "an integer in " + std::to_string(min) + ".." + std::to_string(max); };
  int64_t x = 0;
  // nlohmann counts unsigned values as integers too, so they are excluded here and get their own
  // overflow test below.
  if (v.is_number_integer() && !v.is_number_unsigned()) x = v.get<int64_t>();
  else if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u > uint64_t(std::numeric_limits<int64_t>::max())) {
      reason = "expected " + range() + ", got " + Show(v);
      return false;
    }
    x = int64_t(u);
  } else if (v.is_number_float()) {
    // 3.0 is an integer; 3.5, 1e30 and NaN are not.
    const double d = v.get<double>();
    // The bounds sit just inside the int64_t range (about 9.22e18), so the cast below is always
    // defined. 1e30 passes the floor test and is stopped only by them.
    if (!std::isfinite(d) || d != std::floor(d) || d < -9.2e18 || d > 9.2e18) {
      reason = "expected " + range() + ", got " + Show(v);
      return false;
    }
    x = int64_t(d);
  } else {
    reason = "expected " + range() + ", got " + Show(v);
    return false;
  }
  if (x < min || x > max) {
    reason = "expected " + range() + ", got " + Show(v);
    return false;
  }
  out = x;
  return true;
}

bool ToInt(const nlohmann::json& v, int& out, int min, int max, std::string& reason) {
  int64_t x = 0;
  if (!ToInt64(v, x, min, max, reason)) return false;
  // Cannot lose digits: min and max are ints and the range was already checked in 64 bits.
  out = int(x);
  return true;
}

// Integers are accepted as well as fractions, and both bounds are inclusive.
bool ToNumber(const nlohmann::json& v, double& out, double min, double max, std::string& reason) {
  if (!v.is_number()) {
    reason = "expected a number, got " + Show(v);
    return false;
  }
  const double d = v.get<double>();
  if (!std::isfinite(d) || d < min || d > max) {
    // dump writes the bounds in their short form, 0.5 where std::to_string would give 0.500000.
    reason = "expected a number in " + Shorten(nlohmann::json(min).dump()) + ".." + Shorten(nlohmann::json(max).dump()) +
             ", got " + Show(v);
    return false;
  }
  out = d;
  return true;
}

bool ToString(const nlohmann::json& v, std::string& out, size_t maxLength, std::string& reason) {
  if (!v.is_string()) {
    reason = "expected a string, got " + Show(v);
    return false;
  }
  const auto& s = v.get_ref<const std::string&>();
  // Length is in bytes, not characters on screen, and a string of exactly maxLength passes.
  if (s.size() > maxLength) {
    reason = "a string longer than " + std::to_string(maxLength) + " characters";
    return false;
  }
  out = s;
  return true;
}

namespace {
// The pointer leads into obj, so it is valid only while obj lives and is not changed.
const nlohmann::json* Member(const nlohmann::json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}
}  // namespace

std::string StringOr(const nlohmann::json& obj, std::string_view key, std::string_view def) {
  const auto* v = Member(obj, key);
  return v && v->is_string() ? v->get<std::string>() : std::string(def);
}

bool BoolOr(const nlohmann::json& obj, std::string_view key, bool def) {
  const auto* v = Member(obj, key);
  return v && v->is_boolean() ? v->get<bool>() : def;
}

// A value out of range gives def and is not clamped: with max 10 and def 5, a 12 reads as 5.
int IntOr(const nlohmann::json& obj, std::string_view key, int def, int min, int max) {
  const auto* v = Member(obj, key);
  int out = def;
  std::string reason;
  return v && ToInt(*v, out, min, max, reason) ? out : def;
}

double NumberOr(const nlohmann::json& obj, std::string_view key, double def, double min, double max) {
  const auto* v = Member(obj, key);
  double out = def;
  std::string reason;
  return v && ToNumber(*v, out, min, max, reason) ? out : def;
}

const nlohmann::json* Fields::Find(std::string_view key) const {
  if (!j_.is_object()) return nullptr;
  auto it = j_.find(key);
  return it == j_.end() ? nullptr : &*it;
}

// error_ keeps only the first failure, while errs_, when set, receives each one. The reason is
// moved away last because error_ copies it first.
void Fields::Fail(std::string_view key, std::string reason) {
  const std::string field = FieldPath(key);
  if (error_.empty()) error_ = file_ + ": " + field + ": " + reason;
  if (errs_) errs_->Add(file_, field, std::move(reason));
}

// As in the other readers here, false means absent or bad, and out is untouched in both cases.
// Only a bad value calls Fail; an explicit null counts as present and is therefore bad.
bool Fields::Int(std::string_view key, int& out, int min, int max) {
  int64_t x = 0;
  if (!Int64(key, x, min, max)) return false;
  out = int(x);
  return true;
}

bool Fields::Int64(std::string_view key, int64_t& out, int64_t min, int64_t max) {
  const auto* v = Find(key);
  if (!v) return false;
  std::string reason;
  if (ToInt64(*v, out, min, max, reason)) return true;
  Fail(key, std::move(reason));
  return false;
}

bool Fields::UInt64(std::string_view key, uint64_t& out) {
  const auto* v = Find(key);
  if (!v) return false;
  // The parser stores non-negative whole numbers as unsigned, but a value built in code may be
  // signed, hence the second test. Unlike Int64, this refuses 3.0.
  if (v->is_number_unsigned() || (v->is_number_integer() && v->get<int64_t>() >= 0)) {
    out = v->get<uint64_t>();
    return true;
  }
  Fail(key, "expected a whole number of 0 or more, got " + Show(*v));
  return false;
}

bool Fields::Number(std::string_view key, double& out, double min, double max) {
  const auto* v = Find(key);
  if (!v) return false;
  std::string reason;
  if (ToNumber(*v, out, min, max, reason)) return true;
  Fail(key, std::move(reason));
  return false;
}

bool Fields::Float(std::string_view key, float& out, float min, float max) {
  double d = 0;
  // The range is checked on the double, so 1e300 is refused before narrowing. As both bounds are
  // floats, rounding an accepted value cannot carry it past them.
  if (!Number(key, d, min, max)) return false;
  out = float(d);
  return true;
}

bool Fields::Bool(std::string_view key, bool& out) {
  const auto* v = Find(key);
  if (!v) return false;
  // Nothing is converted: 0, 1 and "true" are all reported as errors.
  if (v->is_boolean()) {
    out = v->get<bool>();
    return true;
  }
  Fail(key, "expected true or false, got " + Show(*v));
  return false;
}

bool Fields::String(std::string_view key, std::string& out, size_t maxLength) {
  const auto* v = Find(key);
  if (!v) return false;
  std::string reason;
  if (ToString(*v, out, maxLength, reason)) return true;
  Fail(key, std::move(reason));
  return false;
}

}  // namespace platform::Json
