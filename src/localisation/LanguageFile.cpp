#include "localisation/LanguageFile.h"

#include <charconv>
#include <fmt/format.h>

namespace Quillet::Scripts::Localization {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr size_t kMaxLabelBytes = 1000;

std::string_view Trim(std::string_view s) {
  constexpr std::string_view ws = " \t\r\n\v\f";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at s[i], or 0 when the byte there does not
// start one (overlong forms, surrogates and code points above U+10FFFF are not UTF-8).
size_t SequenceLength(std::string_view s, size_t i) {
  auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = at(i);
  if (c < 0x80) return 1;
  size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) len = 2;
  else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  if (at(i + 1) < lo || at(i + 1) > hi) return 0;
  for (size_t k = 2; k < len; ++k)
    if (!IsContinuation(at(i + k))) return 0;
  return len;
}

// Replaces every byte that is not part of a well-formed sequence with U+FFFD; counts them
// and tells the line of the first one.
std::string ToValidUtf8(std::string_view s, size_t& replaced, int& firstLine) {
  std::string out;
  out.reserve(s.size());
  replaced = 0;
  firstLine = 0;
  int line = 1;
  for (size_t i = 0; i < s.size();) {
    size_t len = SequenceLength(s, i);
    if (len == 0) {
      if (replaced++ == 0) firstLine = line;
      out += kReplacement;
      ++i;
      continue;
    }
    if (s[i] == '\n') ++line;
    out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

std::string Excerpt(std::string_view s) {
  constexpr size_t kMax = 40;
  if (s.size() <= kMax) return std::string(s);
  size_t cut = kMax;
  while (cut > 0 && IsContinuation(static_cast<unsigned char>(s[cut]))) --cut;  // not inside a character
  return std::string(s.substr(0, cut)) + "...";
}

}  // namespace

LanguageTable ParseLanguageFile(std::string_view raw) {
  LanguageTable table;
  if (raw.starts_with(kBom)) raw.remove_prefix(kBom.size());

  size_t replaced = 0;
  int firstBadLine = 0;
  std::string text = ToValidUtf8(raw, replaced, firstBadLine);
  if (replaced > 0)
    table.problems.push_back({firstBadLine, fmt::format("invalid UTF-8: {} byte{} replaced with U+FFFD (first on this line)",
                                                        replaced, replaced == 1 ? "" : "s")});

  std::map<int, int> lineOfId;
  const std::string_view all = text;
  int lineNo = 0;
  for (size_t pos = 0; pos <= all.size();) {
    size_t nl = all.find('\n', pos);
    std::string_view line = all.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? all.size() + 1 : nl + 1;
    ++lineNo;
    // CRLF files, and any other stray "\r": a label has no use for one.
    std::string withoutCr;
    if (line.find('\r') != std::string_view::npos) {
      withoutCr.reserve(line.size());
      for (char c : line)
        if (c != '\r') withoutCr += c;
      line = withoutCr;
    }
    if (Trim(line).empty()) continue;

    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      table.problems.push_back({lineNo, fmt::format("no ':' between id and text in \"{}\"; line skipped", Excerpt(Trim(line)))});
      continue;
    }
    std::string_view idField = Trim(line.substr(0, colon));
    int id = 0;
    auto [end, ec] = std::from_chars(idField.data(), idField.data() + idField.size(), id);
    if (idField.empty() || ec != std::errc{} || end != idField.data() + idField.size()) {
      table.problems.push_back({lineNo, fmt::format("'{}' is not a decimal id; line skipped", Excerpt(idField))});
      continue;
    }

    std::string_view after = line.substr(colon + 1);
    size_t second = after.find(':');
    std::string_view entry = Trim(after.substr(0, second));
    if (second != std::string_view::npos)
      table.problems.push_back(
          {lineNo, fmt::format("the text of id {} contains ':'; only \"{}\" is kept", id, Excerpt(entry))});

    auto [it, inserted] = lineOfId.emplace(id, lineNo);
    if (!inserted) {
      table.problems.push_back(
          {lineNo, fmt::format("id {} is already given on line {}; the first text is kept", id, it->second)});
      continue;
    }
    // A label is a line or two on a screen; laying out a far longer one would take the
    // text renderer minutes.
    if (entry.size() > kMaxLabelBytes) {
      size_t cut = kMaxLabelBytes;
      while (cut > 0 && IsContinuation(static_cast<unsigned char>(entry[cut]))) --cut;
      table.problems.push_back({lineNo, fmt::format("the text of id {} is {} bytes long; only the first {} are kept", id,
                                                    entry.size(), cut)});
      entry = entry.substr(0, cut);
    }
    table.texts.emplace(id, std::string(entry));
  }
  return table;
}

std::string LanguageResourcePath(SystemLanguage language) {
  return "Localization/" + std::string(LanguageName(language));
}

}  // namespace Quillet::Scripts::Localization
