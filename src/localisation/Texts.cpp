/*
 * Looks up texts by id, fills their marks and puts them on labels, carrying the ids along with
 * each result. A lookup tries the loaded language's table first and then a cached English table.
 * Show sets the label and switches a FollowText on its object on or off, depending on whether the
 * text is plain. An enabled FollowText subscribes to the language-loaded event and looks its id up
 * again each time.
 */
#include "localisation/Texts.h"

#include "localisation/LanguageFile.h"
#include "localisation/LocalizationManager.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Resources.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>

namespace Quillet::Scripts::Localization {

namespace {

// The English file's table, read once per content folder.
struct Fallback {
  // Empty until the first read, which makes that read happen whatever the content folder is.
  std::optional<std::filesystem::path> root;
  std::map<int, std::string> texts;
};
Fallback& TheFallback() {
  static Fallback f;
  return f;
}

const std::map<int, std::string>& EnglishTexts() {
  Fallback& f = TheFallback();
  const std::filesystem::path& root = platform::Resources::Root();
  if (!f.root || *f.root != root) {
    // The folder is noted before loading, so a missing English file leaves an empty table that
    // isn't tried again at every lookup.
    f.root = root;
    f.texts.clear();
    if (auto text = platform::Resources::LoadText(LanguageResourcePath(SystemLanguage::English)))
      f.texts = ParseLanguageFile(*text).texts;
  }
  return f.texts;
}

const std::string* Lookup(const std::map<int, std::string>& table, int id) {
  auto it = table.find(id);
  // An entry with empty text counts as missing, which lets the search go on to the English table.
  return it != table.end() && !it->second.empty() ? &it->second : nullptr;
}

}  // namespace

std::string RawText(int id) {
  if (const std::string* s = Lookup(LocalizationManager::_dic, id)) return *s;
  if (const std::string* s = Lookup(EnglishTexts(), id)) return *s;
  static std::set<int> warned;
  if (warned.insert(id).second) platform::Log::Warn("no language file has a text {}", id);
  return {};
}

LocalText Number(long long n) { return LocalText{std::to_string(n), {}, false, false}; }

LocalText Given(std::string text) { return LocalText{std::move(text), {}, true, false}; }

LocalText Tr(int id) { return LocalText{RawText(id), {id}, false, true}; }

LocalText Tr(TextId id) { return Tr(static_cast<int>(id)); }

LocalText Format(int id, const std::vector<LocalText>& args) {
  const std::string raw = RawText(id);
  LocalText out{{}, {id}, false, false};
  for (const LocalText& a : args) {
    // The text's own id comes first, then those of its arguments in order; numbers bring none.
    out.ids.insert(out.ids.end(), a.ids.begin(), a.ids.end());
    out.given = out.given || a.given;
  }
  for (size_t i = 0; i < raw.size();) {
    if (raw[i] == '{') {
      size_t close = raw.find('}', i);
      size_t n = 0;
      bool digits = close != std::string::npos && close > i + 1;
      for (size_t k = i + 1; digits && k < close; ++k) {
        if (raw[k] < '0' || raw[k] > '9') digits = false;
        else n = n * 10 + size_t(raw[k] - '0');
      }
      if (digits && n < args.size()) {
        // Argument text is copied without being scanned again, so braces inside it stay. With
        // "{1}/{0}" and the arguments 3 and 8 the result is "8/3".
        out.text += args[n].text;
        i = close + 1;
        continue;
      }
      if (digits) platform::Log::Warn("text {}: no argument for {{{}}}", id, n);
    }
    out.text += raw[i++];
  }
  return out;
}

LocalText Join(const std::vector<LocalText>& parts, std::string_view separator) {
  LocalText out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.text += separator;
    out.text += parts[i].text;
    out.ids.insert(out.ids.end(), parts[i].ids.begin(), parts[i].ids.end());
    out.given = out.given || parts[i].given;
  }
  return out;
}

LocalText WithText(LocalText t, std::string text) {
  // Compared before the move below. A text that was changed must not be followed, or the next
  // language change would put the unbroken one back.
  if (t.text != text) t.plain = false;
  t.text = std::move(text);
  return t;
}

void Show(platform::TextLabel& label, const LocalText& text) {
  label.SetText(text.text, text.ids);
  label.textGiven = text.given;
  auto* follow = label.gameObject().GetComponent<FollowText>();
  if (text.plain) {
    // A plain text comes from Tr and so holds exactly one id, which makes front() valid.
    if (!follow) follow = label.gameObject().AddComponent<FollowText>(text.ids.front());
    follow->id = text.ids.front();
    if (!follow->enabled()) follow->SetEnabled(true);
  } else if (follow && follow->enabled()) {
    // The ids alone can't tell the two cases apart: Format(2, {Number(7)}) also carries just id 2,
    // and a running FollowText would replace the filled text with the raw one.
    follow->SetEnabled(false);
  }
}

void FollowText::Apply() {
  auto* label = GetComponent<platform::TextLabel>();
  // A label that was given something else since (a number set straight on it) keeps it.
  if (!label || label->textIds != std::vector<int>{id}) return;
  {
    LocalText t = Tr(id);
    if (label->text != t.text || label->textIds != t.ids) label->SetText(std::move(t.text), std::move(t.ids));
  }
}

void FollowText::OnEnable() {
  // Catches up with a language change that happened while this was disabled. Token 0 means not
  // subscribed, which keeps a second enable from subscribing twice.
  Apply();
  if (token_ == 0) {
    platform::Ref<FollowText> self(this);
    token_ = LocalizationManager::OnLanguageLoaded.Subscribe([self] {
      if (self) self->Apply();
    });
  }
}

void FollowText::OnDisable() {
  if (token_ != 0) LocalizationManager::OnLanguageLoaded.Unsubscribe(token_);
  token_ = 0;
}

void ForgetFallback() { TheFallback() = Fallback{}; }

std::span<const TextIdName> AllTextIds() {
  static const TextIdName kAll[] = {
#define GD_TEXT_ID_ENTRY(name, id) {TextId::name, #name},
      GD_TEXT_IDS(GD_TEXT_ID_ENTRY)
#undef GD_TEXT_ID_ENTRY
  };
  return kAll;
}

}  // namespace Quillet::Scripts::Localization
