/*
 * Turns level and target-catalogue JSON into records, and writes records back as JSON with a fixed
 * key order. A Reader descends from the record to its fields, cells, items and sub-targets,
 * handing down the dotted path of each value so that a problem is filed in the caller's
 * ContentErrors under the place that caused it. Reading carries on past most problems so that one
 * pass reports many, and a record is returned only when the error count has not grown since it
 * began. Checks that need several values at once run after those values are read. The writers
 * leave out many values the reader would fill in by itself, unless the full form is asked for.
 */
#include "level/LevelFormat.h"

#include "platform/JsonRead.h"
#include "platform/Resources.h"
#include "level/TargetKinds.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <map>
#include <set>

namespace Quillet::Scripts::Level::Format {

using nlohmann::json;
using nlohmann::ordered_json;
using platform::Rect;
using platform::Vector2;
using platform::Vector2Int;
using TargetScripts::TargetKinds;

namespace {

// ---- Paths and messages ----------------------------------------------------------------

std::string Join(const std::string& where, std::string_view key) {
  // An empty `where` yields the bare key, so a problem at the root of a document reads "targets"
  // and not ".targets".
  return where.empty() ? std::string(key) : where + "." + std::string(key);
}
// Indices in paths count from 0, as in JSON: At("fields", 1) is "fields[1]", the second field.
std::string At(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }

std::string Show(const json& v) { return platform::Json::Show(v); }
std::string ShowVec(Vector2Int v) { return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + "]"; }

// Keys starting with "_" or "//" are comments.
bool IsComment(std::string_view key) { return key.starts_with("_") || key.starts_with("//"); }

// Levenshtein distance ignoring case, kept in one row of the usual table: after pass i, row[j] is
// the cost of turning the first i characters of `a` into the first j of `b`. "Jely" against
// "Jelly" gives 1.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // `up` saves the previous pass's value before it is overwritten; it becomes `diag` for the
      // next column. Without it the substitution cost would be taken from the current pass.
      size_t up = row[j];
      // std::tolower is undefined for negative values, and a plain char may be negative for
      // non-ASCII text, hence the casts.
      bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

// The known name closest to a misspelt one: a few edits away from it, or from its start
// ("Jely" for "JellyBlock").
std::string Suggest(std::string_view got, std::span<const std::string_view> known) {
  std::string_view best;
  // Starting at 3 with a strict comparison accepts distances 0 to 2, and the first of several
  // equally close names wins.
  size_t bestD = 3;
  // Two edits can turn a one or two letter name into almost any other short name, so no hint is
  // given for those.
  if (got.size() < 3) return {};
  for (auto k : known) {
    size_t d = EditDistance(got, k);
    // For a longer known name its start is compared too, at a cost of one extra. "Jely" is 6 edits
    // from "JellyBlock" but 1 from its start "Jell", so it scores 2 and is suggested. The extra
    // point lets a match on a whole name beat an equally close match on a start.
    if (k.size() > got.size()) d = std::min(d, EditDistance(got, k.substr(0, got.size())) + 1);
    if (d < bestD) bestD = d, best = k;
  }
  return best.empty() ? std::string() : "; did you mean '" + std::string(best) + "'?";
}

// Stands for "no teleport link". It lies outside any grid, so code that checks links against the
// grid has to exempt it first.
constexpr Vector2Int kNoLink{-1, -1};

// Bounds for [column, row] pairs: x is held against cols and y against rows, so mixing the two up
// shows on fields that are not square.
struct GridSize {
  int rows = 0, cols = 0;
  bool Contains(Vector2Int p) const { return p.x >= 0 && p.y >= 0 && p.x < cols && p.y < rows; }
  std::string Describe() const {
    return "the grid (" + std::to_string(cols) + " columns, " + std::to_string(rows) + " rows)";
  }
};

// Where the values of one cell came from, so a problem found once the field is complete
// is reported at the place that set it.
struct CellOrigin {
  // An empty string means no part of the JSON set that value and it still has its built-in
  // default. The link back from a teleport has no entry, because CheckCells does not look at it.
  std::string block, blockLayer, obstacle, obstacleLayer, link, item;
};

// These lists are what Keys accepts. A new key has to be added here as well as read below, or
// records that use it are refused as having an unknown field.
constexpr std::string_view kLevelKeys[] = {
    "Name", "levelNum", "fields", "target", "targetIndex", "limitType", "ingrCountTarget", "limit",
    "colorLimit", "star1", "star2", "star3", "enableMarmalade", "selectedTutorial", "tutorial",
    "currentSublevelIndex", "subTargetsContainers"};
// cellDefaults, legend, grid and cells are input forms with no member in FieldData; Field()
// expands them into levelSquares.
constexpr std::string_view kFieldKeys[] = {
    "subLevel", "maxRows", "maxCols", "noRegenLevel", "levelSquares", "row", "bombTimer",
    "cellDefaults", "legend", "grid", "cells"};
constexpr std::string_view kCellKeys[] = {
    "block", "blockLayer", "obstacle", "obstacleLayer", "position", "direction", "enterSquare",
    "isEnterTeleport", "teleportCoordinatesLinked", "teleportCoordinatesLinkedBack", "guiRect", "item"};
constexpr std::string_view kItemKeys[] = {
    "Color", "ItemType", "Texture", "Item", "EnableMarmaladeTargets", "TargetMarmaladePositions"};
constexpr std::string_view kTutorialKeys[] = {"text"};
constexpr std::string_view kSubTargetKeys[] = {"targetTemplate", "count", "preCount", "extraObject", "color"};
constexpr std::string_view kTargetKeys[] = {
    "name", "Description", "descriptionLocalizationRefrence", "FailedDescription",
    "failedLocalizationRefrence", "templates"};

// ---- The reader ------------------------------------------------------------------------

class Reader {
 public:
  // `errs` is kept by reference and must outlive the reader. It may already hold problems from
  // earlier reads, which is why the methods below compare counts instead of testing for an empty
  // list.
  Reader(std::string file, platform::ContentErrors& errs) : file_(std::move(file)), errs_(errs) {}

  // A snapshot for the pattern used by the record methods: take the count before reading, compare
  // afterwards, and return nothing if it moved. This also catches problems filed by nested calls.
  size_t problems() const { return errs_.size(); }
  void Fail(const std::string& path, std::string reason) { errs_.Add(file_, path, std::move(reason)); }

  bool IsObject(const json& j, const std::string& path, std::string_view what) {
    if (j.is_object()) return true;
    Fail(path, "expected an object (" + std::string(what) + "), got " + j.type_name());
    return false;
  }

  // Reports each unknown key and goes on, so a misspelt optional key is an error and does not
  // silently leave its default in place. Comment keys pass at this point, in whichever object is
  // being checked.
  void Keys(const json& obj, const std::string& where, std::span<const std::string_view> known) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      const std::string& k = it.key();
      if (IsComment(k) || std::find(known.begin(), known.end(), k) != known.end()) continue;
      Fail(Join(where, k), "unknown field" + Suggest(k, known));
    }
  }

  // Null means the key is absent. A key whose value is JSON null gives a pointer to that null, so
  // callers that accept null test for it themselves. The pointer refers into `obj`.
  static const json* Get(const json& obj, std::string_view key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
  }

  // `out` is written only on success, so the caller's default survives a bad value. Both bounds
  // are inclusive.
  bool IntValue(const json& v, const std::string& path, int& out, int min = INT_MIN, int max = INT_MAX) {
    // The JSON library stores 25.0 as a floating-point number, so it is refused here even though
    // its value is whole.
    if (!v.is_number_integer()) {
      Fail(path, std::string("expected an integer, got ") + (v.is_number() ? "a fraction " + Show(v) : v.type_name()));
      return false;
    }
    // An unsigned value above LLONG_MAX would turn negative in the cast. Clamping it first keeps
    // it large, so it fails the upper bound below.
    long long x = v.is_number_unsigned() ? (long long)std::min<uint64_t>(v.get<uint64_t>(), uint64_t(LLONG_MAX))
                                         : v.get<long long>();
    if (x < min || x > max) {
      if (max == INT_MAX) Fail(path, "must be at least " + std::to_string(min) + ", got " + std::to_string(x));
      else if (min == INT_MIN) Fail(path, "must be at most " + std::to_string(max) + ", got " + std::to_string(x));
      else Fail(path, "must be between " + std::to_string(min) + " and " + std::to_string(max) + ", got " + std::to_string(x));
      return false;
    }
    out = int(x);
    return true;
  }
  // True only when the key is present and valid. An absent key gives false with no problem filed,
  // so a caller that must tell absent from wrong checks Get as well, as Field() does for maxRows
  // and maxCols.
  bool Int(const json& obj, const std::string& where, std::string_view key, int& out, int min = INT_MIN,
           int max = INT_MAX) {
    const json* v = Get(obj, key);
    return v && IntValue(*v, Join(where, key), out, min, max);
  }

  // Same contract as Int: an absent key is no problem and leaves `out` alone. Numbers such as 0
  // and 1 are not taken as booleans.
  bool Bool(const json& obj, const std::string& where, std::string_view key, bool& out) {
    const json* v = Get(obj, key);
    if (!v) return false;
    if (!v->is_boolean()) {
      Fail(Join(where, key), std::string("expected true or false, got ") + v->type_name());
      return false;
    }
    out = v->get<bool>();
    return true;
  }

  bool String(const json& obj, const std::string& where, std::string_view key, std::string& out) {
    const json* v = Get(obj, key);
    if (!v) return false;
    if (!v->is_string()) {
      Fail(Join(where, key), std::string("expected a string, got ") + v->type_name());
      return false;
    }
    out = v->get<std::string>();
    return true;
  }

  // Parse, KindOf and Names are picked by the enum's type, with E{} serving just to select the
  // overload. An unknown name gets the closest known one as a hint or, when none is close, the
  // full list of names.
  template <class E>
  bool EnumValue(const json& v, const std::string& path, E& out) {
    if (!v.is_string()) {
      Fail(path, "expected a " + std::string(KindOf(E{})) + " name, got " + v.type_name());
      return false;
    }
    const std::string name = v.get<std::string>();
    if (Parse(name, out)) return true;
    std::string hint = Suggest(name, Names(E{}));
    if (hint.empty()) hint = " (one of " + NameList<E>() + ")";
    Fail(path, "unknown " + std::string(KindOf(E{})) + " '" + name + "'" + hint);
    return false;
  }
  template <class E>
  bool Enum(const json& obj, const std::string& where, std::string_view key, E& out) {
    const json* v = Get(obj, key);
    return v && EnumValue(*v, Join(where, key), out);
  }

  bool IntVec(const json& v, const std::string& path, Vector2Int& out) {
    // Far outside any grid is as wrong as just outside it, and keeps the sums below in range.
    std::string reason;
    // `reason` goes to ToInt but is not reported; one message covers a wrong shape, a fraction and
    // a far-off number. The limits are loose on purpose of the callers: (-1, -1) must pass as a
    // missing link, and a cell just off the grid is left for them to report with the grid's size.
    int x = 0, y = 0;
    // The array and size tests come first because the element accesses after them depend on there
    // being two elements.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer() ||
        !platform::Json::ToInt(v[0], x, -kMaxGridSide, 2 * kMaxGridSide, reason) ||
        !platform::Json::ToInt(v[1], y, -kMaxGridSide, 2 * kMaxGridSide, reason)) {
      Fail(path, "expected [column, row] as two integers near the grid, got " + Show(v));
      return false;
    }
    out = {x, y};
    return true;
  }

  // A fall direction: [x, y], or one of "down", "up", "left", "right", "none".
  bool Direction(const json& v, const std::string& path, Vector2& out) {
    // In a direction y points up, so "down" is (0, -1). Names and number pairs give the same
    // vectors.
    if (v.is_string()) {
      static const std::map<std::string, Vector2, std::less<>> names = {
          {"down", {0, -1}}, {"up", {0, 1}}, {"left", {-1, 0}}, {"right", {1, 0}}, {"none", {0, 0}}};
      auto it = names.find(v.get<std::string>());
      if (it == names.end()) {
        Fail(path, "unknown direction '" + v.get<std::string>() + "' (down, up, left, right or none)");
        return false;
      }
      out = it->second;
      return true;
    }
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
      Fail(path, "expected a direction [x, y] or a name (down, up, left, right, none), got " + Show(v));
      return false;
    }
    // Compared as doubles: a value beyond a float must not be narrowed first.
    auto unitPart = [](const json& e) {
      // Any value other than 0, 1 or -1 becomes 2, which occurs in none of the accepted vectors.
      // So [0.5, 0] turns into (2, 0) and is refused below instead of being rounded.
      const double x = e.get<double>();
      return x == 0 ? 0.f : x == 1 ? 1.f : x == -1 ? -1.f : 2.f;
    };
    Vector2 d{unitPart(v[0]), unitPart(v[1])};
    // Needed on top of unitPart, since a diagonal such as [1, 1] has valid parts but is no fall
    // direction.
    bool unit = d == Vector2{0, 0} || d == Vector2{0, -1} || d == Vector2{0, 1} || d == Vector2{-1, 0} ||
                d == Vector2{1, 0};
    if (!unit) {
      Fail(path, "a fall direction is [0, -1] (down), [0, 1], [-1, 0], [1, 0] or [0, 0], got " + Show(v));
      return false;
    }
    out = d;
    return true;
  }

  // Each number must be finite and at most a million in size, which is tested as a double before
  // it is narrowed to float.
  bool RectValue(const json& v, const std::string& path, Rect& out) {
    if (!v.is_array() || v.size() != 4 || !std::all_of(v.begin(), v.end(), [](const json& e) {
          return e.is_number() && std::isfinite(e.get<double>()) && std::fabs(e.get<double>()) <= 1e6;
        })) {
      Fail(path, "expected [x, y, width, height], got " + Show(v));
      return false;
    }
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
    return true;
  }

  // A template by resource path.
  platform::TemplatePtr Template(const json& v, const std::string& path) {
    // Loads the template named by a JSON string. Each null result has been reported here already,
    // as a wrong value, a missing resource or an unreadable one, so callers skip or store the null
    // without adding a message.
    if (!v.is_string() || v.get<std::string>().empty()) {
      Fail(path, std::string("expected a template path like \"Items/Item\", got ") + (v.is_string() ? "\"\"" : v.type_name()));
      return nullptr;
    }
    const std::string p = v.get<std::string>();
    if (!platform::Resources::Exists(p)) {
      Fail(path, "no template at '" + p + "'");
      return nullptr;
    }
    auto t = platform::Resources::LoadTemplate(p);
    if (!t) Fail(path, "template '" + p + "' could not be read");
    return t;
  }

  // ---- Records -------------------------------------------------------------------------

  std::optional<TargetContainer> Target(const json& j, const std::string& where) {
    // Reads one target entry, used both for the catalogue and for a target written inside a level.
    // Any problem in it, including one bad template path, discards the whole entry.
    if (!IsObject(j, where, "a target entry")) return std::nullopt;
    size_t before = problems();
    Keys(j, where, kTargetKeys);
    TargetContainer t;
    // String() has reported a name of the wrong type by the time the emptiness test would run, and
    // returns false, so each bad name gives one problem.
    if (!Get(j, "name")) Fail(Join(where, "name"), "missing: the target kind's name");
    else if (String(j, where, "name", t.name) && t.name.empty()) Fail(Join(where, "name"), "must not be empty");
    String(j, where, "Description", t.Description);
    Int(j, where, "descriptionLocalizationRefrence", t.descriptionLocalizationRefrence);
    String(j, where, "FailedDescription", t.FailedDescription);
    Int(j, where, "failedLocalizationRefrence", t.failedLocalizationRefrence);
    if (const json* ts = Get(j, "templates")) {
      const std::string path = Join(where, "templates");
      if (!ts->is_array()) Fail(path, std::string("expected a list of template paths, got ") + ts->type_name());
      else
        for (size_t i = 0; i < ts->size(); ++i)
          if (auto tp = Template((*ts)[i], At(path, i))) t.templates.push_back(std::move(tp));
    }
    if (problems() != before) return std::nullopt;
    return t;
  }

  // The result is non-null even after a problem; the caller relies on the error count to drop the
  // field. `g` serves just to check the marmalade targets.
  std::shared_ptr<ItemForEditor> Item(const json& j, const std::string& where, GridSize g) {
    auto item = std::make_shared<ItemForEditor>();
    // With the short form Color stays at its default of 0, so a preset of another colour, or of
    // none, needs the object form.
    if (j.is_string()) {  // shorthand: the item kind alone
      EnumValue(j, where, item->ItemType);
      return item;
    }
    if (!IsObject(j, where, "an item preset")) return item;
    Keys(j, where, kItemKeys);
    // The lower bound is -1 because that value marks a preset without a colour.
    Int(j, where, "Color", item->Color, -1);
    Enum(j, where, "ItemType", item->ItemType);
    String(j, where, "Texture", item->Texture);
    // A null is accepted as "no template", which is what the full form of WriteItem puts out for
    // such a preset.
    if (const json* t = Get(j, "Item"); t && !t->is_null()) {
      item->Item = Template(*t, Join(where, "Item"));
      if (item->Item) {
        // `colors` and `ItemInterface` are derived from the template and are not keys of the
        // format. They have to be set whenever Item is, as nothing else in the reader fills them.
        item->colors = TemplateData::Colorable(item->Item);
        item->ItemInterface = TemplateData::ItemComponent(*item->Item);
      }
    }
    Bool(j, where, "EnableMarmaladeTargets", item->EnableMarmaladeTargets);
    if (const json* ps = Get(j, "TargetMarmaladePositions")) {
      const std::string path = Join(where, "TargetMarmaladePositions");
      if (!ps->is_array()) Fail(path, std::string("expected a list of [column, row], got ") + ps->type_name());
      else
        for (size_t i = 0; i < ps->size(); ++i) {
          Vector2Int p;
          if (!IntVec((*ps)[i], At(path, i), p)) continue;
          if (!g.Contains(p)) Fail(At(path, i), "cell " + ShowVec(p) + " is outside " + g.Describe());
          else item->TargetMarmaladePositions.push_back(p);
        }
    }
    return item;
  }

  // Applies what `j` sets onto `cell`. `position` receives the cell's position when `j`
  // gives one (null: a position is not allowed here).
  void Cell(const json& j, const std::string& where, SquareBlocks& cell, CellOrigin& origin, GridSize g,
            std::optional<Vector2Int>* position) {
    // Just `block` changes here; the layer count stays as the earlier step left it. Unless
    // cellDefaults gives a blockLayer of 1 or more, the short form therefore suits NONE and
    // EmptySquare, and CheckCells refuses other kinds with "needs blockLayer 1 or more".
    if (j.is_string()) {  // shorthand: the block kind alone
      if (EnumValue(j, where, cell.block)) origin.block = where;
      return;
    }
    if (!IsObject(j, where, "a cell, or a square kind name")) return;
    Keys(j, where, kCellKeys);
    auto key = [&](std::string_view k) { return Join(where, k); };
    // An origin is recorded only when its value was read, so it names the last place that really
    // set the value. Keys that are absent touch neither the cell nor its origin, which lets
    // defaults, legend entries and overrides be applied one over another.
    if (Enum(j, where, "block", cell.block)) origin.block = key("block");
    if (Int(j, where, "blockLayer", cell.blockLayer, 0)) origin.blockLayer = key("blockLayer");
    if (Enum(j, where, "obstacle", cell.obstacle)) origin.obstacle = key("obstacle");
    if (Int(j, where, "obstacleLayer", cell.obstacleLayer, 0)) origin.obstacleLayer = key("obstacleLayer");
    // The position is handed back and not stored in the cell. The caller derives the cell's place
    // from its index and decides whether the authored position has to agree.
    if (const json* p = Get(j, "position")) {
      Vector2Int pos;
      if (!position) Fail(key("position"), "a position is not allowed here (the cell's place in the grid gives it)");
      else if (IntVec(*p, key("position"), pos)) *position = pos;
    }
    if (const json* d = Get(j, "direction")) Direction(*d, key("direction"), cell.direction);
    Bool(j, where, "enterSquare", cell.enterSquare);
    Bool(j, where, "isEnterTeleport", cell.isEnterTeleport);
    // Reads one end of a teleport into `out`, which stays as it was on a bad value. (-1, -1) is
    // let through, so an entry can cancel a link inherited from the defaults.
    auto link = [&](std::string_view k, Vector2Int& out, std::string_view end) {
      const json* v = Get(j, k);
      Vector2Int p;
      if (!v || !IntVec(*v, key(k), p)) return false;
      if (p != kNoLink && !g.Contains(p)) {
        Fail(key(k), "teleport " + std::string(end) + " " + ShowVec(p) + " is outside " + g.Describe());
        return false;
      }
      out = p;
      return true;
    };
    if (link("teleportCoordinatesLinked", cell.teleportCoordinatesLinked, "exit")) origin.link = key("teleportCoordinatesLinked");
    link("teleportCoordinatesLinkedBack", cell.teleportCoordinatesLinkedBack, "entrance");
    if (const json* r = Get(j, "guiRect")) RectValue(*r, key("guiRect"), cell.guiRect);
    if (const json* it = Get(j, "item")) {
      // An explicit null removes a preset that came from the defaults or the legend; leaving the
      // key out keeps it.
      if (it->is_null()) cell.item.reset();
      else {
        // A new preset replaces the inherited one as a whole. Its keys are not merged, so a Color
        // set in cellDefaults does not carry over to an item given here.
        cell.item = Item(*it, key("item"), g);
        origin.item = key("item");
      }
    }
  }

  // The number of layers the template of a square kind offers; -1 when it is missing.
  int LayerCount(SquareTypes kind) {
    // Looked up once per kind, since a field has many cells of few kinds. Failures are cached as
    // -1 too, so a missing template is not searched for again for each cell.
    auto found = layerCounts_.find(kind);
    if (found != layerCounts_.end()) return found->second;
    int n = -1;
    // A block's template is found by its kind's name, so a kind is usable when a resource exists
    // under Blocks/ with that name. A template that is not layered counts as one layer.
    const std::string path = "Blocks/" + ToString(kind);
    if (platform::Resources::Exists(path))
      if (auto t = platform::Resources::LoadTemplate(path))
        n = TemplateData::IsLayeredBlock(*t) ? int(TemplateData::LayerPaths(*t).size()) : 1;
    layerCounts_[kind] = n;
    return n;
  }

  // Checks that hold once every layer of the field has been applied.
  void CheckCells(const FieldData& f, const std::vector<CellOrigin>& origins, GridSize g) {
    // The path and the reason together form the key. Forty cells drawn from one faulty legend
    // entry give one message, while two different faults at the same path are both kept.
    std::set<std::string> reported;  // cells made from one legend entry report it once
    auto once = [&](const std::string& path, std::string reason) {
      if (reported.insert(path + "\n" + reason).second) Fail(path, std::move(reason));
    };
    // Tests one kind with its layer count: the template must exist, then the count must be from 1
    // to the number of layers it offers. With 2 layers available, a count of 3 is refused. When
    // nothing in the JSON set the count, the message points at the place that set the kind.
    auto layers = [&](SquareTypes kind, int count, const std::string& kindPath, const std::string& countPath,
                      std::string_view countName) {
      const std::string name = ToString(kind);
      int available = LayerCount(kind);
      if (available < 0) once(kindPath, "no template Blocks/" + name + " for square kind " + name);
      else if (count < 1)
        once(countPath.empty() ? kindPath : countPath,
             name + " needs " + std::string(countName) + " 1 or more (0 lays nothing)");
      else if (count > available)
        once(countPath.empty() ? kindPath : countPath,
             std::string(countName) + " " + std::to_string(count) + ", but Blocks/" + name + " has " +
                 std::to_string(available) + (available == 1 ? " layer" : " layers"));
    };
    for (size_t i = 0; i < f.levelSquares.size(); ++i) {
      const SquareBlocks& c = f.levelSquares[i];
      const CellOrigin& o = origins[i];
      // A hole is not held to any layer count. Neither is EmptySquare, which may therefore keep a
      // blockLayer of 0.
      const bool hole = c.block == SquareTypes::NONE;
      if (!hole && c.block != SquareTypes::EmptySquare) layers(c.block, c.blockLayer, o.block, o.blockLayer, "blockLayer");
      if (c.obstacle != SquareTypes::NONE) {
        if (hole) once(o.obstacle, "an obstacle on a cell that is no cell (block NONE)");
        else if (c.obstacle != SquareTypes::SpiralBlock)  // a spiral obstacle is an item, not a layer
          layers(c.obstacle, c.obstacleLayer, o.obstacle, o.obstacleLayer, "obstacleLayer");
      }
      if (c.item && c.item->IsSet() && hole) once(o.item, "an item preset on a cell that is no cell (block NONE)");
      if (c.teleportCoordinatesLinked != kNoLink && g.Contains(c.teleportCoordinatesLinked)) {
        // Row-major lookup: in a field 9 columns wide, exit (2, 1) is element 2 + 1 * 9 = 11. This
        // has to wait until the field is complete, because the exit may come later in the list or
        // be changed by an override.
        const auto& exit = f.levelSquares[size_t(c.teleportCoordinatesLinked.x + c.teleportCoordinatesLinked.y * g.cols)];
        if (exit.block == SquareTypes::NONE)
          once(o.link, "teleport exit " + ShowVec(c.teleportCoordinatesLinked) + " is a cell that is no cell (block NONE)");
      }
    }
  }

  // Builds one field in a fixed order: size, cellDefaults, then levelSquares or grid, then the
  // overrides in `cells`, then CheckCells. Faults that leave no usable grid return at once; others
  // are collected, and the field is dropped at the end.
  std::optional<FieldData> Field(const json& j, const std::string& where) {
    if (!IsObject(j, where, "a field")) return std::nullopt;
    size_t before = problems();
    Keys(j, where, kFieldKeys);
    FieldData f;
    Int(j, where, "subLevel", f.subLevel);
    Bool(j, where, "noRegenLevel", f.noRegenLevel);
    Int(j, where, "row", f.row);
    Int(j, where, "bombTimer", f.bombTimer, 1);
    // Presence is kept apart from validity: an absent size may be taken from the grid, while a
    // size that is present but wrong ends the read.
    bool hasRows = Get(j, "maxRows") != nullptr, hasCols = Get(j, "maxCols") != nullptr;
    bool rowsOk = Int(j, where, "maxRows", f.maxRows, 1, kMaxGridSide);
    bool colsOk = Int(j, where, "maxCols", f.maxCols, 1, kMaxGridSide);
    if ((hasRows && !rowsOk) || (hasCols && !colsOk)) return std::nullopt;  // no grid to check against

    const json* squares = Get(j, "levelSquares");
    const json* grid = Get(j, "grid");
    const json* legend = Get(j, "legend");
    if (squares && grid) {
      Fail(Join(where, "grid"), "give the cells either as levelSquares or as grid, not both");
      return std::nullopt;
    }
    if (legend && !grid) Fail(Join(where, "legend"), "a legend needs a grid");

    // Grid size: from maxRows and maxCols, or from the grid's rows.
    if (grid) {
      if (!grid->is_array() || grid->empty() ||
          !std::all_of(grid->begin(), grid->end(), [](const json& r) { return r.is_string(); })) {
        Fail(Join(where, "grid"), "expected a list of rows, each a string of legend characters");
        return std::nullopt;
      }
      int rows = int(grid->size());
      // The first row sets the width, and the loop below reports each row that differs from the
      // expected one. Widths are counted in bytes, which equals cells because legend keys are
      // single ASCII characters.
      int cols = int((*grid)[0].get<std::string>().size());
      // An authored size is not overridden by the grid; the two have to agree. The grid supplies
      // just the sizes that were left out.
      if (!hasRows) f.maxRows = rows;
      if (!hasCols) f.maxCols = cols;
      if (rows != f.maxRows) {
        Fail(Join(where, "grid"), std::to_string(rows) + " rows, but maxRows is " + std::to_string(f.maxRows));
        return std::nullopt;
      }
      bool widths = true;
      for (size_t r = 0; r < grid->size(); ++r) {
        int w = int((*grid)[r].get<std::string>().size());
        if (w != f.maxCols) {
          Fail(At(Join(where, "grid"), r), std::to_string(w) + " cells, but maxCols is " + std::to_string(f.maxCols));
          widths = false;
        }
      }
      if (!widths) return std::nullopt;
      // Sizes taken from the grid did not go through the range check in Int(), so it is made here.
      // It also catches a grid of empty strings, whose width is 0.
      if (f.maxRows < 1 || f.maxRows > kMaxGridSide || f.maxCols < 1 || f.maxCols > kMaxGridSide) {
        Fail(Join(where, "grid"), "a grid has 1 to " + std::to_string(kMaxGridSide) + " rows and columns");
        return std::nullopt;
      }
    } else if (!hasRows || !hasCols) {
      Fail(Join(where, hasRows ? "maxCols" : "maxRows"), "missing: a field needs maxRows and maxCols (or a grid)");
      return std::nullopt;
    }
    const GridSize g{f.maxRows, f.maxCols};
    const size_t n = size_t(f.maxRows) * size_t(f.maxCols);

    // Every cell starts from the field's cellDefaults.
    SquareBlocks base;
    CellOrigin baseOrigin;
    if (const json* d = Get(j, "cellDefaults")) Cell(*d, Join(where, "cellDefaults"), base, baseOrigin, g, nullptr);

    // Each cell starts with the origins of the defaults, so a fault in an inherited value is
    // reported at cellDefaults and not at the cells that use it.
    std::vector<CellOrigin> origins(n, baseOrigin);
    f.levelSquares.assign(n, base);
    // Copying a SquareBlocks copies the pointer to its preset. Without separate copies,
    // recolouring the preset of one cell would recolour it in each cell filled from the defaults.
    for (auto& c : f.levelSquares)
      if (c.item) c.item = c.item->DeepCopy();  // presets from the defaults are per cell
    // The inverse of the row-major index: with 9 columns, element 11 is column 11 % 9 = 2, row 11
    // / 9 = 1.
    auto placeAt = [&](size_t i) {
      f.levelSquares[i].position = {int(i % size_t(f.maxCols)), int(i / size_t(f.maxCols))};
    };

    if (squares) {
      const std::string path = Join(where, "levelSquares");
      if (!squares->is_array()) {
        Fail(path, std::string("expected a list of cells, got ") + squares->type_name());
        return std::nullopt;
      }
      if (squares->size() != n) {
        Fail(path, std::to_string(squares->size()) + " cells for " + std::to_string(f.maxRows) + " rows x " +
                       std::to_string(f.maxCols) + " columns (" + std::to_string(n) + " expected)");
        return std::nullopt;
      }
      for (size_t i = 0; i < n; ++i) {
        // Comes before Cell() so that the place given by the index is known when an authored
        // position is compared with it.
        placeAt(i);
        std::optional<Vector2Int> pos;
        Cell((*squares)[i], At(path, i), f.levelSquares[i], origins[i], g, &pos);
        if (pos && *pos != f.levelSquares[i].position)
          Fail(At(path, i) + ".position", "position " + ShowVec(*pos) + " disagrees with index " + std::to_string(i) +
                                              " (" + ShowVec(f.levelSquares[i].position) + " expected)");
      }
    } else if (grid) {
      // Legend entries are read once, over the defaults; the grid's cells copy them.
      std::map<char, std::pair<SquareBlocks, CellOrigin>> entries;
      if (legend) {
        const std::string lpath = Join(where, "legend");
        if (!legend->is_object()) Fail(lpath, std::string("expected an object of character: cell, got ") + legend->type_name());
        else
          for (auto it = legend->begin(); it != legend->end(); ++it) {
            const std::string& k = it.key();
            const std::string epath = Join(lpath, k);
            // The unsigned casts keep bytes above 0x7f from comparing as negative. Comment keys
            // are not skipped in a legend: "_" is an ordinary cell character, and a longer key
            // such as "_note" is reported.
            if (k.size() != 1 || static_cast<unsigned char>(k[0]) < 0x20 || static_cast<unsigned char>(k[0]) > 0x7e) {
              Fail(epath, "a legend key is one printable ASCII character");
              continue;
            }
            // The entry exists from this point on even if Cell() finds faults in it, so the grid
            // rows that use the character do not add "not in the legend" messages to the real
            // problem.
            auto& [cell, origin] = entries[k[0]];
            cell = base;
            origin = baseOrigin;
            Cell(it.value(), epath, cell, origin, g, nullptr);
          }
      }
      for (size_t r = 0; r < grid->size(); ++r) {
        const std::string row = (*grid)[r].get<std::string>();
        // One set per row: a character missing from the legend is reported once for each row it
        // occurs in, with the first column where it stands.
        std::set<char> unknown;
        for (size_t c = 0; c < row.size(); ++c) {
          size_t i = r * size_t(f.maxCols) + c;
          auto e = entries.find(row[c]);
          if (e == entries.end()) {
            if (unknown.insert(row[c]).second)
              Fail(At(Join(where, "grid"), r),
                   "'" + std::string(1, row[c]) + "' (column " + std::to_string(c) + ") is not in the legend");
          } else {
            // The whole cell is replaced, position included, and the copy shares the legend's
            // preset until the next line gives it its own.
            f.levelSquares[i] = e->second.first;
            if (f.levelSquares[i].item) f.levelSquares[i].item = f.levelSquares[i].item->DeepCopy();
            origins[i] = e->second.second;
          }
          // Has to follow the copy above, which brought along the position of the legend entry.
          placeAt(i);
        }
      }
    } else {
      // With neither list nor grid the field consists of cellDefaults throughout, shaped further
      // by `cells` alone.
      for (size_t i = 0; i < n; ++i) placeAt(i);
    }

    // Per-cell overrides, by position.
    if (const json* cells = Get(j, "cells")) {
      // Overrides work over each of the three forms above and change just the keys they give. When
      // two entries name the same cell they apply in list order, so the later one wins.
      const std::string path = Join(where, "cells");
      if (!cells->is_array()) Fail(path, std::string("expected a list of cells, got ") + cells->type_name());
      else
        for (size_t k = 0; k < cells->size(); ++k) {
          const json& o = (*cells)[k];
          const std::string cpath = At(path, k);
          if (!IsObject(o, cpath, "a cell with its position")) continue;
          const json* p = Get(o, "position");
          Vector2Int pos;
          if (!p) {
            Fail(cpath + ".position", "missing: an entry of cells names its cell by position [column, row]");
            continue;
          }
          if (!IntVec(*p, cpath + ".position", pos)) continue;
          if (!g.Contains(pos)) {
            Fail(cpath + ".position", "cell " + ShowVec(pos) + " is outside " + g.Describe());
            continue;
          }
          size_t i = size_t(pos.x + pos.y * f.maxCols);
          // The position was read above; a non-null argument just tells Cell() that the key is
          // allowed here.
          std::optional<Vector2Int> ignored;
          Cell(o, cpath, f.levelSquares[i], origins[i], g, &ignored);
        }
    }

    // Skipped after any problem, because cells left half read would give misleading follow-on
    // messages.
    if (problems() == before) CheckCells(f, origins, g);
    if (problems() != before) return std::nullopt;
    return f;
  }

  // Null is returned only when `j` is not an object. Otherwise a sub-target comes back even if
  // parts of it were wrong, and Level() drops the record by the error count.
  std::shared_ptr<SubTargetContainer> SubTarget(const json& j, const std::string& where) {
    if (!IsObject(j, where, "a sub-target")) return nullptr;
    Keys(j, where, kSubTargetKeys);
    auto sub = std::make_shared<SubTargetContainer>();
    if (const json* t = Get(j, "targetTemplate")) sub->targetTemplate = Template(*t, Join(where, "targetTemplate"));
    else Fail(Join(where, "targetTemplate"), "missing: the template of the thing to collect");
    Int(j, where, "count", sub->count, 0);
    // Must stand between the two reads: preCount follows count unless the JSON gives its own.
    // WriteSubTarget relies on this when it leaves out an equal preCount.
    sub->preCount = sub->count;
    Int(j, where, "preCount", sub->preCount, 0);
    Int(j, where, "color", sub->color, 0);
    if (const json* e = Get(j, "extraObject")) {
      const std::string path = Join(where, "extraObject");
      // Null is accepted and leaves extraObject unset; it is what the full form writes when there
      // is none.
      if (e->is_null()) {
      } else if (e->is_string()) {
        sub->extraObject = AssetRef::Sprite(e->get<std::string>());
      } else if (e->is_object() && e->size() == 1 && e->contains("sprite") && (*e)["sprite"].is_string()) {
        sub->extraObject = AssetRef::Sprite((*e)["sprite"].get<std::string>());
      } else if (e->is_object() && e->size() == 1 && e->contains("template")) {
        sub->extraObject = AssetRef::Of(Template((*e)["template"], path + ".template"));
      } else {
        Fail(path, "expected a sprite name, {\"sprite\": NAME} or {\"template\": PATH}, got " + Show(*e));
      }
    }
    return sub;
  }

  // Reads the level's own values first, then target, fields and sub-targets, and last the rules
  // that tie these together. A bad field or sub-target does not stop the rest from being read.
  std::optional<LevelData> Level(const json& j, const ReadContext& ctx) {
    const std::string& where = ctx.where;
    if (!IsObject(j, where, "a level record")) return std::nullopt;
    size_t before = problems();
    Keys(j, where, kLevelKeys);
    LevelData d;
    // The caller's level number supplies both defaults. A levelNum in the JSON replaces the number
    // but does not change the default Name.
    d.levelNum = ctx.level;
    d.Name = "Level " + std::to_string(ctx.level);
    String(j, where, "Name", d.Name);
    Int(j, where, "levelNum", d.levelNum);
    Int(j, where, "targetIndex", d.targetIndex, 0);
    Enum(j, where, "limitType", d.limitType);
    Int(j, where, "limit", d.limit, 1, kMaxLimit);
    Int(j, where, "colorLimit", d.colorLimit, 2, kMaxColors);
    Int(j, where, "star1", d.star1, 0);
    Int(j, where, "star2", d.star2, 0);
    Int(j, where, "star3", d.star3, 0);
    // The comparison uses the values in effect, defaults included. A record with just "star1": 400
    // is refused, as star2 is still 300. Equal thresholds pass.
    if (d.star2 < d.star1) Fail(Join(where, "star2"), "star2 (" + std::to_string(d.star2) + ") is below star1 (" + std::to_string(d.star1) + ")");
    if (d.star3 < d.star2) Fail(Join(where, "star3"), "star3 (" + std::to_string(d.star3) + ") is below star2 (" + std::to_string(d.star2) + ")");
    Bool(j, where, "enableMarmalade", d.enableMarmalade);
    Int(j, where, "selectedTutorial", d.selectedTutorial);
    if (const json* t = Get(j, "tutorial")) {
      const std::string path = Join(where, "tutorial");
      if (IsObject(*t, path, "a tutorial: {\"text\": ID}")) {
        Keys(*t, path, kTutorialKeys);
        // `text` must be 0 or more, so -1 cannot be authored; a level without a tutorial leaves
        // out the whole key.
        if (!Get(*t, "text")) Fail(path + ".text", "missing: the id of the tutorial's text in the language files");
        else Int(*t, path, "text", d.tutorial.text, 0);
      }
    }
    if (const json* v = Get(j, "ingrCountTarget")) {
      const std::string path = Join(where, "ingrCountTarget");
      if (!v->is_array()) Fail(path, std::string("expected a list of integers, got ") + v->type_name());
      else {
        // The authored list replaces the default pair of zeros and may have any length. A bad
        // element goes in as 0, but its problem is filed already, so the record is not returned.
        d.ingrCountTarget.clear();
        for (size_t i = 0; i < v->size(); ++i) {
          int x = 0;
          IntValue((*v)[i], At(path, i), x);
          d.ingrCountTarget.push_back(x);
        }
      }
    }

    // Target: by name, or an inline entry.
    const TargetContainer* entry = nullptr;
    // The name may be given alone or inside an entry. `read` stays false when an inline entry had
    // problems, which were reported on the way, so the name checks below do not add to them.
    if (const json* t = Get(j, "target")) {
      const std::string path = Join(where, "target");
      bool read = false;
      if (t->is_string()) {
        d.target.name = t->get<std::string>();
        read = true;
      } else if (auto tc = Target(*t, path)) {
        d.target = std::move(*tc);
        read = true;
      }
      const std::string npath = t->is_string() ? path : path + ".name";
      if (read && d.target.name.empty()) {
        Fail(npath, "must not be empty");
      } else if (read && ctx.catalogue) {
        // With a catalogue the name has to be listed there, and `entry` points into it for the
        // template check below. Without one the name is compared with the kinds built into the
        // program, and `entry` stays null.
        entry = ctx.catalogue->Find(d.target.name);
        if (!entry)
          Fail(npath, "unknown target '" + d.target.name + "' (not in " + std::string(TargetEditorScriptable::kResourcePath) + ")");
      } else if (read && !TargetKinds::IsKnownKind(d.target.name)) {
        Fail(npath, "unknown target '" + d.target.name + "'" + Suggest(d.target.name, TargetKinds::kKnownKinds));
      }
    } else {
      Fail(Join(where, "target"), "missing: every level has a target, e.g. {\"name\": \"CollectItems\"}");
    }

    if (const json* fs = Get(j, "fields")) {
      const std::string path = Join(where, "fields");
      if (!fs->is_array()) Fail(path, std::string("expected a list of fields, got ") + fs->type_name());
      else if (fs->empty()) Fail(path, "a level has at least one field");
      else
        for (size_t i = 0; i < fs->size(); ++i)
          if (auto f = Field((*fs)[i], At(path, i))) d.fields.push_back(std::move(*f));
    } else {
      Fail(Join(where, "fields"), "missing: a level has at least one field");
    }
    // The index is compared with the number of fields authored, not with d.fields, which lacks
    // those that failed to read. Otherwise one bad field would also cause a false complaint about
    // the index.
    const json* fieldList = Get(j, "fields");
    const size_t authoredFields = fieldList && fieldList->is_array() ? fieldList->size() : 0;
    if (Int(j, where, "currentSublevelIndex", d.currentSublevelIndex, 0) && authoredFields > 0 &&
        size_t(d.currentSublevelIndex) >= authoredFields)
      Fail(Join(where, "currentSublevelIndex"), "the level has " + std::to_string(authoredFields) +
                                                    (authoredFields == 1 ? " field" : " fields"));

    const std::string spath = Join(where, "subTargetsContainers");
    if (const json* subs = Get(j, "subTargetsContainers")) {
      if (!subs->is_array()) Fail(spath, std::string("expected a list of sub-targets, got ") + subs->type_name());
      else
        for (size_t i = 0; i < subs->size(); ++i)
          if (auto s = SubTarget((*subs)[i], At(spath, i))) d.subTargetsContainers.push_back(std::move(s));
    }
    // The hand shows a move of the first field's presets: there must be one.
    if (d.tutorial.IsSet() && !d.fields.empty() && !FindPresetMove(d.fields.front()))
      Fail(Join(where, "tutorial"), "no swap of a preset item with its neighbour lines up three preset items of one "
                                    "colour on the first field, so there is no move to show");
    // These rules compare parts with each other, so they are tested only when each part was read
    // without a problem.
    if (problems() == before) {
      // What the target counts must be one of its kind's templates (or their layers).
      const TargetContainer& kind = entry ? *entry : d.target;
      // Holds the path of each template of the kind and of each of its layers, since a sub-target
      // may count a single layer of a block. When the catalogue has the kind, its templates are
      // used, even if the record lists others.
      std::set<std::string> allowed;
      for (const auto& t : kind.templates) {
        allowed.insert(t->path());
        for (const auto& layer : TemplateData::LayerPaths(*t)) allowed.insert(layer);
      }
      for (size_t i = 0; i < d.subTargetsContainers.size(); ++i) {
        // A kind that lists no templates leaves `allowed` empty, and then sub-targets are not
        // restricted.
        const auto& t = d.subTargetsContainers[i]->targetTemplate;
        if (!allowed.empty() && t && !allowed.contains(t->path()))
          Fail(At(spath, i) + ".targetTemplate",
               "'" + t->path() + "' is not one of the templates of target '" + kind.name + "'");
      }
      // Sub-targets with a count of 0 are allowed beside others, but one at least must be above 0
      // or the level would have no goal. An empty list fails here too.
      bool asks = std::any_of(d.subTargetsContainers.begin(), d.subTargetsContainers.end(),
                              [](const auto& s) { return s->count > 0; });
      if (!asks)
        Fail(spath, "no sub-target asks for anything: give at least one a count above 0 (the level would log 'set " +
                        d.target.name + " more than 0')");
    }
    if (problems() != before) return std::nullopt;
    return d;
  }

  // Paths start at the root here, so `where` is empty. One faulty entry makes the whole catalogue
  // unavailable, after the remaining entries have been checked too.
  std::optional<TargetEditorScriptable> Catalogue(const json& j) {
    if (!IsObject(j, "", "the target catalogue {\"targets\": [...]}")) return std::nullopt;
    size_t before = problems();
    static constexpr std::string_view keys[] = {"targets"};
    Keys(j, "", keys);
    TargetEditorScriptable cat;
    const json* ts = Get(j, "targets");
    if (!ts || !ts->is_array()) {
      Fail("targets", ts ? std::string("expected a list of target entries, got ") + ts->type_name()
                         : std::string("missing: the list of target entries"));
      return std::nullopt;
    }
    // Stores each name's index in the authored list, not in cat.targets, which falls behind once
    // an entry is skipped. The message can then name the first use correctly.
    std::map<std::string, size_t> seen;
    for (size_t i = 0; i < ts->size(); ++i) {
      auto t = Target((*ts)[i], At("targets", i));
      if (!t) continue;
      // emplace keeps the first index when a name comes again, so a third entry with that name is
      // also reported against the first.
      if (auto [it, fresh] = seen.emplace(t->name, i); !fresh)
        Fail(At("targets", i) + ".name", "'" + t->name + "' is already targets[" + std::to_string(it->second) + "]");
      cat.targets.push_back(std::move(*t));
    }
    if (problems() != before) return std::nullopt;
    return cat;
  }

 private:
  std::string file_;
  platform::ContentErrors& errs_;
  // Filled by LayerCount and shared by the fields of one level, as the reader lives for one call
  // of an entry point.
  std::map<SquareTypes, int> layerCounts_;
};

// ---- The writer ------------------------------------------------------------------------

ordered_json Num(float v) {
  // Whole values are written as integers, so a direction reads [0, -1] and not [0.0, -1.0]. The
  // size limit keeps the cast within the range of long long and leaves infinity out.
  if (std::floor(v) == v && std::fabs(v) < 1e9f) return ordered_json(static_cast<long long>(v));
  return ordered_json(v);
}
ordered_json Vec(Vector2Int v) { return ordered_json::array({v.x, v.y}); }
ordered_json Vec(Vector2 v) { return ordered_json::array({Num(v.x), Num(v.y)}); }

ordered_json WriteItem(const ItemForEditor& it, bool full) {
  // An ordered object keeps keys in the order they are assigned, so the order of the statements
  // here and in the other writers is the order in the output.
  ordered_json j = ordered_json::object();
  const ItemForEditor def;
  if (full || it.Color != def.Color) j["Color"] = it.Color;
  if (full || it.ItemType != def.ItemType) j["ItemType"] = ToString(it.ItemType);
  if (full || !it.Texture.empty()) j["Texture"] = it.Texture;
  // Just the template's path is written. `colors` and `ItemInterface` are left out because Item()
  // works them out again from the template.
  if (it.Item) j["Item"] = it.Item->path();
  else if (full) j["Item"] = nullptr;
  if (full || it.EnableMarmaladeTargets) j["EnableMarmaladeTargets"] = it.EnableMarmaladeTargets;
  if (full || !it.TargetMarmaladePositions.empty()) {
    ordered_json ps = ordered_json::array();
    for (auto p : it.TargetMarmaladePositions) ps.push_back(Vec(p));
    j["TargetMarmaladePositions"] = ps;
  }
  return j;
}

// What `c` sets over `def` (everything when full). Position only in full form.
ordered_json WriteCell(const SquareBlocks& c, const SquareBlocks& def, bool full) {
  // In the short form `def` must equal the cell the reader will start from, or the omitted values
  // would come back different. WriteField ensures this by writing the same cell as cellDefaults.
  ordered_json j = ordered_json::object();
  if (full || c.block != def.block) j["block"] = ToString(c.block);
  if (full || c.blockLayer != def.blockLayer) j["blockLayer"] = c.blockLayer;
  if (full || c.obstacle != def.obstacle) j["obstacle"] = ToString(c.obstacle);
  if (full || c.obstacleLayer != def.obstacleLayer) j["obstacleLayer"] = c.obstacleLayer;
  if (full) j["position"] = Vec(c.position);
  if (full || c.direction != def.direction) j["direction"] = Vec(c.direction);
  if (full || c.enterSquare != def.enterSquare) j["enterSquare"] = c.enterSquare;
  if (full || c.isEnterTeleport != def.isEnterTeleport) j["isEnterTeleport"] = c.isEnterTeleport;
  if (full || c.teleportCoordinatesLinked != def.teleportCoordinatesLinked)
    j["teleportCoordinatesLinked"] = Vec(c.teleportCoordinatesLinked);
  if (full || c.teleportCoordinatesLinkedBack != def.teleportCoordinatesLinkedBack)
    j["teleportCoordinatesLinkedBack"] = Vec(c.teleportCoordinatesLinkedBack);
  if (full || c.guiRect != def.guiRect)
    j["guiRect"] = ordered_json::array({Num(c.guiRect.x), Num(c.guiRect.y), Num(c.guiRect.width), Num(c.guiRect.height)});
  // A preset is written whenever there is one, without comparison to `def`. This fits because the
  // base cell that WriteField builds has no preset.
  if (c.item) j["item"] = WriteItem(*c.item, full);
  else if (full) j["item"] = nullptr;
  return j;
}

ordered_json WriteField(const FieldData& f, bool full) {
  ordered_json j = ordered_json::object();
  const FieldData def;
  if (full || f.subLevel != def.subLevel) j["subLevel"] = f.subLevel;
  // The size is written in the short form as well, because the reader cannot work it out from
  // levelSquares.
  j["maxRows"] = f.maxRows;
  j["maxCols"] = f.maxCols;
  if (full || f.noRegenLevel != def.noRegenLevel) j["noRegenLevel"] = f.noRegenLevel;
  if (full || f.row != def.row) j["row"] = f.row;
  if (full || f.bombTimer != def.bombTimer) j["bombTimer"] = f.bombTimer;

  // The commonest block and direction become the field's cellDefaults.
  SquareBlocks base;
  // An empty field has no commonest value, and max_element would return the end iterator, which
  // must not be dereferenced. In the full form `base` keeps its defaults and no cellDefaults is
  // written.
  if (!full && !f.levelSquares.empty()) {
    std::map<SquareTypes, size_t> blocks;
    std::map<std::pair<float, float>, size_t> dirs;
    for (const auto& c : f.levelSquares) {
      ++blocks[c.block];
      ++dirs[{c.direction.x, c.direction.y}];
    }
    // max_element returns the first of several equal maxima, and the map is sorted by key, so a
    // tie goes to the lowest key and the same field gives the same output each time.
    auto top = [](const auto& m) { return std::max_element(m.begin(), m.end(), [](auto& a, auto& b) { return a.second < b.second; })->first; };
    base.block = top(blocks);
    auto d = top(dirs);
    base.direction = {d.first, d.second};
    // When the commonest values are the built-in ones, nothing differs and cellDefaults is left
    // out; the reader then starts from those same values. Say 70 of 81 cells are plain EmptySquare
    // falling down: both values go here once, and each of the 70 shrinks to its kind name.
    ordered_json defaults = WriteCell(base, SquareBlocks{}, false);
    if (!defaults.empty()) j["cellDefaults"] = defaults;
  }
  ordered_json cells = ordered_json::array();
  for (const auto& c : f.levelSquares) {
    ordered_json cell = WriteCell(c, base, full);
    // A cell that differs from the base in nothing, or in its block alone, becomes a bare kind
    // name, which Cell() reads back as just the block. An entry is needed even for an unchanged
    // cell, since the reader demands rows times columns of them.
    if (!full && (cell.empty() || (cell.size() == 1 && cell.contains("block")))) cells.push_back(ToString(c.block));
    else cells.push_back(std::move(cell));
  }
  // Cells go out as a list whichever form they were read from; a grid, legend or override list is
  // not restored.
  j["levelSquares"] = std::move(cells);
  return j;
}

ordered_json WriteSubTarget(const SubTargetContainer& s, bool full) {
  ordered_json j = ordered_json::object();
  j["targetTemplate"] = s.targetTemplate ? ordered_json(s.targetTemplate->path()) : ordered_json(nullptr);
  j["count"] = s.count;
  // Left out when equal to count, the value SubTarget() gives it by itself.
  if (full || s.preCount != s.count) j["preCount"] = s.preCount;
  // A sprite takes the plain string form, while a template needs the object form so that its path
  // is not read as a sprite name.
  if (s.extraObject.IsSprite()) j["extraObject"] = s.extraObject.spriteName();
  else if (s.extraObject.IsTemplate()) j["extraObject"] = {{"template", s.extraObject.templ()->path()}};
  else if (full) j["extraObject"] = nullptr;
  if (full || s.color != 0) j["color"] = s.color;
  return j;
}

}  // namespace

// ---- Public entry points ---------------------------------------------------------------

std::optional<LevelData> ReadLevel(const json& j, const ReadContext& ctx, platform::ContentErrors& errs) {
  // The reader is temporary: problems are added to `errs` after those already there, and the
  // cached layer counts end with the call.
  return Reader(ctx.file, errs).Level(j, ctx);
}

std::optional<TargetContainer> ReadTargetContainer(const json& j, const std::string& file, const std::string& where,
                                                   platform::ContentErrors& errs) {
  return Reader(file, errs).Target(j, where);
}

std::optional<TargetEditorScriptable> ReadCatalogue(const json& j, const std::string& file, platform::ContentErrors& errs) {
  return Reader(file, errs).Catalogue(j);
}

// Writes each key, empty ones included, with no short form. Null templates are skipped, since the
// reader accepts only paths in that list.
ordered_json WriteTargetContainer(const TargetContainer& t) {
  ordered_json j = ordered_json::object();
  j["name"] = t.name;
  j["Description"] = t.Description;
  j["descriptionLocalizationRefrence"] = t.descriptionLocalizationRefrence;
  j["FailedDescription"] = t.FailedDescription;
  j["failedLocalizationRefrence"] = t.failedLocalizationRefrence;
  ordered_json ts = ordered_json::array();
  for (const auto& tp : t.templates)
    if (tp) ts.push_back(tp->path());
  j["templates"] = std::move(ts);
  return j;
}

ordered_json WriteCatalogue(const TargetEditorScriptable& c) {
  ordered_json ts = ordered_json::array();
  for (const auto& t : c.targets) ts.push_back(WriteTargetContainer(t));
  // The inner braces form one key and value pair, which the JSON library turns into an object with
  // the single key "targets", the shape Catalogue() expects.
  return {{"targets", std::move(ts)}};
}

ordered_json WriteLevel(const LevelData& d, WriteOptions options) {
  const bool full = options.full;
  // Level() also starts from a default-built LevelData, so a value omitted for being equal to this
  // one is restored on reading.
  const LevelData def;
  ordered_json j = ordered_json::object();
  j["Name"] = d.Name;
  j["levelNum"] = d.levelNum;
  // The short form keeps just the target's name; its texts and templates remain the catalogue's,
  // to be found by that name. It is still written as an object, which the reader takes as an
  // inline entry.
  j["target"] = full ? WriteTargetContainer(d.target) : ordered_json{{"name", d.target.name}};
  if (full || d.targetIndex != def.targetIndex) j["targetIndex"] = d.targetIndex;
  j["limitType"] = ToString(d.limitType);
  j["limit"] = d.limit;
  j["colorLimit"] = d.colorLimit;
  j["star1"] = d.star1;
  j["star2"] = d.star2;
  j["star3"] = d.star3;
  if (full || d.enableMarmalade != def.enableMarmalade) j["enableMarmalade"] = d.enableMarmalade;
  if (full || d.ingrCountTarget != def.ingrCountTarget) j["ingrCountTarget"] = d.ingrCountTarget;
  if (full || d.selectedTutorial != def.selectedTutorial) j["selectedTutorial"] = d.selectedTutorial;
  // Left out when unset even in the full form, because the reader refuses a text id of -1.
  if (d.tutorial.IsSet()) j["tutorial"] = ordered_json{{"text", d.tutorial.text}};
  if (full || d.currentSublevelIndex != def.currentSublevelIndex) j["currentSublevelIndex"] = d.currentSublevelIndex;
  ordered_json subs = ordered_json::array();
  // Null sub-targets are dropped, so the positions in the output can differ from those in the
  // record when there are any.
  for (const auto& s : d.subTargetsContainers)
    if (s) subs.push_back(WriteSubTarget(*s, full));
  j["subTargetsContainers"] = std::move(subs);
  ordered_json fields = ordered_json::array();
  for (const auto& f : d.fields) fields.push_back(WriteField(f, full));
  j["fields"] = std::move(fields);
  return j;
}

}  // namespace Quillet::Scripts::Level::Format
