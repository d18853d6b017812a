#pragma once
// What the screens draw as text, and where each text came from. A label's text is sound
// when it is made of language texts (its textIds) and shows the words of each of them in
// the language loaded now, or when it is a number alone (a count, a timer, a price's
// digits), or when it is shown as another service gave it (a language's own code).
// Anything else is a text written in code, or one left in a language no longer loaded.
#include "localisation/Texts.h"
#include "platform/GameObject.h"
#include "platform/Render.h"
#include "platform/Scene.h"

#include <string>
#include <vector>

namespace drawn_texts {

// The label's object with its parents, "CanvasGlobal/Pause/Resume/Text".
inline std::string PathOf(const platform::GameObject& go) {
  std::string path = go.name;
  for (platform::Transform* p = go.transform().parent(); p; p = p->parent()) path = p->gameObject().name + "/" + path;
  return path;
}

inline std::string Spaced(const std::string& s) {
  std::string out;
  for (char c : s) {
    const bool space = c == ' ' || c == '\n' || c == '\t';
    if (space && (out.empty() || out.back() == ' ')) continue;
    out += space ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

inline bool IsNumberAlone(const std::string& s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == ' ' || c == '\n' || c == '+' || c == '-' || c == ':' || c == '.' || c == ','))
      return false;
  return true;
}

// Why the label's text is not sound ("" when it is).
inline std::string Fault(const platform::TextLabel& label) {
  if (label.textGiven) return {};
  if (label.textIds.empty())
    return IsNumberAlone(label.text) ? std::string() : "is not from a language file";
  const std::string shown = Spaced(label.text);
  for (int id : label.textIds) {
    const std::string raw = Quillet::Scripts::Localization::RawText(id);
    if (raw.empty()) return "names text " + std::to_string(id) + ", which no language file has";
    // Each stretch of the text between its marks must be on the label.
    size_t from = 0;
    while (from <= raw.size()) {
      size_t mark = raw.find('{', from);
      const size_t end = mark == std::string::npos ? raw.size() : mark;
      const std::string piece = Spaced(raw.substr(from, end - from));
      if (!piece.empty() && shown.find(piece) == std::string::npos)
        return "lacks \"" + piece + "\" of text " + std::to_string(id) + " in the language loaded now";
      if (mark == std::string::npos) break;
      const size_t close = raw.find('}', mark);
      from = close == std::string::npos ? raw.size() + 1 : close + 1;
    }
  }
  return {};
}

struct Drawn {
  std::string path, text, fault;
  std::vector<int> ids;
};

// Every text label the picture would show now: active, enabled, not transparent and with
// a text.
inline std::vector<Drawn> DrawnLabels(platform::Scene& scene) {
  std::vector<Drawn> out;
  for (platform::TextLabel* l : scene.FindObjectsOfType<platform::TextLabel>()) {
    if (!l->isActiveAndEnabled() || l->color.a <= 0 || Spaced(l->text).empty()) continue;
    out.push_back({PathOf(l->gameObject()), l->text, Fault(*l), l->textIds});
  }
  return out;
}

}  // namespace drawn_texts
