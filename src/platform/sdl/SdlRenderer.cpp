#include "platform/sdl/SdlRenderer.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace platform::sdl {

namespace {

// Text pictures not drawn for this many frames are dropped (checked once a second or so).
constexpr uint64_t kTextKeepFrames = 300;
constexpr uint64_t kTextSweepEvery = 60;
// Software renderer: a sprite size asked for this many times gets a resampled copy; copies
// unused for kTextKeepFrames go, and all of them together stay under this many pixels.
constexpr int kPrescaleAfter = 3;
constexpr size_t kPrescaledPixelBudget = size_t(1) << 20;  // 4 MB of copies

Uint8 Channel(float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

void Tint(SDL_Texture* t, Color c, float alpha) {
  SDL_SetTextureColorMod(t, Channel(c.r), Channel(c.g), Channel(c.b));
  SDL_SetTextureAlphaMod(t, Channel(alpha));
}

// Text is rendered at sizes on a ladder about 5% apart and scaled to the exact size, so
// a label whose scale is tweened does not render a new picture every frame.
int QuantiseTextSize(float px) {
  if (px <= 20.f) return std::max(1, int(std::lround(px)));
  const float step = std::log(1.05f);
  const int q = int(std::lround(std::exp(std::round(std::log(px) / step) * step)));
  return std::clamp(q, 20, 400);
}

Camera* MainCameraOf(Scene& scene) {
  Camera* first = nullptr;
  for (Camera* cam : scene.FindObjectsOfType<Camera>()) {
    if (!cam->enabled()) continue;
    if (cam->CompareTag("MainCamera")) return cam;
    if (!first) first = cam;
  }
  return first;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const Atlas* atlas) : renderer_(renderer), atlas_(atlas) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_RendererInfo info;
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
    // Upload pages in the renderer's own format so blits need no conversion per pixel.
    bool argb = false, abgr = false;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
      argb |= info.texture_formats[i] == SDL_PIXELFORMAT_ARGB8888;
      abgr |= info.texture_formats[i] == SDL_PIXELFORMAT_ABGR8888;
    }
    textureFormat_ = argb ? SDL_PIXELFORMAT_ARGB8888 : abgr ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_RGBA32;
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
}

SdlRenderer::~SdlRenderer() {
  text_.clear();
  for (auto& [outline, f] : fonts_) TTF_CloseFont(f.font);
  fonts_.clear();
  if (ttfStarted_) TTF_Quit();
}

void SdlRenderer::ReleaseTextures() {
  pages_.clear();
  spriteCache_.clear();
  text_.clear();
  prescaled_.clear();
  prescaledPixels_ = 0;
}

SDL_Texture* SdlRenderer::PrescaledTexture(const Sprite& sprite, int w, int h) {
  if (!prescale_) return nullptr;
  Prescaled& p = prescaled_[{&sprite, w, h}];
  // A size seen once, or now and then, is likely a tween passing through (a pulse comes
  // back to the same sizes every cycle): only a size held from frame to frame gets a copy.
  if (!p.tex && p.lastUsed + 1 < frame_) p.requests = 0;
  p.lastUsed = frame_;
  if (p.tex) return p.tex.get();
  if (++p.requests < kPrescaleAfter || prescaledPixels_ + size_t(w) * size_t(h) > kPrescaledPixelBudget) return nullptr;
  const Canvas picture = atlas().Picture(sprite.name);
  if (picture.empty()) return nullptr;
  Canvas scaled(w, h);
  scaled.DrawScaled(picture, {0, 0, float(w), float(h)});
  std::vector<uint8_t> converted(size_t(w) * size_t(h) * 4);
  p.tex.reset(SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STATIC, w, h));
  if (!p.tex || SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, scaled.data(), w * 4, textureFormat_, converted.data(),
                                  w * 4) != 0 ||
      SDL_UpdateTexture(p.tex.get(), nullptr, converted.data(), w * 4) != 0) {
    p.tex.reset();
    return nullptr;
  }
  SDL_SetTextureBlendMode(p.tex.get(), SDL_BLENDMODE_BLEND);
  prescaledPixels_ += size_t(w) * size_t(h);
  copiesChanged_ = true;
  return p.tex.get();
}

const Sprite* SdlRenderer::LookupSprite(const std::string& name) {
  // Every sprite is looked up twice a frame; a hash of its name beats the atlas's ordered
  // table. The atlas never changes once made, so what is found stays valid.
  auto it = spriteCache_.find(name);
  if (it != spriteCache_.end()) return it->second;
  const Sprite* sp = atlas().Lookup(name);
  spriteCache_.emplace(name, sp);
  return sp;
}

const Atlas& SdlRenderer::atlas() {
  if (!atlas_) atlas_ = &Atlas::Get();
  return *atlas_;
}

SDL_Texture* SdlRenderer::PageTexture(int page) {
  if (page < 0) return nullptr;
  if (pages_.size() <= size_t(page)) pages_.resize(size_t(page) + 1);
  auto& slot = pages_[size_t(page)];
  if (slot) return slot.get();
  const Atlas& a = atlas();
  if (page >= a.pageCount()) return nullptr;
  const int pw = a.pageWidth(page), ph = a.pageHeight(page);
  slot.reset(SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STATIC, pw, ph));
  if (!slot) {
    Log::Error("renderer: cannot make a texture for atlas page {} ({}x{}): {}", page, pw, ph, SDL_GetError());
    return nullptr;
  }
  {
    // Uploaded in bands, so only a band's worth is held besides the texture (an atlas read
    // from a file reads each band from it and never holds the whole page).
    constexpr int kBand = 64;
    std::vector<Rgba8> band(size_t(pw) * kBand);
    std::vector<uint8_t> converted(band.size() * 4);
    bool ok = true;
    for (int y = 0; y < ph && ok; y += kBand) {
      const int rows = std::min(kBand, ph - y);
      const SDL_Rect r{0, y, pw, rows};
      ok = a.ReadRows(page, y, rows, band.data()) &&
           SDL_ConvertPixels(pw, rows, SDL_PIXELFORMAT_RGBA32, band.data(), pw * 4, textureFormat_, converted.data(),
                             pw * 4) == 0 &&
           SDL_UpdateTexture(slot.get(), &r, converted.data(), pw * 4) == 0;
    }
    if (!ok) Log::Error("renderer: cannot upload atlas page {}: {}", page, SDL_GetError());
  }
  // The texture holds the pixels now; an atlas that can read them back lets its own go.
  a.ReleasePixels(page);
  // Straight alpha: source colour times its alpha over the destination.
  SDL_SetTextureBlendMode(slot.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(slot.get(), SDL_ScaleModeLinear);
  return slot.get();
}

Vector2 SdlRenderer::WorldToPixel(Vector2 p) const {
  return {(p.x - view_.cx) * view_.k + view_.w * 0.5f, view_.h * 0.5f - (p.y - view_.cy) * view_.k};
}

void SdlRenderer::Draw(Engine& engine) { DrawScene(engine.scene(), false); }

void SdlRenderer::Draw(Scene& scene) { DrawScene(scene, false); }

bool SdlRenderer::DrawIfChanged(Engine& engine) { return DrawScene(engine.scene(), true); }

namespace {

// The bytes of the values folded in, eight at a time (FNV-1a's step on whole words, with a
// turn so that high bits reach the low ones); the last few bytes of a value are one word.
struct Signature {
  uint64_t h = 1469598103934665603ull;
  void Word(uint64_t w) {
    h = (h ^ w) * 1099511628211ull;
    h ^= h >> 29;
  }
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (; n >= 8; n -= 8, b += 8) {
      uint64_t w;
      std::memcpy(&w, b, 8);
      Word(w);
    }
    if (n > 0) {
      uint64_t w = 0;
      std::memcpy(&w, b, n);
      Word(w ^ (uint64_t(n) << 56));
    }
  }
  template <class T> void Add(const T& v) { Bytes(&v, sizeof v); }
  void Add(const std::string& s) {
    Add(s.size());
    Bytes(s.data(), s.size());
  }
  void Add(const Color& c) { Add(std::array<float, 4>{c.r, c.g, c.b, c.a}); }
  void Add(const Transform& t) {
    const Vector3 p = t.position(), s = t.lossyScale();
    Add(std::array<float, 7>{p.x, p.y, p.z, s.x, s.y, s.z, t.rotation()});
  }
};

}  // namespace

bool SdlRenderer::SpriteBox(const SpriteRenderer& r, SDL_Rect& box) {
  box = {0, 0, 0, 0};
  const Sprite* sp = LookupSprite(r.sprite);
  if (!sp) return true;  // drawn as nothing
  const Transform& tr = r.transform();
  const Vector3 pos = tr.position(), scale = tr.lossyScale();
  const bool explicitSize = r.size.x != 0 || r.size.y != 0;
  const Vector2 local = explicitSize ? r.size : sp->worldSize();
  const float w = local.x * std::fabs(scale.x) * view_.k, h = local.y * std::fabs(scale.y) * view_.k;
  if (!(w > 0.01f && h > 0.01f)) return true;
  if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(pos.x) || !std::isfinite(pos.y)) return false;
  // The pivot may be anywhere on the picture and the picture may turn about it: a circle
  // around the pivot as far as the farthest corner holds it, plus room for rounding.
  const float px = std::max(sp->pivot.x, 1.f - sp->pivot.x), py = std::max(sp->pivot.y, 1.f - sp->pivot.y);
  const float reach = std::hypot(px * w, py * h) + 2.f;
  const Vector2 at = WorldToPixel({pos.x, pos.y});
  const float big = 1e6f;
  const float x0 = std::clamp(at.x - reach, -big, big), x1 = std::clamp(at.x + reach, -big, big);
  const float y0 = std::clamp(at.y - reach, -big, big), y1 = std::clamp(at.y + reach, -big, big);
  box = {int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1) - std::floor(x0)), int(std::ceil(y1) - std::floor(y0))};
  return true;
}

std::vector<SDL_Rect> SdlRenderer::ChangedAreas(const std::vector<Drawn>& before, const std::vector<Drawn>& now, int w,
                                               int h) {
  // Far apart changes (the tutorial's hand and a hint's swell) are drawn as areas of their
  // own; more than a few are joined into one.
  constexpr size_t kMaxAreas = 4;
  const SDL_Rect screen{0, 0, w, h};
  std::vector<SDL_Rect> areas;
  auto add = [&](const SDL_Rect& r) {
    SDL_Rect a;
    if (r.w <= 0 || r.h <= 0 || !SDL_IntersectRect(&r, &screen, &a)) return;
    // Join it with every area it touches, as often as joining makes new overlaps.
    for (bool joined = true; joined;) {
      joined = false;
      for (size_t i = 0; i < areas.size(); ++i)
        if (SDL_HasIntersection(&areas[i], &a)) {
          SDL_UnionRect(&areas[i], &a, &a);
          areas.erase(areas.begin() + std::ptrdiff_t(i));
          joined = true;
          break;
        }
    }
    areas.push_back(a);
  };
  for (size_t i = 0; i < now.size(); ++i) {
    const Drawn &a = before[i], &b = now[i];
    if (a.c != b.c) return {};  // the list itself changed: draw it all
    if (a.hash == b.hash) continue;
    if (!a.bounded || !b.bounded) return {};
    add(a.box);
    add(b.box);
  }
  if (areas.size() > kMaxAreas) {
    SDL_Rect all = areas[0];
    for (const SDL_Rect& r : areas) SDL_UnionRect(&all, &r, &all);
    areas = {all};
  }
  // A large area costs about what the whole frame does.
  int64_t covered = 0;
  for (const SDL_Rect& r : areas) covered += int64_t(r.w) * r.h;
  if (covered * 2 > int64_t(w) * h) return {};
  return areas;
}

bool SdlRenderer::DrawScene(Scene& scene, bool onlyIfChanged) {
  if (maskFromScene_) {
    mask_ = SpriteMask::ClipRect();
    maskLayer_ = SpriteMask::ClippedLayer();
  }
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  Camera* cam = MainCameraOf(scene);
  View view = view_;
  if (cam && ow > 0 && oh > 0) {
    const Vector3 cp = cam->transform().position();
    view = {cp.x, cp.y, float(oh) / (2.f * std::max(cam->orthographicSize, 1e-4f)), float(ow), float(oh)};
  }

  enum Kind : uint8_t { kSprite, kLine, kLabel };
  struct Item {
    SortKey key;
    uint64_t seq;  // creation order: ties of the sort key keep it
    Kind kind;
    Clip clip;
    Component* c;
  };
  std::vector<Item> items;
  const bool masked = mask_.has_value();
  // The scene keeps a list of each kind asked for, so only drawables are walked.
  for (SpriteRenderer* s : scene.FindObjectsOfType<SpriteRenderer>()) {
    if (!s->enabled() || !s->visible()) continue;
    Clip clip = Clip::None;
    if (masked) {
      if ((!maskLayer_.empty() && s->sortingLayerName == maskLayer_) || s->maskInteraction == SpriteMaskInteraction::VisibleInsideMask)
        clip = Clip::Inside;
      else if (s->maskInteraction == SpriteMaskInteraction::VisibleOutsideMask)
        clip = Clip::Outside;
    }
    items.push_back({s->sortKey(), s->creationOrder(), kSprite, clip, s});
  }
  // Lines and labels are clipped by the mask only on its layer.
  auto layerClip = [&](const std::string& layer) {
    return masked && !maskLayer_.empty() && layer == maskLayer_ ? Clip::Inside : Clip::None;
  };
  for (LineRenderer* l : scene.FindObjectsOfType<LineRenderer>()) {
    if (!l->enabled() || l->points.size() < 2 || l->color.a <= 0 || l->width <= 0) continue;
    items.push_back({l->sortKey(), l->creationOrder(), kLine, layerClip(l->sortingLayerName), l});
  }
  for (TextLabel* t : scene.FindObjectsOfType<TextLabel>()) {
    if (!t->enabled() || t->text.empty() || t->color.a <= 0 || t->fontSize <= 0) continue;
    items.push_back({t->sortKey(), t->creationOrder(), kLabel, layerClip(t->sortingLayerName), t});
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.key < b.key) return true;
    if (b.key < a.key) return false;
    return a.seq < b.seq;
  });

  // The frame's signature: the view, then each item's own signature, which also tells a
  // partial redraw which items changed.
  Signature sig;
  sig.Add(std::array<float, 5>{view.cx, view.cy, view.k, view.w, view.h});
  sig.Add(cam != nullptr);
  if (cam) sig.Add(cam->backgroundColor);
  sig.Add(mask_.has_value());
  if (mask_) sig.Add(*mask_);
  const uint64_t sceneSig = sig.h;
  view_ = view;
  std::vector<Drawn> drawn;
  drawn.reserve(items.size());
  for (const Item& it : items) {
    Signature one;
    one.Add(it.kind);
    one.Add(it.clip);
    one.Add(it.c);
    one.Add(it.c->transform());
    Drawn d{it.c, 0, {}, false};
    switch (it.kind) {
      case kSprite: {
        const auto& r = static_cast<const SpriteRenderer&>(*it.c);
        one.Add(r.sprite);
        one.Add(r.color);
        one.Add(std::array<float, 2>{r.size.x, r.size.y});
        one.Add(std::array<bool, 2>{r.flipX, r.flipY});
        d.bounded = SpriteBox(r, d.box);
        break;
      }
      case kLine: {
        const auto& l = static_cast<const LineRenderer&>(*it.c);
        for (const Vector3& p : l.points) one.Add(std::array<float, 3>{p.x, p.y, p.z});
        one.Add(l.width);
        one.Add(l.color);
        one.Add(l.useWorldSpace);
        break;
      }
      case kLabel: {
        const auto& t = static_cast<const TextLabel&>(*it.c);
        one.Add(t.text);
        one.Add(t.fontSize);
        one.Add(t.color);
        one.Add(t.outlineColor);
        one.Add(t.outlineWidth);
        one.Add(t.alignment);
        one.Add(std::array<float, 3>{t.box.x, t.box.y, t.minScale});
        one.Add(t.fit);
        break;
      }
    }
    d.hash = one.h;
    sig.Add(one.h);
    drawn.push_back(d);
  }
  if (onlyIfChanged && drawnSignature_ == sig.h) return false;
  drawnSignature_ = sig.h;

  // With the software renderer the picture stays in the window's surface between frames,
  // so when only a few bounded items changed, only the area they cover (where they were
  // and where they are) is drawn again: everything in the draw list, clipped to it.
  std::vector<SDL_Rect> areas;
  if (onlyIfChanged && software_ && lastSceneSig_ == sceneSig && lastDrawn_.size() == drawn.size() && cam)
    areas = ChangedAreas(lastDrawn_, drawn, int(view.w), int(view.h));
  lastSceneSig_ = sceneSig;
  lastDrawn_ = std::move(drawn);

  ++frame_;
  stats_ = {};
  const Color bg = cam ? cam->backgroundColor : Color::black();
  SDL_SetRenderDrawColor(renderer_, Channel(bg.r), Channel(bg.g), Channel(bg.b), 255);
  if (!cam || ow <= 0 || oh <= 0) {
    drawnTexts_.clear();
    SetClip(nullptr);
    SDL_RenderClear(renderer_);
    if (!cam && !warnedNoCamera_) {
      warnedNoCamera_ = true;
      Log::Warn("renderer: the scene has no camera; nothing is drawn");
    }
    return true;
  }
  // Everything in the draw list that can reach the area, in order; labels and lines are
  // not bounded and always go (each pass records the frame's texts afresh).
  auto drawAll = [&](const SDL_Rect* area) {
    drawnTexts_.clear();
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& it = items[i];
      const Drawn& d = lastDrawn_[i];
      if (area && d.bounded && !SDL_HasIntersection(&d.box, area)) continue;
      switch (it.kind) {
        case kSprite: DrawSprite(static_cast<const SpriteRenderer&>(*it.c), it.clip); break;
        case kLine: DrawLine(static_cast<const LineRenderer&>(*it.c), it.clip); break;
        case kLabel: DrawLabel(static_cast<const TextLabel&>(*it.c), it.clip); break;
      }
    }
  };
  if (!areas.empty()) {
    for (const SDL_Rect& area : areas) {
      dirty_ = area;
      clipOn_ = false;
      SetClip(nullptr);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_RenderFillRect(renderer_, &area);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      drawAll(&area);
    }
    stats_.partial = true;
  } else {
    SetClip(nullptr);
    SDL_RenderClear(renderer_);
    drawAll(nullptr);
  }
  // A copy made (or let go) while only part of the picture was drawn samples a little
  // differently from the blits around it: the next frame draws everything again.
  if (dirty_ && copiesChanged_) Invalidate();
  copiesChanged_ = false;
  dirty_.reset();
  clipOn_ = true;  // the clip may still hold the changed area: set it off for certain
  SetClip(nullptr);
  if (frame_ % kTextSweepEvery == 0) DropOldText();
  stats_.textPictures = int(text_.size());
  return true;
}

// ---- Clipping ------------------------------------------------------------------------------

void SdlRenderer::SetClip(const SDL_Rect* r) {
  // A partial redraw keeps every clip inside the changed area.
  SDL_Rect within;
  if (dirty_) {
    if (!r) {
      r = &*dirty_;
    } else {
      if (!SDL_IntersectRect(r, &*dirty_, &within)) within = {dirty_->x, dirty_->y, 0, 0};
      r = &within;
    }
  }
  if (!r) {
    if (clipOn_) SDL_RenderSetClipRect(renderer_, nullptr);
    clipOn_ = false;
    return;
  }
  if (clipOn_ && SDL_RectEquals(r, &clipRect_)) return;
  clipRect_ = *r;
  clipOn_ = true;
  SDL_RenderSetClipRect(renderer_, r);
}

template <class F> void SdlRenderer::WithClip(Clip clip, F&& draw) {
  if (clip == Clip::None || !mask_) {
    SetClip(nullptr);
    draw();
    return;
  }
  const Rect& m = *mask_;
  const Vector2 tl = WorldToPixel({m.x, m.y + m.height});
  const Vector2 br = WorldToPixel({m.x + m.width, m.y});
  const int W = int(view_.w), H = int(view_.h);
  const int x0 = std::clamp(int(std::lround(tl.x)), 0, W), x1 = std::clamp(int(std::lround(br.x)), 0, W);
  const int y0 = std::clamp(int(std::lround(tl.y)), 0, H), y1 = std::clamp(int(std::lround(br.y)), 0, H);
  if (clip == Clip::Inside) {
    if (x1 <= x0 || y1 <= y0) return;  // the mask is off screen: nothing inside it shows
    const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    SetClip(&r);
    draw();
    return;
  }
  if (x1 <= x0 || y1 <= y0) {
    SetClip(nullptr);
    draw();
    return;
  }
  const SDL_Rect bands[4] = {{0, 0, W, y0}, {0, y1, W, H - y1}, {0, y0, x0, y1 - y0}, {x1, y0, W - x1, y1 - y0}};
  for (const SDL_Rect& b : bands) {
    if (b.w <= 0 || b.h <= 0) continue;
    SetClip(&b);
    draw();
  }
}

// ---- Sprites -------------------------------------------------------------------------------

void SdlRenderer::DrawSprite(const SpriteRenderer& r, Clip clip) {
  const Sprite* sp = LookupSprite(r.sprite);
  if (!sp) {
    if (missing_.insert(r.sprite).second)
      Log::Warn("renderer: no sprite named '{}' in the atlas (on '{}'); it is not drawn", r.sprite, r.gameObject().name);
    return;
  }
  SDL_Texture* tex = PageTexture(sp->page);
  if (!tex) return;

  const Transform& tr = r.transform();
  const Vector3 pos = tr.position();
  const Vector3 scale = tr.lossyScale();
  const bool explicitSize = r.size.x != 0 || r.size.y != 0;
  const Vector2 local = explicitSize ? r.size : sp->worldSize();
  const float k = view_.k;
  const float sxAbs = std::fabs(scale.x), syAbs = std::fabs(scale.y);
  const float w = local.x * sxAbs * k, h = local.y * syAbs * k;
  if (!(w > 0.01f && h > 0.01f)) return;

  const bool fx = r.flipX != (scale.x < 0), fy = r.flipY != (scale.y < 0);
  // Mirroring happens about the pivot: a flipped sprite's pivot is the mirrored fraction.
  const float px = fx ? 1.f - sp->pivot.x : sp->pivot.x;
  const float py = fy ? 1.f - sp->pivot.y : sp->pivot.y;
  const Vector2 at = WorldToPixel({pos.x, pos.y});
  const float left = at.x - px * w, top = at.y - (1.f - py) * h;

  const float reach = std::hypot(std::max(px, 1.f - px) * w, std::max(py, 1.f - py) * h);
  if (at.x + reach < 0 || at.x - reach > view_.w || at.y + reach < 0 || at.y - reach > view_.h) {
    ++stats_.culled;
    return;
  }

  // The picture turns the way the object does: counter-clockwise in world space is
  // counter-clockwise on screen, which SDL (clockwise, y down) calls negative.
  const double angle = -double(tr.rotation());
  const int flip = (fx ? SDL_FLIP_HORIZONTAL : 0) | (fy ? SDL_FLIP_VERTICAL : 0);
  Tint(tex, r.color, r.color.a);
  ++stats_.sprites;

  const SDL_Rect src{sp->rect.x, sp->rect.y, sp->rect.width, sp->rect.height};
  const bool sliced = explicitSize && sp->border.any();
  WithClip(clip, [&] {
    if (!sliced) {
      const SDL_FRect dst{left, top, w, h};
      if (angle == 0 && flip == 0) {
        // The size is rounded once (it stays the same while the sprite moves, so one
        // prescaled copy serves), the corner to whole pixels.
        const int iw = int(std::lround(w)), ih = int(std::lround(h));
        if (software_ && (iw != src.w || ih != src.h)) {
          if (SDL_Texture* copy = PrescaledTexture(*sp, iw, ih)) {
            Tint(copy, r.color, r.color.a);
            const SDL_FRect d{std::round(left), std::round(top), float(iw), float(ih)};
            SDL_RenderCopyF(renderer_, copy, nullptr, &d);
            ++stats_.prescaled;
            return;
          }
        }
        SDL_RenderCopyF(renderer_, tex, &src, &dst);
      } else if (angle == 0) {
        // Mirrored but upright (alternate map tiles): the same whole-pixel edges.
        const float x0 = std::round(left), y0 = std::round(top);
        const SDL_FRect d{x0, y0, std::round(left + w) - x0, std::round(top + h) - y0};
        SDL_RenderCopyExF(renderer_, tex, &src, &d, 0, nullptr, SDL_RendererFlip(flip));
      } else {
        const SDL_FPoint centre{at.x - left, at.y - top};
        SDL_RenderCopyExF(renderer_, tex, &src, &dst, angle, &centre, SDL_RendererFlip(flip));
      }
      return;
    }
    // 9-slice: borders keep their size in world units (scaled by the object), shrinking
    // together when the sprite is smaller than its two borders.
    const SpriteBorder& b = sp->border;
    const float ppu = sp->pixelsPerUnit;
    float bl = float(b.left) / ppu * sxAbs * k, br = float(b.right) / ppu * sxAbs * k;
    float bt = float(b.top) / ppu * syAbs * k, bb = float(b.bottom) / ppu * syAbs * k;
    if (bl + br > w) { const float f = w / (bl + br); bl *= f; br *= f; }
    if (bt + bb > h) { const float f = h / (bt + bb); bt *= f; bb *= f; }
    const int sx[4] = {src.x, src.x + b.left, src.x + src.w - b.right, src.x + src.w};
    const int sy[4] = {src.y, src.y + b.top, src.y + src.h - b.bottom, src.y + src.h};
    const float dx[4] = {0, bl, w - br, w};
    const float dy[4] = {0, bt, h - bb, h};
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        const SDL_Rect s{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
        float pw = dx[col + 1] - dx[col], ph = dy[row + 1] - dy[row];
        if (s.w <= 0 || s.h <= 0 || pw <= 0 || ph <= 0) continue;
        // A mirrored sprite mirrors the arrangement of its pieces too.
        const float ox = fx ? w - dx[col + 1] : dx[col];
        const float oy = fy ? h - dy[row + 1] : dy[row];
        if (angle == 0 && flip == 0) {
          // Upright pieces meet on whole pixels: each edge is rounded once, so neighbours
          // share it and no seam opens between them.
          const float x0 = std::round(left + ox), x1 = std::round(left + ox + pw);
          const float y0 = std::round(top + oy), y1 = std::round(top + oy + ph);
          if (x1 <= x0 || y1 <= y0) continue;
          const SDL_FRect d{x0, y0, x1 - x0, y1 - y0};
          SDL_RenderCopyF(renderer_, tex, &s, &d);
          continue;
        }
        const SDL_FRect d{left + ox, top + oy, pw, ph};
        const SDL_FPoint centre{at.x - d.x, at.y - d.y};
        SDL_RenderCopyExF(renderer_, tex, &s, &d, angle, &centre, SDL_RendererFlip(flip));
      }
    }
  });
}

// ---- Lines ---------------------------------------------------------------------------------

void SdlRenderer::DrawLine(const LineRenderer& r, Clip clip) {
  const std::vector<Vector3> world = r.WorldPoints();
  std::vector<Vector2> pts;
  pts.reserve(world.size());
  for (const Vector3& p : world) {
    const Vector2 s = WorldToPixel({p.x, p.y});
    if (pts.empty() || (s - pts.back()).sqrMagnitude() > 1e-6f) pts.push_back(s);
  }
  if (pts.size() < 2) return;
  const float half = std::max(r.width * view_.k, 1.f) * 0.5f;
  const SDL_Color c = ToSdl(r.color);
  verts_.clear();
  indices_.clear();
  auto vertex = [&](Vector2 p) {
    verts_.push_back({{p.x, p.y}, c, {0, 0}});
    return int(verts_.size() - 1);
  };
  Vector2 prevNormal{};
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const Vector2 d = (pts[i + 1] - pts[i]).normalized();
    const Vector2 n{-d.y * half, d.x * half};
    // Segments reach a pixel into their joints: rasterisers are not all watertight along
    // the edge a segment shares with its bevel, and a hairline gap shows at once.
    const Vector2 a = i > 0 ? pts[i] - d : pts[i];
    const Vector2 b = i + 2 < pts.size() ? pts[i + 1] + d : pts[i + 1];
    const int v0 = vertex(a + n), v1 = vertex(a - n), v2 = vertex(b + n), v3 = vertex(b - n);
    indices_.insert(indices_.end(), {v0, v1, v2, v2, v1, v3});
    if (i > 0) {
      // Bevel the joint: fill the wedges between this segment and the last one.
      const Vector2 joint = pts[i];
      const int centre = vertex(joint);
      const int p0 = vertex(joint + prevNormal), p1 = vertex(joint - prevNormal);
      const int q0 = vertex(joint + n), q1 = vertex(joint - n);
      indices_.insert(indices_.end(), {centre, p0, q0, centre, p1, q1});
    }
    prevNormal = n;
  }
  ++stats_.lines;
  WithClip(clip, [&] {
    SDL_RenderGeometry(renderer_, nullptr, verts_.data(), int(verts_.size()), indices_.data(), int(indices_.size()));
  });
}

// ---- Text ----------------------------------------------------------------------------------

namespace {
// The font ships with the content.
constexpr std::string_view kFontPath = "Fonts/DejaVuSans";
}  // namespace

TTF_Font* SdlRenderer::Font(int px, int outline) {
  if (ttfFailed_) return nullptr;
  if (!ttfStarted_) {
    if (TTF_Init() != 0) {
      ttfFailed_ = true;
      Log::Error("renderer: SDL_ttf does not start ({}); text is not drawn", TTF_GetError());
      return nullptr;
    }
    ttfStarted_ = true;
  }
  auto it = fonts_.find(outline);
  if (it != fonts_.end()) {
    OpenFont& open = it->second;
    if (open.px != px) {
      if (TTF_SetFontSize(open.font, px) != 0) {
        Log::Warn("renderer: cannot set the font to {} px ({})", px, TTF_GetError());
        return nullptr;
      }
      open.px = px;
    }
    return open.font;
  }
  const std::string file = Resources::FileOf(kFontPath, ".ttf").string();
  TTF_Font* f = TTF_OpenFont(file.c_str(), px);
  if (!f) {
    ttfFailed_ = true;
    Log::Error("renderer: cannot open the font {} ({}); text is not drawn", file, TTF_GetError());
    return nullptr;
  }
  if (outline > 0) TTF_SetFontOutline(f, outline);
  fonts_[outline] = OpenFont{f, px};
  return f;
}

SdlRenderer::TextPicture* SdlRenderer::Text(const TextLabel& label, const std::string& text, int px, int outline) {
  TextKey key{text, px, outline, int(label.alignment)};
  auto it = text_.find(key);
  if (it != text_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  const int align = label.alignment == TextAlignment::Left     ? TTF_WRAPPED_ALIGN_LEFT
                    : label.alignment == TextAlignment::Right  ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_CENTER;
  auto render = [&](int o, SdlPtr<SDL_Texture>& out, int& w, int& h) {
    TTF_Font* f = Font(px, o);
    if (!f) return false;
    TTF_SetFontWrappedAlign(f, align);
    SdlPtr<SDL_Surface> s(TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, 0));
    if (!s) {
      Log::Warn("renderer: cannot render the text '{}': {}", text, TTF_GetError());
      return false;
    }
    out.reset(SDL_CreateTextureFromSurface(renderer_, s.get()));
    if (!out) return false;
    SDL_SetTextureBlendMode(out.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(out.get(), SDL_ScaleModeLinear);
    w = s->w;
    h = s->h;
    return true;
  };
  TextPicture pic;
  if (!render(0, pic.fill, pic.w, pic.h)) return nullptr;
  if (outline > 0 && !render(outline, pic.outline, pic.ow, pic.oh)) pic.outline.reset();
  pic.lastUsed = frame_;
  return &text_.emplace(std::move(key), std::move(pic)).first->second;
}

void SdlRenderer::DropOldText() {
  std::erase_if(text_, [&](const auto& e) { return e.second.lastUsed + kTextKeepFrames < frame_; });
  std::erase_if(fits_, [&](const auto& e) { return e.second.lastUsed + kTextKeepFrames < frame_; });
  std::erase_if(prescaled_, [&](const auto& e) {
    if (e.second.lastUsed + kTextKeepFrames >= frame_) return false;
    const auto& [sprite, w, h] = e.first;
    if (e.second.tex) prescaledPixels_ -= size_t(w) * size_t(h);
    (void)sprite;
    return true;
  });
}

// The font's widths, at the sizes the pictures are rendered at.
class SdlRenderer::FontMeasure : public TextMeasure {
 public:
  explicit FontMeasure(SdlRenderer& r) : r_(r) {}
  float Width(std::string_view line, float px) const override {
    const int q = QuantiseTextSize(px);
    TTF_Font* f = r_.Font(q, 0);
    int w = 0, h = 0;
    if (!f || line.empty()) return 0;
    if (TTF_SizeUTF8(f, std::string(line).c_str(), &w, &h) != 0) return fallback_.Width(line, px);
    return float(w) * px / float(q);
  }
  float LineHeight(float px) const override {
    const int q = QuantiseTextSize(px);
    TTF_Font* f = r_.Font(q, 0);
    if (!f) return fallback_.LineHeight(px);
    return float(TTF_FontLineSkip(f)) * px / float(q);
  }

 private:
  SdlRenderer& r_;
  EstimatedTextMeasure fallback_;
};

const FittedText& SdlRenderer::Fit(const TextLabel& label, float target, Vector2 boxPx) {
  const TextFit fit = (label.box.x > 0 || label.box.y > 0) ? label.fit : TextFit::None;
  FitKey key{label.text, int(std::lround(target * 8)), int(std::lround(boxPx.x)), int(std::lround(boxPx.y)), int(fit),
             int(std::lround(label.minScale * 1000))};
  auto it = fits_.find(key);
  if (it == fits_.end()) {
    FitEntry e;
    e.fitted = FitText(label.text, target, boxPx, fit, label.minScale, FontMeasure(*this));
    it = fits_.emplace(std::move(key), std::move(e)).first;
  }
  it->second.lastUsed = frame_;
  return it->second.fitted;
}

void SdlRenderer::DrawLabel(const TextLabel& label, Clip clip) {
  const Transform& tr = label.transform();
  const Vector3 scale = tr.lossyScale();
  const float sy = std::fabs(scale.y), sx = std::fabs(scale.x);
  const float natural = float(label.fontSize) / 100.f * sy * view_.k;  // pixels per em on screen
  if (natural < 1.f || sx <= 0) return;
  // The box in pixels of the text's own (vertical) scale, so that a label squeezed
  // sideways by its object is fitted as it is seen.
  // The outline is drawn round the text, so it takes its share of the box.
  const float outlinePx = 2.f * label.outlineWidth * natural / float(std::max(1, label.fontSize));
  const Vector2 boxPx{label.box.x > 0 ? std::max(1.f, label.box.x * sy * view_.k - outlinePx) : 0.f,
                      label.box.y > 0 ? std::max(1.f, label.box.y * sy * view_.k - outlinePx) : 0.f};
  const FittedText& fitted = Fit(label, natural, boxPx);
  const float target = fitted.px;
  const int px = QuantiseTextSize(target);
  const int outline =
      label.outlineWidth > 0 ? std::max(1, int(std::lround(label.outlineWidth * float(px) / float(label.fontSize)))) : 0;
  const std::string shown = fitted.lines.size() == 1 ? fitted.lines[0] : fitted.Joined();
  if (shown.empty()) return;
  TextPicture* pic = Text(label, shown, px, outline);
  if (!pic) return;

  const float s = target / float(px);
  const float ks = s * sx / sy;  // horizontal: the object's own aspect
  const Vector3 pos = tr.position();
  const Vector2 at = WorldToPixel({pos.x, pos.y});
  const float w = float(pic->w) * ks, h = float(pic->h) * s;
  float left = at.x - w * 0.5f;
  if (label.alignment == TextAlignment::Left) left = at.x;
  if (label.alignment == TextAlignment::Right) left = at.x - w;
  const float top = at.y - h * 0.5f;
  const float reach = std::hypot(w, h);
  const bool culled = at.x + reach < 0 || at.x - reach > view_.w || at.y + reach < 0 || at.y - reach > view_.h;

  // The record of what was drawn and where, with the box placed as the text is.
  DrawnText rec;
  rec.label = const_cast<TextLabel*>(&label);
  rec.object = ObjectPath(label.gameObject());
  rec.text = label.text;
  rec.shown = shown;
  rec.layer = label.sortingLayerName;
  rec.order = label.sortingOrder;
  rec.px = target;
  rec.fits = fitted.fits;
  rec.culled = culled;
  const float o = pic->outline ? float(outline) : 0.f;
  rec.bounds = {left - o * ks, top - o * s, w + 2 * o * ks, h + 2 * o * s};
  if (label.box.x > 0 && label.box.y > 0) {
    const float bw = label.box.x * sx * view_.k, bh = label.box.y * sy * view_.k;
    float bx = at.x - bw * 0.5f;
    if (label.alignment == TextAlignment::Left) bx = at.x;
    if (label.alignment == TextAlignment::Right) bx = at.x - bw;
    rec.box = {bx, at.y - bh * 0.5f, bw, bh};
  }
  drawnTexts_.push_back(std::move(rec));

  if (culled) {
    ++stats_.culled;
    return;
  }
  const double angle = -double(tr.rotation());
  ++stats_.labels;
  WithClip(clip, [&] {
    if (pic->outline) {
      const SDL_FRect d{left - o * ks, top - o * s, float(pic->ow) * ks, float(pic->oh) * s};
      const SDL_FPoint c{at.x - d.x, at.y - d.y};
      Tint(pic->outline.get(), label.outlineColor, label.outlineColor.a * label.color.a);
      SDL_RenderCopyExF(renderer_, pic->outline.get(), nullptr, &d, angle, &c, SDL_FLIP_NONE);
    }
    const SDL_FRect d{left, top, w, h};
    const SDL_FPoint c{at.x - d.x, at.y - d.y};
    Tint(pic->fill.get(), label.color, label.color.a);
    SDL_RenderCopyExF(renderer_, pic->fill.get(), nullptr, &d, angle, &c, SDL_FLIP_NONE);
  });
}

}  // namespace platform::sdl
