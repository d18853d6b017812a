/*
 * Stores and reloads byte blobs as files named from a product name and a key, and finds the build
 * ID that can serve as that key. Loading and storing both go through PathFor, so an empty path
 * from there is what switches the cache off. The folder and the set of names already warned about
 * live in one process-wide State. Storing writes a temporary file, renames it into place and then
 * prunes older files with the same name prefix.
 */
#include "platform/BuildCache.h"

#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>

#if defined(__linux__)
#include <elf.h>
#include <link.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

struct State {
  std::mutex mutex;
  std::string folder;
  std::set<std::string, std::less<>> warned;
};

// A function-local static is built on first use, so the state exists even when another static
// initialiser calls in early.
State& TheState() {
  static State s;
  return s;
}

#if defined(__linux__)
// Travels through dl_iterate_phdr as the callback's data: `address` goes in, `id` comes out and
// stays empty when the module carries no build ID.
struct IdSearch {
  uintptr_t address = 0;
  std::string id;
  bool found = false;
};

std::string Hex(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

// Callback for dl_iterate_phdr, where a nonzero return ends the walk. It returns 0 until it meets
// the module with a PT_LOAD segment around the address, then 1 whether or not an ID turned up,
// since no later module can hold the same address.
int FindModule(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<IdSearch*>(data);
  bool holds = false;
  for (int i = 0; i < info->dlpi_phnum && !holds; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    holds = search->address >= start && search->address < start + ph.p_memsz;
  }
  if (!holds) return 0;
  search->found = true;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    const auto* p = reinterpret_cast<const uint8_t*>(info->dlpi_addr + ph.p_vaddr);
    const uint8_t* end = p + ph.p_memsz;
    while (p + sizeof(ElfW(Nhdr)) <= end) {
      ElfW(Nhdr) note;
      std::memcpy(&note, p, sizeof note);
      const uint8_t* name = p + sizeof note;
      // Name and descriptor are each padded to 4 bytes. With a 12-byte header, a 4-byte name and a
      // 20-byte ID, the next note starts 36 bytes on.
      const uint8_t* desc = name + ((note.n_namesz + 3) & ~3u);
      const uint8_t* next = desc + ((note.n_descsz + 3) & ~3u);
      // A note whose stated sizes run past the segment ends the scan before its name or descriptor
      // is read.
      if (next > end) break;
      if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0 &&
          note.n_descsz > 0) {
        search->id = Hex(desc, note.n_descsz);
        return 1;
      }
      p = next;
    }
  }
  return 1;
}
#endif

// Builds whose products stay in the folder (this one included).
constexpr size_t kKeptBuilds = 3;

// Keeps separators and dots out of file names. Because of that, ".tmp" in a file name can come
// only from the suffix Store adds, which its pruning loop relies on.
bool PlainStem(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  return true;
}

// The set is keyed by product name alone, so a second failure of the same product stays quiet even
// when the reason differs.
void WarnOnce(std::string_view name, const std::string& why) {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  if (!s.warned.insert(std::string(name)).second) return;
  Log::Warn("cache: cannot store {} ({}); it is made at every start", name, why);
}

}  // namespace

void BuildCache::SetFolder(std::string folder) {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  s.folder = std::move(folder);
}

const std::string& BuildCache::Folder() { return TheState().folder; }

std::string BuildCache::ModuleBuildId(const void* code) {
#if defined(__linux__)
  IdSearch search;
  search.address = reinterpret_cast<uintptr_t>(code);
  dl_iterate_phdr(&FindModule, &search);
  return search.id;
#else
  (void)code;
  return {};
#endif
}

std::string BuildCache::PathFor(std::string_view name, std::string_view key) {
  const std::string& folder = Folder();
  if (folder.empty() || key.empty() || !PlainStem(name) || !PlainStem(key)) return {};
  return (fs::path(folder) / (std::string(name) + "-" + std::string(key) + ".bin")).string();
}

// Any failure reads as "not cached", leaving the caller to make the product again. The size is
// checked before the buffer is allocated: -1 from a failed tellg, an empty file and anything above
// 1 GiB are refused.
std::optional<std::vector<uint8_t>> BuildCache::Load(std::string_view name, std::string_view key) {
  const std::string path = PathFor(name, key);
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size <= 0 || size > (std::streamoff(1) << 30)) return std::nullopt;
  in.seekg(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return bytes;
}

bool BuildCache::Store(std::string_view name, std::string_view key, const void* data, size_t size) {
  const std::string path = PathFor(name, key);
  if (path.empty()) return false;
  std::error_code ec;
  const fs::path folder = fs::path(path).parent_path();
  fs::create_directories(folder, ec);
  // The process ID keeps two running copies that store the same product from writing into one
  // temporary file.
  const std::string tmp = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    // The flush is tested too, so a write error that shows up late, such as a full disk, is caught
    // before the rename.
    if (!out || !out.write(static_cast<const char*>(data), std::streamsize(size)) || !out.flush()) {
      out.close();
      fs::remove(tmp, ec);
      WarnOnce(name, "cannot write in " + folder.string());
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    WarnOnce(name, "cannot rename into " + folder.string());
    return false;
  }
  // The same product of older builds: the newest few are kept (several builds of the game
  // may take turns on one machine), the rest removed. A running game keeps reading the
  // file it opened even when it is removed.
  const std::string prefix = std::string(name) + "-";
  std::vector<std::pair<fs::file_time_type, fs::path>> others;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind(prefix, 0) != 0 || entry.path() == fs::path(path) || file.find(".tmp") != std::string::npos) continue;
    others.emplace_back(entry.last_write_time(ec), entry.path());
  }
  std::sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // The file just stored counts as one of the three, so deletion starts at index 2 of the
  // newest-first list: with five others, two stay and three go. Errors here are ignored, as the
  // new file is already in place.
  for (size_t i = kKeptBuilds - 1; i < others.size(); ++i) fs::remove(others[i].second, ec);
  return true;
}

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace platform
