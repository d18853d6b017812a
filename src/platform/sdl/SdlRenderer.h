#pragma once
// Draws a scene's sprites, lines and text labels with an SDL_Renderer, through the scene's
// main orthographic camera.
//
// Each frame: clear to the camera's background colour, gather every active and enabled
// SpriteRenderer, LineRenderer and TextLabel, sort them by sorting layer, order in layer
// and depth (SortKey; equal keys keep the order the components were made in) and draw
// them back to front.
//
// - Sprites come from the atlas: each page becomes one texture the first time it is
//   needed (straight alpha, blended, linear filtering). A sprite is placed by its pivot at
//   its object's world position, sized by its world size (or the renderer's `size`) times
//   the object's lossyScale, turned by the object's rotation about the pivot and mirrored
//   by flipX / flipY or a negative scale (about the pivot too). A sprite with 9-slice
//   borders and an explicit `size` is drawn sliced: corners keep their size. The tint's
//   colour and alpha modulate the picture. A name the atlas does not have draws nothing
//   and is logged once.
// - The mask: sprites, lines and labels on the sorting layer the mask clips, and sprites
//   whose maskInteraction is VisibleInsideMask, are clipped to the mask rectangle the game
//   sets (SpriteMask; items that fall in from above the field stay hidden until inside it);
//   VisibleOutsideMask sprites are drawn only outside it. Without a mask they draw whole.
// - Lines: quads per segment with a bevel at each joint, width in world units.
// - Text: DejaVu Sans through SDL2_ttf, read from the content folder (the font ships with
//   the game's content, "Fonts/DejaVuSans.ttf"). A label's fontSize is in sprite pixels at 100
//   pixels per world unit (fontSize 50 is half a world unit tall, times the object's
//   scale), so labels scale with the view like sprites do. The text is drawn centred
//   vertically on the object's position and left-, centre- or right-aligned on it; lines
//   are split at '\n'. Its picture is rendered in white at about the size it is shown at
//   and kept between frames (tints, fades and outlines are applied when drawing, so a
//   fading label costs nothing); pictures unused for a few seconds are dropped.
//   A label with a box is fitted into it with the font's widths (platform/TextFit.h):
//   drawn smaller, or broken onto lines, as its `fit` says.
// - Each drawn frame keeps a record of its texts (drawnTexts()): the label, its text and
//   what was drawn of it, its size, its drawn bounds and its box in output pixels, so
//   tests can check that every text is inside its box and on the screen.
// - With SDL's software renderer (the fallback when there is no GPU) scaling while
//   blending is slow, so an upright sprite drawn at the same pixel size frame after frame
//   gets a copy of its picture resampled to that size (area-averaged, sharper than SDL's
//   scaling too) and is then copied pixel for pixel.
#include "platform/Atlas.h"
#include "platform/Math.h"
#include "platform/Render.h"
#include "platform/TextFit.h"
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace platform {
class Engine;
class Scene;
}  // namespace platform

namespace platform::sdl {

class SdlRenderer {
 public:
  struct Stats {
    int sprites = 0;   // drawn this frame
    int lines = 0;
    int labels = 0;
    int culled = 0;    // outside the view
    int textPictures = 0;  // kept text pictures after the frame
    int prescaled = 0;     // sprites drawn from a resampled copy (software renderer)
    bool partial = false;  // only the changed area was drawn again
  };

  // `atlas` null: the process-wide atlas (Atlas::Get()), fetched at the first draw.
  // The SDL renderer must outlive this object.
  explicit SdlRenderer(SDL_Renderer* renderer, const Atlas* atlas = nullptr);
  ~SdlRenderer();
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Draws the engine's scene (does not present).
  void Draw(Engine& engine);
  void Draw(Scene& scene);
  // Draws only when the picture would differ from the last one drawn: the draw list (what
  // is drawn, where, how big, turned, tinted, clipped, which text), the camera and the
  // output size, folded into one signature. False when nothing was drawn, so the caller
  // need not present. Invalidate() makes the next call draw (a window shown again).
  bool DrawIfChanged(Engine& engine);
  void Invalidate() {
    drawnSignature_.reset();
    lastSceneSig_.reset();
  }

  // The field's area in world units, or none. See the header comment.
  // An explicit mask and the sorting layer it clips; without one the renderer follows
  // SpriteMask's, which the game sets for the field in play.
  void SetMaskRect(std::optional<Rect> world, std::string clippedLayer = {}) {
    mask_ = world;
    maskLayer_ = std::move(clippedLayer);
    maskFromScene_ = false;
  }
  void SetMaskRect(const Rect* world, std::string clippedLayer = {}) {
    SetMaskRect(world ? std::optional<Rect>(*world) : std::nullopt, std::move(clippedLayer));
  }
  const std::optional<Rect>& maskRect() const { return mask_; }

  // The software renderer keeps resampled copies of sprites drawn at one size again and
  // again (on by default); a copy samples a little differently from a scaled blit.
  void SetPrescale(bool on) { prescale_ = on; }

  // Drops every texture (atlas pages, text); they are made again when next needed. For a
  // lost render device.
  void ReleaseTextures();

  SDL_Renderer* renderer() const { return renderer_; }
  const Stats& stats() const { return stats_; }
  // The texts of the last drawn frame, in drawing order (culled ones marked).
  const std::vector<DrawnText>& drawnTexts() const { return drawnTexts_; }

  // The view of the last drawn frame: world to output pixels (top-left origin, y down).
  Vector2 WorldToPixel(Vector2 world) const;
  float pixelsPerUnit() const { return view_.k; }

 private:
  struct View {
    float cx = 0, cy = 0;   // camera position
    float k = 1;            // pixels per world unit
    float w = 0, h = 0;     // output size in pixels
  };
  struct TextKey {
    std::string text;
    int px = 0;
    int outline = 0;
    int align = 0;
    auto operator<=>(const TextKey&) const = default;
  };
  struct TextPicture {
    SdlPtr<SDL_Texture> fill, outline;
    int w = 0, h = 0;          // fill size
    int ow = 0, oh = 0;        // outline size (fill sits at (outline, outline) in it)
    uint64_t lastUsed = 0;
  };
  struct Prescaled {
    SdlPtr<SDL_Texture> tex;
    int requests = 0;
    uint64_t lastUsed = 0;
  };
  using PrescaledKey = std::tuple<const Sprite*, int, int>;
  // A fitted text by its text, size (eighths of a pixel), box, fit and floor.
  using FitKey = std::tuple<std::string, int, int, int, int, int>;
  struct FitEntry {
    FittedText fitted;
    uint64_t lastUsed = 0;
  };
  class FontMeasure;
  enum class Clip { None, Inside, Outside };

  // Draws the scene; with onlyIfChanged, returns false without drawing when its
  // signature equals the last drawn one.
  bool DrawScene(Scene& scene, bool onlyIfChanged);
  // One drawn item of the last frame: what it was, its signature and the pixels it may
  // cover (`bounded` false when that is not known, as for text and lines).
  struct Drawn {
    const Component* c;
    uint64_t hash;
    SDL_Rect box;
    bool bounded;
  };
  // The output pixels a sprite can cover in the current view (false when unknowable).
  bool SpriteBox(const SpriteRenderer& r, SDL_Rect& box);
  // The areas to draw again when only bounded items changed: each changed item's old and
  // new box, overlapping ones joined, a few at most; empty when the whole picture must be
  // drawn (the list changed, an unbounded item changed, or the areas are most of it).
  static std::vector<SDL_Rect> ChangedAreas(const std::vector<Drawn>& before, const std::vector<Drawn>& now, int w,
                                            int h);
  void DrawSprite(const SpriteRenderer& r, Clip clip);
  void DrawLine(const LineRenderer& r, Clip clip);
  void DrawLabel(const TextLabel& label, Clip clip);
  // Runs draw once per clip rectangle the mode needs (none, the mask, or the up to four
  // bands around it).
  template <class F> void WithClip(Clip clip, F&& draw);
  void SetClip(const SDL_Rect* r);
  SDL_Texture* PageTexture(int page);
  const Atlas& atlas();
  const Sprite* LookupSprite(const std::string& name);
  std::optional<uint64_t> drawnSignature_;
  SDL_Texture* PrescaledTexture(const Sprite& sprite, int w, int h);
  TTF_Font* Font(int px, int outline);
  TextPicture* Text(const TextLabel& label, const std::string& text, int px, int outline);
  const FittedText& Fit(const TextLabel& label, float target, Vector2 boxPx);
  void DropOldText();

  SDL_Renderer* renderer_;
  const Atlas* atlas_;
  std::vector<SdlPtr<SDL_Texture>> pages_;
  Uint32 textureFormat_ = SDL_PIXELFORMAT_RGBA32;
  bool software_ = false;
  bool prescale_ = true;
  std::map<PrescaledKey, Prescaled> prescaled_;
  size_t prescaledPixels_ = 0;
  bool ttfStarted_ = false;
  bool ttfFailed_ = false;
  // One face per outline width, set to the size asked for: every face holds its own
  // tables and shaping caches, so one per size would cost megabytes.
  struct OpenFont {
    TTF_Font* font = nullptr;
    int px = 0;
  };
  std::map<int, OpenFont> fonts_;
  std::map<TextKey, TextPicture> text_;
  std::map<FitKey, FitEntry> fits_;
  std::vector<DrawnText> drawnTexts_;
  std::set<std::string, std::less<>> missing_;
  std::unordered_map<std::string, const Sprite*> spriteCache_;
  std::optional<Rect> mask_;
  std::string maskLayer_;
  bool maskFromScene_ = true;
  View view_;
  Stats stats_;
  uint64_t frame_ = 0;
  bool clipOn_ = false;
  std::optional<SDL_Rect> dirty_;  // while a partial redraw draws: the area it covers
  bool copiesChanged_ = false;     // a resampled copy was made or dropped this frame
  std::vector<Drawn> lastDrawn_;
  std::optional<uint64_t> lastSceneSig_;
  SDL_Rect clipRect_{};
  std::vector<SDL_Vertex> verts_;
  std::vector<int> indices_;
  bool warnedNoCamera_ = false;
};

}  // namespace platform::sdl
