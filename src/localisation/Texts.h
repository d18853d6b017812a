#pragma once
// The texts the player sees, made from the language files: a text by its id, with the
// numbers and other texts that fill its "{0}", "{1}", ... marks. Each result keeps the ids
// it was made of, and a text label shows it with them (TextLabel::textIds), so that what
// is on screen can be traced to the language files.
//
// A text comes from the language loaded now (LocalizationManager); an id that table lacks,
// or any id while no language is loaded (headless runs), reads the English file, the
// fallback of every language. An id neither has is logged once and reads "".
#include "localisation/TextIds.h"
#include "platform/GameObject.h"

#include <string>
#include <type_traits>
#include <vector>

#include <cstdint>

namespace platform { class TextLabel; }

namespace Quillet::Scripts::Localization {

struct LocalText {
  std::string text;
  std::vector<int> ids;  // the language texts it was made of
  bool given = false;    // part of it is shown as another service gave it (a store's id)
  // One text of the file as it stands, without arguments (Tr(id)): a label showing it
  // can follow a change of language by itself.
  bool plain = false;
};

// A number as the text of an argument (no id).
LocalText Number(long long n);
// A text shown as another service gave it (a product id of the store).
LocalText Given(std::string text);

// The text of an id (an id of the target catalogue is an int).
LocalText Tr(TextId id);
LocalText Tr(int id);
// The text of an id with its marks filled: "{0}" by args[0], and so on. A mark without
// an argument stays as it is (and is logged).
LocalText Format(int id, const std::vector<LocalText>& args);

namespace detail {
inline LocalText Arg(const LocalText& t) { return t; }
template <class N, class = std::enable_if_t<std::is_integral_v<N>>>
LocalText Arg(N n) { return Number(static_cast<long long>(n)); }
}  // namespace detail

template <class First, class... Rest>
LocalText Tr(TextId id, const First& first, const Rest&... rest) {
  return Format(static_cast<int>(id), {detail::Arg(first), detail::Arg(rest)...});
}

// Texts one after another, joined by `separator`; the ids of all of them.
LocalText Join(const std::vector<LocalText>& parts, std::string_view separator);

// The same text with its words broken into lines (see the screens' Wrap); same ids.
LocalText WithText(LocalText t, std::string text);

// The raw text of an id in the language loaded now (the English file's when that lacks
// it), marks and all; "" when no file has it.
std::string RawText(int id);

// Shows the text on the label together with where it came from. A plain text (Tr(id))
// is kept in the language loaded now by a FollowText on the label's object; any other
// text switches that off.
void Show(platform::TextLabel& label, const LocalText& text);

// Keeps the label on its object showing the text of `id` in the language loaded now:
// when it becomes active and after every change of language, as long as the label still
// shows that text (a number set on it since stays).
class FollowText : public platform::Component {
 public:
  FollowText() = default;
  explicit FollowText(int textId) : id(textId) {}
  int id = 0;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { OnDisable(); }

 private:
  void Apply();
  uint64_t token_ = 0;
};

// Forgets the English fallback read so far (tests that change the content folder).
void ForgetFallback();

}  // namespace Quillet::Scripts::Localization
