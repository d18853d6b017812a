#pragma once
// The JSON form of level records, the level list and the target catalogue (described for
// designers in docs/level-format.md).
//
// Readers report every problem with the file, the JSON path of the field and the reason
// ("Levels/Level_3.json", "fields[0].levelSquares[12].block", "unknown square kind
// 'Sugar'") and return nothing when there was any, so a bad record is refused whole.
// Writers produce the canonical form the readers accept, defaults left out unless asked.
#include "level/LevelData.h"
#include "platform/Content.h"
#include "level/TargetContainer.h"
#include "level/TargetEditorScriptable.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace Quillet::Scripts::Level::Format {

// Largest grid side a field may have.
constexpr int kMaxGridSide = 32;
// Item colours the game has (colorLimit is at most this).
constexpr int kMaxColors = 6;
// Moves or seconds of a level; more would never run out in play.
constexpr int kMaxLimit = 9999;

struct ReadContext {
  std::string file;   // as reported: "Levels/Level_3.json"
  std::string where;  // JSON path of the record inside the file: "" or "levels[2]"
  int level = 0;      // level number the record is read for (default of levelNum and Name)
  // The catalogue that target names must be in; null: they must be known target kinds.
  const TargetEditorScriptable* catalogue = nullptr;
};

std::optional<LevelData> ReadLevel(const nlohmann::json& j, const ReadContext& ctx, platform::ContentErrors& errs);

// A catalogue entry, or a level's inline target; `where` is its JSON path.
std::optional<TargetContainer> ReadTargetContainer(const nlohmann::json& j, const std::string& file,
                                                   const std::string& where, platform::ContentErrors& errs);

// The whole catalogue file: { "targets": [ entry, ... ] }.
std::optional<TargetEditorScriptable> ReadCatalogue(const nlohmann::json& j, const std::string& file,
                                                    platform::ContentErrors& errs);

struct WriteOptions {
  // Every field, defaults included, and the target's full entry; otherwise only what
  // differs from the defaults, a field's common cell as "cellDefaults", and the target by
  // name (at play the catalogue's entry replaces it anyway).
  bool full = false;
};

nlohmann::ordered_json WriteLevel(const LevelData& level, WriteOptions options = {});
nlohmann::ordered_json WriteTargetContainer(const TargetContainer& entry);
nlohmann::ordered_json WriteCatalogue(const TargetEditorScriptable& catalogue);

}  // namespace Quillet::Scripts::Level::Format
