#pragma once
// What the end-to-end tests of the real program share: a screenshot read back as pixels,
// and a player folder whose daily reward was taken today.
#include <SDL.h>
#include <SDL_image.h>

#include "economy/ServerTime.h"
#include "platform/PlayerPrefs.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

namespace app_test {

struct Rgb {
  int r, g, b;
};

class Shot {
 public:
  explicit Shot(const std::filesystem::path& file) {
    SDL_Surface* raw = IMG_Load(file.string().c_str());
    if (!raw) return;
    img_.reset(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(raw);
  }
  bool ok() const { return img_ != nullptr; }
  int w() const { return img_->w; }
  int h() const { return img_->h; }
  Rgb At(int x, int y) const {
    const auto* p = static_cast<const Uint8*>(img_->pixels) + y * img_->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }
  // Pixels of the box [x0, x1) x [y0, y1) that pass `pred`.
  int Count(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& pred) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(At(x, y));
    return n;
  }
  // Pixels of the box [x0, x1) x [y0, y1) that differ from the same pixels of `other`.
  int Differing(const Shot& other, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Rgb a = At(x, y), b = other.At(x, y);
        n += a.r != b.r || a.g != b.g || a.b != b.b;
      }
    return n;
  }
  // Coarse colours along a row.
  size_t Colours(int y) const {
    std::set<int> seen;
    for (int x = 20; x < w() - 20; x += 3) {
      const Rgb c = At(x, y);
      seen.insert(((c.r >> 5) << 6) | ((c.g >> 5) << 3) | (c.b >> 5));
    }
    return seen.size();
  }

 private:
  struct Free {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  };
  std::unique_ptr<SDL_Surface, Free> img_;
};

// A player who has taken today's daily reward: it is not offered over the map.
inline void ClaimedToday(const std::filesystem::path& data) {
  std::filesystem::create_directories(data);
  platform::PlayerPrefs::Open(data / "prefs.sqlite");
  platform::PlayerPrefs::SetString("DateReward", Quillet::Scripts::System::ServerTime::LocalNow().ToString());
  platform::PlayerPrefs::Save();
  platform::PlayerPrefs::Close();
}

}  // namespace app_test
