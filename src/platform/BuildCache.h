#pragma once
// Start-up products cached on disk: what the program makes in code at every start (the
// texture atlas, the synthesised sounds) is written once to the user's cache folder and
// read back on later starts.
//
// A product is keyed by the build of the code that makes it: the GNU build ID of the
// loaded module (program or shared library) that holds a given function. A rebuilt module
// has another ID, so a stale file is never read; when a new one is stored, the same product
// of all but the two newest other builds is removed. Without a folder, or for a module
// without a build ID, nothing is cached and the products are made as before.
//
// Files are written to a temporary name and renamed into place, so a reader (another
// running copy of the game) sees the whole file or none.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class BuildCache {
 public:
  // The folder cached files live in; empty turns the cache off (the default).
  static void SetFolder(std::string folder);
  static const std::string& Folder();

  // The build ID (hex) of the loaded module holding `code`; empty when it has none.
  static std::string ModuleBuildId(const void* code);

  // The path a product of this name and key lives at, or empty when the cache is off or
  // the key is empty. `name` is a plain file-name stem ("atlas").
  static std::string PathFor(std::string_view name, std::string_view key);
  // The product's bytes, or nothing when it is not cached.
  static std::optional<std::vector<uint8_t>> Load(std::string_view name, std::string_view key);
  // Stores the bytes (and removes the same product of older keys); false when the cache
  // is off or the file cannot be written (logged once per product, the game goes on).
  static bool Store(std::string_view name, std::string_view key, const void* data, size_t size);
};

// Gives freed memory back to the system (after big start-up work done on several
// threads, whose arenas otherwise keep it). Does nothing where the C library cannot.
void ReturnFreedMemory();

}  // namespace platform
