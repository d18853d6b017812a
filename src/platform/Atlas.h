#pragma once
// The texture atlas: every picture the game shows is drawn in code (Canvas) at start-up,
// named like the sprite the game asks for, and packed into 2048-pixel-wide pages.
//
// Pages hold RGBA8 with straight alpha (blend them as SDL_BLENDMODE_BLEND does), rows
// from the top. Each sprite sits in its page with 2 pixels of padding filled by repeating
// its own edge pixels, so bilinear sampling at its border never reads a neighbour.
//
// The process-wide atlas (Get) is built on first use from the contents registered with
// RegisterContents (the game's art registers itself from a static initialiser), or read
// from the start-up cache (BuildCache) when this build of the code made it before. Building
// is deterministic: same contents, same page bytes, whatever the number of threads.
#include "platform/Canvas.h"
#include "platform/Math.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct RectInt {
  int x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const RectInt&) const = default;
  constexpr bool Overlaps(const RectInt& o) const {
    return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
  }
};

// 9-slice insets in pixels of the sprite's picture: the corners keep their size, the
// edges stretch one way, the middle both ways. All zero: not sliced.
struct SpriteBorder {
  int left = 0, top = 0, right = 0, bottom = 0;
  constexpr bool operator==(const SpriteBorder&) const = default;
  constexpr bool any() const { return left || top || right || bottom; }
};

struct SpriteOptions {
  // Where the sprite's transform sits on the picture, as a fraction of its size, measured
  // like world space: (0, 0) is the bottom-left corner, (1, 1) the top-right.
  Vector2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100.f;
  SpriteBorder border;
};

struct Sprite {
  std::string name;
  int page = 0;
  RectInt rect;  // in the page's pixels, origin top-left, y down
  Vector2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100.f;
  SpriteBorder border;

  // Size in world units at scale 1.
  Vector2 worldSize() const { return {float(rect.width) / pixelsPerUnit, float(rect.height) / pixelsPerUnit}; }
};

struct AtlasPage {
  int width = 0, height = 0;
  std::vector<Rgba8> pixels;  // straight alpha, row-major from the top
  const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(pixels.data()); }
  int pitch() const { return width * 4; }
};

class Atlas;

// Collects named pictures (drawn now or by a paint function run at build time, several at
// once) and packs them.
class AtlasBuilder {
 public:
  using PaintFn = std::function<Canvas()>;
  // A second picture under a name already taken is refused and logged.
  void Add(std::string name, PaintFn paint, SpriteOptions options = {});
  void Add(std::string name, Canvas picture, SpriteOptions options = {});
  // `name` shows the same pixels as `target` (added before or after).
  void AddAlias(std::string name, std::string target);
  bool Has(std::string_view name) const;
  size_t size() const { return entries_.size() + aliases_.size(); }

  // Paints (with up to `threads` threads, 0 = one per core) and packs everything. A
  // `scale` below 1 stores every picture that much smaller (area-averaged) with its pixels
  // per unit, pivot and slices scaled alike, so sprites keep their size in the world.
  Atlas Build(int threads = 0, float scale = 1.f) const;

 private:
  struct Entry {
    std::string name;
    PaintFn paint;
    Canvas picture;
    SpriteOptions options;
  };
  std::vector<Entry> entries_;
  std::vector<std::pair<std::string, std::string>> aliases_;
};

class Atlas {
 public:
  static constexpr int kPageSize = 2048;
  static constexpr int kPadding = 2;

  // The process-wide atlas, built on first use (thread-safe).
  static const Atlas& Get();
  // Adds a part of the process-wide atlas's contents; parts are added in key order.
  // Register before the first Get().
  static void RegisterContents(std::string key, std::function<void(AtlasBuilder&)> contents);
  // A fresh atlas from the registered contents (what Get() builds).
  static Atlas BuildRegistered(int threads = 0);
  // The scale the process-wide atlas stores its pictures at (1 by default; a window that
  // shows them smaller asks for less). Set before the first Get().
  static void SetRegisteredScale(float scale);
  static float RegisteredScale();

  std::optional<Sprite> Find(std::string_view name) const;
  // The same without a copy; null when there is no such sprite.
  const Sprite* Lookup(std::string_view name) const;
  bool Has(std::string_view name) const { return Lookup(name) != nullptr; }
  std::vector<std::string> Names() const;  // sorted, aliases included
  size_t size() const { return sprites_.size(); }
  bool IsAlias(std::string_view name) const;

  int pageCount() const { return int(pages_.size()); }
  // The page's pixels. An atlas read from a file reads them on first use, and may let
  // them go again (ReleasePixels) once the renderer holds its own copy; the next call
  // reads them back. Not for use from several threads while pixels are let go.
  const AtlasPage& page(int i) const;
  int pageWidth(int i) const { return pages_.at(size_t(i)).width; }
  int pageHeight(int i) const { return pages_.at(size_t(i)).height; }
  // Copies `rows` rows of the page from row `y` into `out` (width() pixels a row), from
  // memory or, when the pixels are not held, straight from the atlas's file. False when
  // they cannot be read (out is then transparent).
  bool ReadRows(int page, int y, int rows, Rgba8* out) const;
  // Frees the page's pixels when they can be read back from the atlas's file; otherwise
  // does nothing.
  void ReleasePixels(int i) const;
  bool BackedByFile() const { return !file_.empty(); }

  // The whole atlas (sprite table and pages) as the bytes of an atlas file.
  std::vector<uint8_t> FileBytes() const;
  // An atlas whose table comes from the file at `path` and whose pixels are read from it
  // when needed; nothing when the file is missing, of another format or inconsistent.
  static std::optional<Atlas> ReadFile(const std::string& path);
  // The key the process-wide atlas is cached under: the builds of the code that paints
  // and packs it; empty when a part cannot be tied to a build (then it is not cached).
  static std::string RegisteredKey();
  // A copy of one sprite's pixels (empty canvas when there is no such sprite).
  Canvas Picture(std::string_view name) const;
  // FNV-1a over the pages and the sprite table.
  uint64_t Hash() const;
  // The named sprites side by side in cells of cellPx (scaled down to fit, never up),
  // `columns` to a row, over `background`. For previews.
  Canvas ContactSheet(const std::vector<std::string>& names, int cellPx, int columns, Color background) const;

 private:
  friend class AtlasBuilder;
  void LoadPixels(size_t i) const;
  bool ReadAt(uint64_t offset, void* out, size_t bytes) const;
  // Pages are mutable so that a file-backed atlas can read and free pixels on demand.
  mutable std::vector<AtlasPage> pages_;
  std::string file_;                  // the atlas file the pixels can be read from
  std::shared_ptr<std::FILE> fileHandle_;  // ... held open from the moment it was read
  std::vector<uint64_t> pageOffsets_;  // where each page's pixels start in it
  std::map<std::string, Sprite, std::less<>> sprites_;
  std::map<std::string, std::string, std::less<>> aliasOf_;
};

}  // namespace platform
