#pragma once
// What every fuzz target shares: quiet logs, the shipped content as the resource root
// (readers look templates up by path), and the input as text.
#include "platform/JsonRead.h"
#include "platform/Resources.h"

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace fuzz {

inline void Setup() {
  static const bool once = [] {
    spdlog::set_level(spdlog::level::off);
    platform::Resources::SetRoot(GD_CONTENT_DIR);
    return true;
  }();
  (void)once;
}

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// The input parsed as the game parses outside JSON, or nothing.
inline std::optional<nlohmann::json> Json(const uint8_t* data, size_t size) {
  Setup();
  std::string error;
  return platform::Json::Parse(Text(data, size), error);
}

}  // namespace fuzz
