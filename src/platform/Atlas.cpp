/*
 * Paints named pictures on several threads, packs them onto shared pages and serves sprites and
 * pixels from the result. Registered parts fill a builder in key order; Build then paints,
 * optionally shrinks, sorts and places the pictures, and resolves aliases last. Get first tries a
 * cached file whose key hashes build ids, part keys and the scale, and otherwise builds the atlas
 * and tries to store it. A file-backed atlas keeps its table in memory and its file open, so page
 * pixels can be dropped and read back by offset.
 */
#include "platform/Atlas.h"

#include "platform/BuildCache.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <exception>
#include <mutex>
#include <thread>

namespace platform {

// ---------------------------------------------------------------------------------------
// Builder

void AtlasBuilder::Add(std::string name, PaintFn paint, SpriteOptions options) {
  if (Has(name)) {
    Log::Warn("Atlas: sprite \"{}\" added twice, keeping the first", name);
    return;
  }
  // The empty canvas is a placeholder: Build puts the painted result in a slot of its own, so the
  // builder stays unchanged and can build again.
  entries_.push_back({std::move(name), std::move(paint), Canvas{}, options});
}

void AtlasBuilder::Add(std::string name, Canvas picture, SpriteOptions options) {
  if (Has(name)) {
    Log::Warn("Atlas: sprite \"{}\" added twice, keeping the first", name);
    return;
  }
  // A null paint function marks a ready picture, which Build copies instead of calling anything.
  entries_.push_back({std::move(name), nullptr, std::move(picture), options});
}

// The target is not checked here, as it may be added later; Build looks it up once the painted
// sprites are in the table.
void AtlasBuilder::AddAlias(std::string name, std::string target) {
  if (Has(name)) {
    Log::Warn("Atlas: sprite \"{}\" added twice, keeping the first", name);
    return;
  }
  aliases_.emplace_back(std::move(name), std::move(target));
}

// Entries and aliases share one set of names, so both lists are scanned. Build relies on this: the
// name breaks ties in its sort and keys the sprite table.
bool AtlasBuilder::Has(std::string_view name) const {
  for (const Entry& e : entries_)
    if (e.name == name) return true;
  for (const auto& a : aliases_)
    if (a.first == name) return true;
  return false;
}

namespace {

// Copies a picture into a page at (x, y) and repeats its edge pixels into the padding.
void Blit(AtlasPage& page, const Canvas& pic, int x, int y, int pad) {
  const int w = pic.width(), h = pic.height();
  // Clamping the source position does the repeating: for a 10-pixel-wide picture and pad 2, px
  // runs from -2 to 11, with -2 and -1 reading column 0 and 10 and 11 reading column 9. The
  // picture must not be empty, or clamp would get an upper bound of -1.
  for (int py = -pad; py < h + pad; ++py) {
    int sy = std::clamp(py, 0, h - 1);
    int dy = y + py;
    if (dy < 0 || dy >= page.height) continue;
    for (int px = -pad; px < w + pad; ++px) {
      int dx = x + px;
      if (dx < 0 || dx >= page.width) continue;
      page.pixels[size_t(dy) * size_t(page.width) + size_t(dx)] = pic.At(std::clamp(px, 0, w - 1), sy);
    }
  }
}

}  // namespace

Atlas AtlasBuilder::Build(int threads, float scale) const {
  // NaN would pass through clamp unchanged, so a scale that is not finite becomes 1 first.
  scale = std::isfinite(scale) ? std::clamp(scale, 0.125f, 1.f) : 1.f;
  // Paint. Each paint function is independent, so they run side by side; results land in
  // their own slots, so the order of completion does not matter.
  std::vector<Canvas> pics(entries_.size());
  // Each counter hands an index to exactly one thread. The shrinking pass needs its own, as the
  // first is past the end once painting is done.
  std::atomic<size_t> next{0}, nextScaled{0};
  auto work = [&] {
    for (size_t i = next++; i < entries_.size(); i = next++) {
      const Entry& e = entries_[i];
      if (!e.paint) { pics[i] = e.picture; continue; }
      // An exception leaving a pool thread would end the process. Caught here, it leaves the slot
      // empty, and packing logs and skips that sprite.
      try {
        pics[i] = e.paint();
      } catch (const std::exception& ex) {
        Log::Error("Atlas: painting \"{}\" failed: {}", e.name, ex.what());
      }
    }
  };
  auto shrink = [&] {
    for (size_t i = nextScaled++; i < entries_.size(); i = nextScaled++) {
      if (scale >= 1.f || pics[i].empty()) continue;
      const Canvas& big = pics[i];
      // At least one pixel is kept each way: a width of 3 at scale 0.125 gives 0.375, which rounds
      // to 0 and is raised to 1.
      Canvas small(std::max(1, int(std::lround(float(big.width()) * scale))),
                   std::max(1, int(std::lround(float(big.height()) * scale))));
      small.DrawScaled(big, {0, 0, float(small.width()), float(small.height())});
      // The big picture is overwritten only after it has been drawn from, since `big` refers to
      // this same slot.
      pics[i] = std::move(small);
    }
  };
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  int n = threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
  n = std::clamp(n, 1, 16);
  std::vector<std::thread> pool;
  // Counting from 1 leaves a share for the calling thread, which runs the same loop below; with n
  // at 1 no thread is started.
  for (int t = 1; t < n; ++t) pool.emplace_back(work);
  work();
  // All painting must be finished before shrinking starts, as that pass reads slots filled by
  // other threads.
  for (std::thread& t : pool) t.join();
  if (scale < 1.f) {
    pool.clear();
    for (int t = 1; t < n; ++t) pool.emplace_back(shrink);
    shrink();
    for (std::thread& t : pool) t.join();
  }

  // Pack: tallest first into shelves, left to right, a new page when one is full.
  const int pad = Atlas::kPadding, size = Atlas::kPageSize;
  std::vector<size_t> order;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Canvas& p = pics[i];
    // Skipped sprites never enter `order`, so they get neither a place nor a table row, and an
    // alias to one is reported as missing its target.
    if (p.empty()) {
      Log::Error("Atlas: sprite \"{}\" has no picture", entries_[i].name);
      continue;
    }
    if (p.width() + 2 * pad > size || p.height() + 2 * pad > size) {
      Log::Error("Atlas: sprite \"{}\" ({}x{}) does not fit a page", entries_[i].name, p.width(), p.height());
      continue;
    }
    order.push_back(i);
  }
  // Ties fall through to the name, which is unique, so the order is fully determined. Without it
  // std::sort could order equal sizes either way and the page bytes could differ.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (pics[a].height() != pics[b].height()) return pics[a].height() > pics[b].height();
    if (pics[a].width() != pics[b].width()) return pics[a].width() > pics[b].width();
    return entries_[a].name < entries_[b].name;
  });

  Atlas atlas;
  struct Place { size_t entry; int page, x, y; };
  std::vector<Place> places;
  std::vector<int> usedHeight;
  int page = -1, shelfX = 0, shelfY = 0, shelfH = 0;
  // Two pictures 1020 wide and 100 high take 1024x104 with padding and land at x 2 and 1026. A
  // third finds shelfX at 2048, so it opens a shelf at shelfY 104 and lands at (2, 106).
  for (size_t i : order) {
    int w = pics[i].width() + 2 * pad, h = pics[i].height() + 2 * pad;
    if (page < 0 || shelfX + w > size) {  // next shelf
      shelfY += shelfH;
      shelfX = 0;
      shelfH = 0;
    }
    // Tested after the shelf step, because moving down a shelf is what can push the sprite past
    // the bottom. The first sprite also comes through here, since page starts at -1.
    if (page < 0 || shelfY + h > size) {  // next page
      ++page;
      usedHeight.push_back(0);
      shelfX = shelfY = shelfH = 0;
    }
    places.push_back({i, page, shelfX + pad, shelfY + pad});
    shelfX += w;
    shelfH = std::max(shelfH, h);
    usedHeight[size_t(page)] = std::max(usedHeight[size_t(page)], shelfY + h);
  }
  // For example, a single shelf of pictures 101 rows high uses 105 rows with padding, and (105 +
  // 7) / 8 * 8 gives a page of 112.
  for (int used : usedHeight) {
    AtlasPage p;
    p.width = size;
    // As tall as its sprites need (rounded to 8 rows), not a power of two: a page is held
    // twice (here and in the renderer's texture), and the unused rows of a 2048-row page
    // were most of the window's memory.
    p.height = std::min(size, (used + 7) / 8 * 8);
    p.pixels.assign(size_t(p.width) * size_t(p.height), Rgba8{});
    atlas.pages_.push_back(std::move(p));
  }
  for (const Place& pl : places) {
    const Entry& e = entries_[pl.entry];
    const Canvas& pic = pics[pl.entry];
    Blit(atlas.pages_[size_t(pl.page)], pic, pl.x, pl.y, pad);
    Sprite s;
    s.name = e.name;
    s.page = pl.page;
    // The rectangle leaves the padding out, so lookups and copies see only the picture itself.
    s.rect = {pl.x, pl.y, pic.width(), pic.height()};
    s.pivot = e.options.pivot;
    // Scaling this with the pixels keeps the world size: 200 pixels at 100 per unit is 2 units,
    // and at scale 0.5 it is 100 pixels at 50 per unit, still 2. The pivot is a fraction and needs
    // no change.
    s.pixelsPerUnit = (e.options.pixelsPerUnit > 0 ? e.options.pixelsPerUnit : 100.f) * scale;
    s.border = e.options.border;
    if (scale < 1.f) {
      // A border that was set stays at least 1 pixel and a zero one stays zero, so shrinking never
      // switches slicing on or off.
      auto scaled = [&](int v) { return std::max(v > 0 ? 1 : 0, int(std::lround(float(v) * scale))); };
      s.border = {scaled(s.border.left), scaled(s.border.top), scaled(s.border.right), scaled(s.border.bottom)};
    }
    atlas.sprites_.emplace(s.name, std::move(s));
  }
  for (const auto& [name, target] : aliases_) {
    auto it = atlas.sprites_.find(target);
    if (it == atlas.sprites_.end()) {
      Log::Error("Atlas: alias \"{}\" names missing sprite \"{}\"", name, target);
      continue;
    }
    // An alias is a full copy of the target's row under another name; both point at the same page
    // rectangle and no pixels are copied.
    Sprite s = it->second;
    s.name = name;
    atlas.sprites_.emplace(name, std::move(s));
    atlas.aliasOf_.emplace(name, target);
  }
  return atlas;
}

// ---------------------------------------------------------------------------------------
// Atlas

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::function<void(AtlasBuilder&)>> parts;
};

// A local static is made on first call, so static initialisers in other files can register parts
// whatever order they run in.
Registry& TheRegistry() {
  static Registry r;
  return r;
}

}  // namespace

void Atlas::RegisterContents(std::string key, std::function<void(AtlasBuilder&)> contents) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // Registering under a key already in use replaces the earlier part.
  r.parts[std::move(key)] = std::move(contents);
}

namespace {
std::atomic<float> g_registeredScale{1.f};
}

void Atlas::SetRegisteredScale(float scale) {
  // The same limits as in Build, applied here too so that RegisteredKey hashes the scale that is
  // really used.
  g_registeredScale = std::isfinite(scale) ? std::clamp(scale, 0.125f, 1.f) : 1.f;
}

float Atlas::RegisteredScale() { return g_registeredScale; }

Atlas Atlas::BuildRegistered(int threads) {
  AtlasBuilder builder;
  {
    Registry& r = TheRegistry();
    // The lock is held while the parts run and is not recursive, so a part must not call
    // RegisterContents. Painting happens later, outside the lock.
    std::lock_guard lock(r.mutex);
    for (auto& [key, fn] : r.parts) fn(builder);
  }
  if (builder.size() == 0) Log::Warn("Atlas: no pictures registered");
  return builder.Build(threads, RegisteredScale());
}

namespace {
// Bumped whenever the atlas file's layout changes.
constexpr uint32_t kFileVersion = 1;
constexpr char kFileMagic[8] = {'G', 'D', 'A', 'T', 'L', 'A', 'S', '\n'};

// Takes the running hash and returns the new one, so calls can be chained over several fields;
// nothing marks where one field ends.
uint64_t Fnv(uint64_t h, const void* data, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

// Plain appends and bounded reads of the atlas file's fields.
struct Writer {
  std::vector<uint8_t> out;
  // Copies the value's raw bytes in the machine's own byte order, so it suits only plain types
  // such as integers and floats.
  template <class T>
  void Put(const T& v) {
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), b, b + sizeof v);
  }
  // Strings need this overload: their characters follow a 32-bit length, which is how GetString
  // knows where to stop.
  void Put(const std::string& s) {
    Put(uint32_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
};

struct Reader {
  const std::vector<uint8_t>& in;
  size_t at = 0;
  // Once false it stays false and each later read returns a zero or empty value, so callers can
  // read a run of fields and check once.
  bool ok = true;
  template <class T>
  T Get() {
    T v{};
    // `at` never passes the end, so the unsigned subtraction cannot wrap.
    if (!ok || in.size() - at < sizeof v) {
      ok = false;
      return v;
    }
    std::memcpy(&v, in.data() + at, sizeof v);
    at += sizeof v;
    return v;
  }
  std::string GetString() {
    const uint32_t n = Get<uint32_t>();
    // The length comes from the file, so it is bounded before anything is allocated for it.
    if (!ok || n > 4096 || in.size() - at < n) {
      ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(in.data() + at), n);
    at += n;
    return s;
  }
};

// GetSprite must read the fields in this same order. The name is left to the caller, which writes
// it ahead of the row.
void PutSprite(Writer& w, const Sprite& s) {
  w.Put(int32_t(s.page));
  for (int v : {s.rect.x, s.rect.y, s.rect.width, s.rect.height, s.border.left, s.border.top, s.border.right,
                s.border.bottom})
    w.Put(int32_t(v));
  for (float f : {s.pivot.x, s.pivot.y, s.pixelsPerUnit}) w.Put(f);
}

Sprite GetSprite(Reader& r) {
  Sprite s;
  s.page = r.Get<int32_t>();
  int v[8];
  for (int& x : v) x = r.Get<int32_t>();
  s.rect = {v[0], v[1], v[2], v[3]};
  s.border = {v[4], v[5], v[6], v[7]};
  s.pivot.x = r.Get<float>();
  s.pivot.y = r.Get<float>();
  s.pixelsPerUnit = r.Get<float>();
  return s;
}

// Does nothing when called; only its address is used, by RegisteredKey, to find the build id of
// the module holding this code.
void PackingCode() {}
}  // namespace

const Atlas& Atlas::Get() {
  static const Atlas atlas = [] {
    const std::string key = RegisteredKey();
    const std::string path = BuildCache::PathFor("atlas", key);
    if (!path.empty()) {
      if (std::optional<Atlas> cached = ReadFile(path)) {
        Log::Info("Atlas read from the cache: {} sprites, pages: {}", cached->size(), cached->pageCount());
        return std::move(*cached);
      }
    }
    Atlas a = BuildRegistered();
    // The painting threads' arenas would otherwise keep what the pictures took.
    ReturnFreedMemory();
    Log::Info("Atlas built: {} sprites, pages: {}", a.size(), a.pageCount());
    if (!path.empty()) {
      const std::vector<uint8_t> bytes = a.FileBytes();
      if (BuildCache::Store("atlas", key, bytes.data(), bytes.size())) {
        // Read the table back so the pixels can be let go once the renderer has them.
        if (std::optional<Atlas> stored = ReadFile(path); stored && stored->Hash() == a.Hash()) {
          // Comparing hashes has made the stored atlas read all its pages, so equality shows that
          // the file gives back the same pixels. The result has a file behind it and its pixels
          // can be released; when storing or comparing fails, the plain built atlas is returned
          // and ReleasePixels does nothing on it.
          stored->pages_ = std::move(a.pages_);
          return std::move(*stored);
        }
      }
    }
    return a;
  }();
  return atlas;
}

std::string Atlas::RegisteredKey() {
  uint64_t h = Fnv(1469598103934665603ull, &kFileVersion, sizeof kFileVersion);
  const float scale = RegisteredScale();
  // The scale changes the stored pixels, so each scale needs a key of its own.
  h = Fnv(h, &scale, sizeof scale);
  auto mixId = [&](const void* code) {
    const std::string id = BuildCache::ModuleBuildId(code);
    h = Fnv(h, id.data(), id.size());
    return !id.empty();
  };
  if (!mixId(reinterpret_cast<const void*>(&PackingCode))) return {};
  Registry& r = TheRegistry();
  // The map is walked in key order, so the hash does not depend on the order of registration.
  std::lock_guard lock(r.mutex);
  if (r.parts.empty()) return {};
  for (auto& [key, fn] : r.parts) {
    using Plain = void (*)(AtlasBuilder&);
    // target finds only a plain function pointer. Even a lambda without captures is held under its
    // own type and gives null, which turns caching off for the whole atlas.
    const Plain* target = fn.target<Plain>();
    if (!target || !*target) return {};  // a closure: no build to tie it to
    // The extra byte is the string's terminating zero, which separates the part's key from the
    // build id hashed after it.
    h = Fnv(h, key.data(), key.size() + 1);
    if (!mixId(reinterpret_cast<const void*>(*target))) return {};
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

// Layout: magic, version, three counts, page sizes, sprite rows, alias pairs, then the pixels of
// each page in order. No offsets are written; ReadFile works them out from the page sizes.
std::vector<uint8_t> Atlas::FileBytes() const {
  Writer w;
  w.out.insert(w.out.end(), kFileMagic, kFileMagic + sizeof kFileMagic);
  w.Put(kFileVersion);
  w.Put(uint32_t(pages_.size()));
  w.Put(uint32_t(sprites_.size()));
  w.Put(uint32_t(aliasOf_.size()));
  for (const AtlasPage& p : pages_) {
    w.Put(int32_t(p.width));
    w.Put(int32_t(p.height));
  }
  for (const auto& [name, s] : sprites_) {
    w.Put(name);
    PutSprite(w, s);
  }
  for (const auto& [name, target] : aliasOf_) {
    w.Put(name);
    w.Put(target);
  }
  for (size_t i = 0; i < pages_.size(); ++i) {
    // Goes through page() so that released pixels are read back before they are written out.
    const AtlasPage& p = page(int(i));
    const auto* b = reinterpret_cast<const uint8_t*>(p.pixels.data());
    w.out.insert(w.out.end(), b, b + p.pixels.size() * sizeof(Rgba8));
  }
  // A member of a local is not moved on return by itself; without std::move the whole buffer would
  // be copied.
  return std::move(w.out);
}

std::optional<Atlas> Atlas::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  // tellg gives -1 on failure, so the test below covers both that and an empty file.
  const std::streamoff fileSize = in.tellg();
  if (fileSize <= 0) return std::nullopt;
  in.seekg(0);
  // The table sits before the pixels and is small; read a bounded head.
  std::vector<uint8_t> head(size_t(std::min<std::streamoff>(fileSize, 1 << 20)));
  if (!in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()))) return std::nullopt;
  Reader r{head};
  if (head.size() < sizeof kFileMagic || std::memcmp(head.data(), kFileMagic, sizeof kFileMagic) != 0)
    return std::nullopt;
  r.at = sizeof kFileMagic;
  if (r.Get<uint32_t>() != kFileVersion) return std::nullopt;
  const uint32_t pages = r.Get<uint32_t>(), sprites = r.Get<uint32_t>(), aliases = r.Get<uint32_t>();
  // Aliases have rows in the sprite table as well, so their count cannot exceed the sprite count.
  // The limits also bound the loops below.
  if (!r.ok || pages > 64 || sprites > 100000 || aliases > sprites) return std::nullopt;
  Atlas a;
  for (uint32_t i = 0; i < pages && r.ok; ++i) {
    AtlasPage p;
    p.width = r.Get<int32_t>();
    p.height = r.Get<int32_t>();
    if (p.width <= 0 || p.height <= 0 || p.width > kPageSize || p.height > kPageSize) return std::nullopt;
    a.pages_.push_back(std::move(p));
  }
  for (uint32_t i = 0; i < sprites && r.ok; ++i) {
    std::string name = r.GetString();
    Sprite s = GetSprite(r);
    // The page index is checked before it is used to fetch the page, and the rectangle is then
    // checked against that page's size, so later pixel reads stay inside it.
    if (!r.ok || s.page < 0 || size_t(s.page) >= a.pages_.size()) return std::nullopt;
    const AtlasPage& p = a.pages_[size_t(s.page)];
    if (s.rect.x < 0 || s.rect.y < 0 || s.rect.width < 0 || s.rect.height < 0 || s.rect.x + s.rect.width > p.width ||
        s.rect.y + s.rect.height > p.height)
      return std::nullopt;
    s.name = name;
    a.sprites_.emplace(std::move(name), std::move(s));
  }
  for (uint32_t i = 0; i < aliases && r.ok; ++i) {
    std::string name = r.GetString();
    std::string target = r.GetString();
    a.aliasOf_.emplace(std::move(name), std::move(target));
  }
  if (!r.ok) return std::nullopt;
  // The reader now stands at the end of the tables, where the first page's pixels begin. A
  // 2048x112 page moves the offset on by 2048 * 112 * 4 = 917504 bytes.
  uint64_t offset = r.at;
  for (const AtlasPage& p : a.pages_) {
    a.pageOffsets_.push_back(offset);
    offset += uint64_t(p.width) * uint64_t(p.height) * sizeof(Rgba8);
  }
  if (offset != uint64_t(fileSize)) return std::nullopt;  // cut short or padded: not ours
  // Kept open: pixels are read from this very file even if it is replaced or removed
  // meanwhile (by another build of the game sharing the cache folder).
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  // Copies of the atlas share this handle, and it closes when the last of them goes.
  a.fileHandle_ = std::shared_ptr<std::FILE>(f, &std::fclose);
  a.file_ = path;
  return a;
}

// Throws std::out_of_range for a bad index; a negative one becomes a huge size_t and fails the
// same way.
const AtlasPage& Atlas::page(int i) const {
  AtlasPage& p = pages_.at(size_t(i));
  if (p.pixels.empty() && !file_.empty()) LoadPixels(size_t(i));
  return p;
}

// pread takes its offset as an argument and leaves the descriptor's position alone, so atlas
// copies sharing the handle do not disturb each other.
bool Atlas::ReadAt(uint64_t offset, void* out, size_t bytes) const {
  if (!fileHandle_) return false;
  const int fd = fileno(fileHandle_.get());
  auto* b = static_cast<char*>(out);
  // One call may return fewer bytes than asked, so it repeats until done; an error or an early end
  // of file gives false.
  while (bytes > 0) {
    const ssize_t n = ::pread(fd, b, bytes, off_t(offset));
    if (n <= 0) return false;
    b += n;
    offset += uint64_t(n);
    bytes -= size_t(n);
  }
  return true;
}

void Atlas::LoadPixels(size_t i) const {
  AtlasPage& p = pages_[i];
  // The buffer stays in place even if the read fails, so page() treats the page as loaded and does
  // not try again until ReleasePixels empties it.
  p.pixels.assign(size_t(p.width) * size_t(p.height), Rgba8{});
  if (!ReadAt(pageOffsets_[i], p.pixels.data(), p.pixels.size() * sizeof(Rgba8)))
    Log::Error("Atlas: cannot read page {} from {}; it shows nothing", i, file_);
}

bool Atlas::ReadRows(int i, int y, int rows, Rgba8* out) const {
  if (i < 0 || size_t(i) >= pages_.size()) return false;
  const AtlasPage& p = pages_[size_t(i)];
  if (y < 0 || rows < 0 || y + rows > p.height) return false;
  const size_t n = size_t(rows) * size_t(p.width);
  // Uses held pixels if there are any but never loads the page, so a released page stays released.
  if (!p.pixels.empty()) {
    std::copy_n(p.pixels.data() + size_t(y) * size_t(p.width), n, out);
    return true;
  }
  if (ReadAt(pageOffsets_[size_t(i)] + uint64_t(y) * uint64_t(p.width) * sizeof(Rgba8), out, n * sizeof(Rgba8)))
    return true;
  // A failed read may have filled part of the buffer, so it is wiped whole.
  std::fill_n(out, n, Rgba8{});
  return false;
}

void Atlas::ReleasePixels(int i) const {
  if (file_.empty() || i < 0 || size_t(i) >= pages_.size()) return;
  // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
  // Pointers into these pixels are invalid afterwards.
  std::vector<Rgba8>().swap(pages_[size_t(i)].pixels);
  ReturnFreedMemory();
}

std::optional<Sprite> Atlas::Find(std::string_view name) const {
  const Sprite* s = Lookup(name);
  if (!s) return std::nullopt;
  return *s;
}

// The pointer leads into the map, so it must not outlive the atlas.
const Sprite* Atlas::Lookup(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

bool Atlas::IsAlias(std::string_view name) const { return aliasOf_.find(name) != aliasOf_.end(); }

std::vector<std::string> Atlas::Names() const {
  std::vector<std::string> out;
  out.reserve(sprites_.size());
  for (const auto& kv : sprites_) out.push_back(kv.first);
  return out;
}

Canvas Atlas::Picture(std::string_view name) const {
  const Sprite* s = Lookup(name);
  if (!s) return {};
  const AtlasPage& p = pages_[size_t(s->page)];
  Canvas c(s->rect.width, s->rect.height);
  if (p.pixels.empty() && !file_.empty()) {
    // Let go by the renderer: read just the sprite's rows back from the file.
    std::vector<Rgba8> row(size_t(s->rect.width));
    for (int y = 0; y < s->rect.height; ++y) {
      // For a sprite at (2, 2) on a 2048-wide page, the first row starts (2 * 2048 + 2) * 4 =
      // 16392 bytes into the page's pixels.
      const uint64_t at = pageOffsets_[size_t(s->page)] +
                          (uint64_t(s->rect.y + y) * uint64_t(p.width) + uint64_t(s->rect.x)) * sizeof(Rgba8);
      if (!ReadAt(at, row.data(), row.size() * sizeof(Rgba8))) return {};
      for (int x = 0; x < s->rect.width; ++x) c.Set(x, y, row[size_t(x)]);
    }
    return c;
  }
  for (int y = 0; y < s->rect.height; ++y)
    for (int x = 0; x < s->rect.width; ++x)
      c.Set(x, y, p.pixels[size_t(s->rect.y + y) * size_t(p.width) + size_t(s->rect.x + x)]);
  return c;
}

uint64_t Atlas::Hash() const {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* data, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  for (size_t i = 0; i < pages_.size(); ++i) {
    // On a file-backed atlas this loads each page, and the pixels stay in memory afterwards.
    const AtlasPage& p = page(int(i));
    mix(&p.width, sizeof p.width);
    mix(&p.height, sizeof p.height);
    mix(p.pixels.data(), p.pixels.size() * sizeof(Rgba8));
  }
  for (const auto& [name, s] : sprites_) {
    mix(name.data(), name.size());
    // Values are gathered into plain arrays so that only they are hashed, not the string's
    // internals. Which names are aliases does not enter the hash.
    int v[9] = {s.page, s.rect.x, s.rect.y, s.rect.width, s.rect.height,
                s.border.left, s.border.top, s.border.right, s.border.bottom};
    mix(v, sizeof v);
    float f[3] = {s.pivot.x, s.pivot.y, s.pixelsPerUnit};
    mix(f, sizeof f);
  }
  return h;
}

Canvas Atlas::ContactSheet(const std::vector<std::string>& names, int cellPx, int columns, Color background) const {
  columns = std::max(columns, 1);
  // Rounds up: 7 names in 3 columns give (7 + 2) / 3 = 3 rows.
  int rows = int((names.size() + size_t(columns) - 1) / size_t(columns));
  const int gap = std::max(2, cellPx / 16);
  Canvas sheet(columns * (cellPx + gap) + gap, std::max(rows, 1) * (cellPx + gap) + gap);
  sheet.Clear(background);
  for (size_t i = 0; i < names.size(); ++i) {
    Canvas pic = Picture(names[i]);
    // A name without a picture leaves its cell blank, so the others keep their places.
    if (pic.empty()) continue;
    // With 64-pixel cells the gap is 4. A 128x64 picture is scaled by 0.5 to 64x32 and centred at
    // (36, 36) in the first cell, covering x 4 to 68 and y 20 to 52.
    float scale = std::min(1.f, float(cellPx) / float(std::max(pic.width(), pic.height())));
    float w = float(pic.width()) * scale, h = float(pic.height()) * scale;
    float cx = float(gap + int(i % size_t(columns)) * (cellPx + gap)) + float(cellPx) * 0.5f;
    float cy = float(gap + int(i / size_t(columns)) * (cellPx + gap)) + float(cellPx) * 0.5f;
    sheet.DrawScaled(pic, {cx - w * 0.5f, cy - h * 0.5f, cx + w * 0.5f, cy + h * 0.5f});
  }
  return sheet;
}

}  // namespace platform
