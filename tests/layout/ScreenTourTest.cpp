// Every screen in every window shape the game runs in, in English and in German: each
// text drawn on the interface lies inside its box and on the screen's safe area, no text
// runs under an icon beside it, every button and panel is wholly on the safe area, and in
// play the whole field shows between the bars.
#include "layout/ScreenTour.h"

#include "board/FieldBoard.h"
#include "board/Square.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

namespace {

using platform::Rect;
using tour::Shape;
using tour::SystemLanguage;
using tour::ScreenSet;
namespace Ui = tour::Ui;

constexpr float kSlack = 1.5f;  // pixels: rounding of drawn pictures

bool Inside(const Rect& inner, const Rect& outer, float slack = kSlack) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.width <= outer.x + outer.width + slack &&
         inner.y + inner.height <= outer.y + outer.height + slack;
}

bool Overlap(const Rect& a, const Rect& b, float slack = kSlack) {
  return a.x + slack < b.x + b.width && b.x + slack < a.x + a.width && a.y + slack < b.y + b.height &&
         b.y + slack < a.y + a.height;
}

std::string Str(const Rect& r) {
  std::ostringstream o;
  o << "[" << r.x << ", " << r.y << " " << r.width << "x" << r.height << "]";
  return o.str();
}

// A world rectangle in window pixels (top-left origin).
Rect Pixels(const Rect& world, const Shape& s) {
  platform::Camera* cam = platform::Camera::main();
  const platform::Vector3 a = cam->WorldToScreenPoint({world.x, world.y, 0});
  const platform::Vector3 b = cam->WorldToScreenPoint({world.x + world.width, world.y + world.height, 0});
  return {a.x, float(s.height) - b.y, b.x - a.x, b.y - a.y};
}

Rect SpriteRect(const platform::SpriteRenderer& sr) {
  const platform::Vector3 p = sr.transform().position(), k = sr.transform().lossyScale();
  const float w = std::abs(sr.size.x * k.x), h = std::abs(sr.size.y * k.y);
  return {p.x - w / 2, p.y - h / 2, w, h};
}

Rect SafePixels(const Shape& s) {
  const auto& in = s.safeArea;
  return {in.left, in.top, float(s.width) - in.left - in.right, float(s.height) - in.top - in.bottom};
}

struct Case {
  Shape shape;
  SystemLanguage language;
};

class ScreenTour : public ::testing::TestWithParam<Case> {};

TEST_P(ScreenTour, EveryScreenFitsTheWindow) {
  const Case& c = GetParam();
  tour::TourWorld w(c.shape, c.language);
  ASSERT_TRUE(w.ok());
  const Rect safe = SafePixels(c.shape);
  int stops = 0;
  std::string why;
  const bool whole = tour::Visit(
      w,
      [&](const tour::Stop& stop) {
        ++stops;
        SCOPED_TRACE(stop.name);
        int texts = 0;
        for (const platform::DrawnText& t : *stop.texts) {
          if (t.layer != Ui::kLayer) continue;
          ++texts;
          const std::string what = t.object + " \"" + t.shown + "\" " + Str(t.bounds);
          EXPECT_FALSE(t.culled) << what << " is off the screen";
          EXPECT_TRUE(Inside(t.bounds, safe)) << what << " is not inside the safe area " << Str(safe);
          if (t.hasBox()) {
            EXPECT_TRUE(t.fits) << what << " does not fit its box even at its smallest";
            EXPECT_TRUE(Inside(t.bounds, t.box)) << what << " is outside its box " << Str(t.box);
          }
          // An icon beside the text (a sprite next to the label on the same object) never
          // runs under it, unless a plate the text sits on wholly is drawn between them (a
          // count's badge over the corner of a button).
          platform::TextLabel* label = t.label.get();
          platform::Transform* parent = label ? label->transform().parent() : nullptr;
          if (!parent) continue;
          std::vector<platform::SpriteRenderer*> pictures;
          if (auto* own = parent->gameObject().GetComponent<platform::SpriteRenderer>()) pictures.push_back(own);
          for (platform::GameObject* sib : parent->children())
            if (sib != &label->gameObject())
              if (auto* sr = sib->GetComponent<platform::SpriteRenderer>()) pictures.push_back(sr);
          std::erase_if(pictures, [](platform::SpriteRenderer* sr) {
            return !sr->visible() || !sr->gameObject().activeInHierarchy() || sr->sortingLayerName != Ui::kLayer;
          });
          int plate = INT_MIN;  // the topmost picture the text sits on wholly
          for (platform::SpriteRenderer* sr : pictures)
            if (Inside(t.bounds, Pixels(SpriteRect(*sr), c.shape), 0)) plate = std::max(plate, sr->sortingOrder);
          for (platform::SpriteRenderer* sr : pictures) {
            const Rect px = Pixels(SpriteRect(*sr), c.shape);
            if (Inside(t.bounds, px, 0) || sr->sortingOrder < plate) continue;
            EXPECT_FALSE(Overlap(t.bounds, px)) << what << " runs under " << platform::ObjectPath(sr->gameObject())
                                                << " " << Str(px);
          }
        }
        EXPECT_GT(texts, 0) << "nothing was written on the screen";
        // Buttons and panels wholly on the safe area (the dim backdrop covers more on purpose).
        for (Ui::Button* b : w.engine().scene().FindObjectsOfType<Ui::Button>())
          if (b->isActiveAndEnabled())
            EXPECT_TRUE(Inside(Pixels(b->WorldRect(), c.shape), safe))
                << platform::ObjectPath(b->gameObject()) << " " << Str(Pixels(b->WorldRect(), c.shape));
        for (Ui::PointerBlocker* p : w.engine().scene().FindObjectsOfType<Ui::PointerBlocker>())
          if (p->isActiveAndEnabled() && p->gameObject().name != "Backdrop")
            EXPECT_TRUE(Inside(Pixels(p->WorldRect(), c.shape), safe))
                << platform::ObjectPath(p->gameObject()) << " " << Str(Pixels(p->WorldRect(), c.shape));
        if (stop.name != "play") return;
        // The whole field shows, between the top bar and the boosters.
        auto* lm = tour::LevelManager::THIS.get();
        ASSERT_TRUE(lm && lm->field());
        platform::GameObject* hud = Ui::Child(ScreenSet::THIS->hud.get(), "Content");
        std::vector<Rect> bars;
        for (platform::GameObject* g : hud->transform().children())
          if (g->activeInHierarchy() && (g->name == "Bar" || g->GetComponent<Ui::Button>()))
            if (auto* sr = g->GetComponent<platform::SpriteRenderer>()) bars.push_back(Pixels(SpriteRect(*sr), c.shape));
        ASSERT_FALSE(bars.empty());
        const auto* f = lm->field();
        // Striped beams reach across the whole view; they show only inside the field.
        const std::optional<Rect> clip = platform::SpriteMask::ClipRect();
        ASSERT_TRUE(clip.has_value());
        for (const Rect& bar : bars) EXPECT_FALSE(Overlap(Pixels(*clip, c.shape), bar)) << "the field's clip under a bar";
        platform::GameObject* beam = w.engine().scene().Instantiate(*lm->stripesEffect, {0, 0, 0}, 0.f);
        ASSERT_TRUE(beam && beam->GetComponent<platform::SpriteRenderer>());
        EXPECT_EQ(beam->GetComponent<platform::SpriteRenderer>()->maskInteraction,
                  platform::SpriteMaskInteraction::VisibleInsideMask);
        platform::Destroy(beam);
        for (auto* sq : f->squaresArray) {
          if (!sq || sq->IsNone()) continue;
          const platform::Vector3 p = sq->transform().position();
          const Rect cell = Pixels({p.x - f->squareWidth / 2, p.y - f->squareHeight / 2, f->squareWidth, f->squareHeight},
                                   c.shape);
          EXPECT_TRUE(Inside(cell, safe)) << "cell " << sq->col << "," << sq->row << " " << Str(cell);
          for (const Rect& bar : bars)
            EXPECT_FALSE(Overlap(cell, bar)) << "cell " << sq->col << "," << sq->row << " under a bar " << Str(bar);
        }
      },
      why);
  EXPECT_TRUE(whole) << why;
  EXPECT_GE(stops, 20);
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Shape& s : tour::Shapes())
    for (SystemLanguage l : {SystemLanguage::English, SystemLanguage::German}) cases.push_back({s, l});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenTour, ::testing::ValuesIn(Cases()), [](const auto& info) {
  std::string name = info.param.shape.name + "_" + tour::NameOf(info.param.language);
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

}  // namespace
