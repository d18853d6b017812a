// 2-D physics queries and bodies: point queries by layer and activity, ordering of
// overlaps, rays against boxes and circles, and angular drag over fixed steps.
#include "platform/Engine.h"
#include "platform/Physics2D.h"
#include "platform/Random.h"
#include "platform/Template.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

// Builds small scenes and compares point and ray queries with names and distances worked out by
// hand. Box and Circle place the colliders, the tests then move, disable or destroy them, and the
// static Physics2D functions are asked again with no registration step in between. One randomized
// test checks bounded rays against a plain scan of the colliders. The last tests cover angular
// drag over fixed steps and reading collider shapes from JSON.
struct PhysicsFixture : ::testing::Test {
  Engine engine;
  // Members are initialised in order of declaration, so engine has to stand above this reference.
  Scene& scene = engine.scene();
  // This is a layer number, as stored in an object's layer; itemMask below is the bit set that
  // queries take. The two are not interchangeable.
  const int item = LayerMask::NameToLayer("Item");
  const int itemMask = LayerMask::GetMask({"Item"});

  GameObject* Box(const std::string& name, Vector3 pos, Vector2 size = {1, 1}, int layer = 0) {
    GameObject* go = scene.CreateObject(name);
    go->layer = layer;
    go->transform().SetPosition(pos);
    go->AddComponent<BoxCollider2D>()->SetSize(size);
    return go;
  }
  GameObject* Circle(const std::string& name, Vector3 pos, float radius, int layer = 0) {
    GameObject* go = scene.CreateObject(name);
    go->layer = layer;
    go->transform().SetPosition(pos);
    go->AddComponent<CircleCollider2D>()->SetRadius(radius);
    return go;
  }
  // Gives the name of the collider the query ranks first, or "-" for a miss, so that hits and
  // misses can both be compared as text.
  static std::string NameAt(Vector2 p, int mask = Physics2D::AllLayers) {
    Collider2D* c = Physics2D::OverlapPoint(p, mask);
    return c ? c->gameObject().name : "-";
  }
};

TEST_F(PhysicsFixture, PointQueryHonoursLayersAndActivity) {
  Box("tile", {0, 0, 1}, {1, 1}, 0);
  // Red reaches 0.4 from the centre and the tile 0.5, so x = 0.3 lies in both and x = 0.45 in the
  // tile alone.
  GameObject* red = Box("red", {0, 0, 0}, {0.8f, 0.8f}, item);
  GameObject* parent = scene.CreateObject("column");
  GameObject* blue = Box("blue", {2, 0, 0}, {0.8f, 0.8f}, item);
  blue->transform().SetParent(&parent->transform());

  EXPECT_EQ(NameAt({0.3f, 0.3f}, itemMask), "red");
  EXPECT_EQ(NameAt({0.3f, 0.3f}, LayerMask::GetMask({"Default"})), "tile");
  EXPECT_EQ(NameAt({0.45f, 0}, itemMask), "-");            // outside the item, inside the tile
  EXPECT_EQ(NameAt({0.45f, 0}), "tile");
  EXPECT_EQ(NameAt({2, 0}, itemMask), "blue");

  // Inactive objects (also through a parent) and disabled colliders do not count.
  red->SetActive(false);
  parent->SetActive(false);
  EXPECT_EQ(NameAt({0.3f, 0.3f}, itemMask), "-");
  EXPECT_EQ(NameAt({2, 0}, itemMask), "-");
  red->SetActive(true);
  parent->SetActive(true);
  EXPECT_EQ(NameAt({0.3f, 0.3f}, itemMask), "red");
  EXPECT_EQ(NameAt({2, 0}, itemMask), "blue");
  blue->GetComponent<BoxCollider2D>()->SetEnabled(false);
  EXPECT_EQ(NameAt({2, 0}, itemMask), "-");

  // A destroyed object has to drop out of queries at once, before a frame has run.
  Destroy(red);
  EXPECT_EQ(NameAt({0.3f, 0.3f}, itemMask), "-");
  engine.RunFrames(1);
  EXPECT_EQ(NameAt({0.3f, 0.3f}), "tile");
}

TEST_F(PhysicsFixture, OverlapsAreOrderedNearestTheViewerThenLastEnabled) {
  // Boxes a and b cover x from -0.5 to 0.5, front covers -0.1 to 0.9. So 0.45 and 0.2 lie in all
  // three, while -0.2 leaves just a and b to be ordered.
  GameObject* a = Box("a", {0, 0, 0});
  Box("b", {0, 0, 0});
  Box("front", {0.4f, 0, -1});
  EXPECT_EQ(NameAt({0.45f, 0}), "front");
  EXPECT_EQ(NameAt({-0.2f, 0}), "b");          // equal z: the later one
  a->SetActive(false);
  a->SetActive(true);                          // enabled again: now the latest
  EXPECT_EQ(NameAt({-0.2f, 0}), "a");

  std::vector<std::string> all;
  // Depth decides first, which puts front ahead. Then a precedes b because it was switched on
  // again after b was created.
  for (Collider2D* c : Physics2D::OverlapPointAll({0.2f, 0})) all.push_back(c->gameObject().name);
  EXPECT_EQ(all, (std::vector<std::string>{"front", "a", "b"}));
}

TEST_F(PhysicsFixture, ShapesFollowTheTransform) {
  GameObject* parent = scene.CreateObject("board");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetLocalScale({2, 2, 1});
  GameObject* box = Box("box", {}, {1, 0.2f});
  // Passing false keeps the local values, so the box lands on the board's origin and takes on its
  // scale. The size 1 by 0.2 becomes 2 by 0.4, and with the offset below it spans x from 10 to 12
  // and y from -0.2 to 0.2.
  box->transform().SetParent(&parent->transform(), false);
  box->GetComponent<BoxCollider2D>()->SetOffset({0.5f, 0});   // scaled too: centre at x = 11
  GameObject* ring = Circle("ring", {-10, 0, 0}, 0.5f);
  // The radius becomes 0.5 * 3 = 1.5 in y as well, which is why 1.4 is a hit and 1.6 a miss.
  ring->transform().SetLocalScale({3, 1, 1});                // the larger axis scales a circle

  EXPECT_EQ(NameAt({11.9f, 0.15f}), "box");
  EXPECT_EQ(NameAt({12.1f, 0}), "-");
  EXPECT_EQ(NameAt({11, 0.25f}), "-");
  EXPECT_EQ(NameAt({-10, 1.4f}), "ring");
  EXPECT_EQ(NameAt({-10, 1.6f}), "-");

  // A box turns with its object.
  box->transform().SetLocalRotation(90);
  // The scaled offset of 1 now points up, so the box spans y from 0 to 2 and x from 9.8 to 10.2.
  EXPECT_EQ(NameAt({10, 0.9f}), "box");
  EXPECT_EQ(NameAt({10.9f, 0}), "-");
}

TEST_F(PhysicsFixture, RayHitsAreSortedBoundedAndMasked) {
  // A column of items above the origin, one far one on another layer, one off the line.
  for (int i = 0; i < 5; ++i) Box("i" + std::to_string(i), {0, float(4 - i), 0}, {0.8f, 0.8f}, item);
  Box("other", {0, 6, 0}, {0.8f, 0.8f}, 0);
  Circle("off", {3, 2, 0}, 0.5f, item);

  // The count is passed separately because hits may be a vector or a plain buffer, which decays to
  // a pointer and does not know its length.
  auto names = [](auto hits, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(hits[size_t(i)].collider->gameObject().name);
    return out;
  };

  // The direction has length 5, yet the distance below is 0.6: from y = -1 to the lower edge of i4
  // at -0.4. Distances are therefore in world units, not multiples of the direction.
  auto all = Physics2D::RaycastAll({0, -1}, {0, 5}, Physics2D::Infinity, itemMask);
  EXPECT_EQ(names(all, int(all.size())), (std::vector<std::string>{"i4", "i3", "i2", "i1", "i0"}));
  EXPECT_FLOAT_EQ(all[0].distance, 0.6f);
  EXPECT_FLOAT_EQ(all[0].point.y, -0.4f);
  EXPECT_FLOAT_EQ(all[0].normal.y, -1);

  RaycastHit2D buf[2];
  // Five items lie on the ray and the buffer holds two. It must receive the nearest two in order,
  // not whichever two are found first.
  int n = Physics2D::RaycastNonAlloc({0, -1}, {0, 1}, buf, 2, Physics2D::Infinity, itemMask);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(names(buf, n), (std::vector<std::string>{"i4", "i3"}));

  // The length bounds the ray; a ray starting inside a collider hits it at 0.
  all = Physics2D::RaycastAll({0, 0.1f}, {0, 1}, 1.2f, itemMask);
  // The ray runs from y = 0.1 to 1.3. It starts inside i4, meets i3 at 0.6 and stops before i2,
  // which begins at 1.6.
  EXPECT_EQ(names(all, int(all.size())), (std::vector<std::string>{"i4", "i3"}));
  EXPECT_EQ(all[0].distance, 0);
  // The ray ends at y = -0.5, just short of i4's edge at -0.4.
  EXPECT_EQ(Physics2D::RaycastAll({0, -1}, {0, 1}, 0.5f).size(), 0u);

  // Any layer: the far box too; circles are hit on their rim.
  EXPECT_EQ(Physics2D::RaycastAll({0, -1}, {0, 1}).size(), 6u);
  RaycastHit2D hit = Physics2D::Raycast({0, 2}, {1, 0}, 10, itemMask);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider->gameObject().name, "i2");   // starts inside i2
  hit = Physics2D::Raycast({1, 2}, {1, 0}, 10, itemMask);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider->gameObject().name, "off");
  // The circle's rim is at x = 3 - 0.5 = 2.5, and the ray starts at x = 1.
  EXPECT_NEAR(hit.distance, 1.5f, 1e-5f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-5f);
  EXPECT_FALSE(Physics2D::Raycast({1, 2}, {-1, 0}, 0.5f, LayerMask::GetMask({"Default"})));
  EXPECT_FALSE(Physics2D::Raycast({0, -1}, {0, 0}));   // no direction, no hit
}

// Bounded rays use the grid; whatever moves, turns, grows, parents, switches off or is
// destroyed between queries, they find exactly what testing every collider finds.
TEST_F(PhysicsFixture, BoundedRaysFindWhatAFullScanFinds) {
  // The fixed seed repeats the same sequence, so the round and query printed on a failure lead
  // back to the same case.
  RandomGenerator rng(7);
  std::vector<GameObject*> parents, objects;
  for (int i = 0; i < 4; ++i) parents.push_back(scene.CreateObject("column" + std::to_string(i)));
  // Odd numbers make circles and even ones boxes. Circles whose number divides by 3 go on layer 0,
  // so c9 does and c11 does not. Multiples of 4 hang from a column: b20 gets 20 / 4 % 4 = 1, the
  // second one.
  auto spawn = [&](int i) {
    Vector3 pos{rng.Range(-6.f, 6.f), rng.Range(-6.f, 6.f), 0};
    GameObject* go = i % 2 ? Circle("c" + std::to_string(i), pos, rng.Range(0.f, 1.2f), i % 3 ? item : 0)
                           : Box("b" + std::to_string(i), pos, {rng.Range(0.f, 2.f), rng.Range(0.f, 2.f)}, item);
    if (i % 4 == 0) go->transform().SetParent(&parents[size_t(i / 4) % parents.size()]->transform());
    objects.push_back(go);
  };
  for (int i = 0; i < 60; ++i) spawn(i);
  Box("wall", {0, -30, 0}, {200, 1}, item);   // too large for the grid: kept aside

  // The reference answer: it asks the colliders one by one, without the grid, but with the same
  // activity, layer and length limits as the query under test.
  auto fullScan = [&](Vector2 o, Vector2 d, float len, int mask) {
    std::vector<std::pair<float, Collider2D*>> hits;
    for (Collider2D* c : Physics2D::Instance().colliders()) {
      const int layer = c->gameObject().layer;
      if (!c->isActiveAndEnabled() || (mask != Physics2D::AllLayers && !((mask >> layer) & 1))) continue;
      float t;
      Vector2 n;
      // The direction is normalised here because the random one is shorter than 1 as a rule, and t
      // is compared with distances in world units.
      if (c->IntersectRay(o, d.normalized(), len, t, n)) hits.emplace_back(t, c);
    }
    // Rays starting inside several colliders give several hits at distance 0. Sorting the pairs
    // breaks such ties by pointer, and the query's result is sorted the same way, so their order
    // does not matter.
    std::sort(hits.begin(), hits.end());
    return hits;
  };
  int next = 60, compared = 0;
  for (int round = 0; round < 200; ++round) {
    for (int k = 0; k < 6; ++k) {
      // This relies on the upper bound being exclusive, as an index equal to size() would be past
      // the end. The list cannot run empty, since a removal below is followed by a spawn.
      GameObject* go = objects[size_t(rng.Range(0, int(objects.size())))];
      switch (rng.Range(0, 7)) {
        case 0: go->transform().Translate({rng.Range(-1.f, 1.f), rng.Range(-1.f, 1.f), 0}); break;
        case 1: go->transform().SetLocalRotation(rng.Range(0.f, 360.f)); break;
        case 2: go->transform().SetLocalScale({rng.Range(0.2f, 3.f), rng.Range(0.2f, 3.f), 1}); break;
        case 3:
          if (auto* c = go->GetComponent<CircleCollider2D>()) c->SetRadius(rng.Range(0.f, 2.f));
          else go->GetComponent<BoxCollider2D>()->SetOffset({rng.Range(-1.f, 1.f), rng.Range(-1.f, 1.f)});
          break;
        case 4: go->SetActive(!go->activeSelf()); break;
        // Moves the children without a call on any of them, so the grid has to notice a change
        // that came through the parent.
        case 5: parents[size_t(rng.Range(0, 4))]->transform().Translate({rng.Range(-2.f, 2.f), 0, 0}); break;
        default:
          // The pointer leaves the list before the object is destroyed, so later rounds cannot
          // pick it. The spawn keeps the number of objects at 60.
          std::erase(objects, go);
          scene.Destroy(go);
          spawn(next++);
          break;
      }
    }
    for (int q = 0; q < 10; ++q) {
      const Vector2 o{rng.Range(-8.f, 8.f), rng.Range(-8.f, 8.f)};
      const Vector2 d = rng.insideUnitCircle();
      const float len = q == 9 ? 40.f : rng.Range(0.f, 4.f);   // the last crosses too many cells
      const int mask = q % 2 ? itemMask : Physics2D::AllLayers;
      // A direction this short cannot be normalised reliably, so the pair would compare noise.
      if (d.magnitude() < 1e-3f) continue;
      const auto expected = fullScan(o, d, len, mask);
      auto got = Physics2D::RaycastAll(o, d, len, mask);
      std::vector<std::pair<float, Collider2D*>> gotPairs;
      for (auto& h : got) gotPairs.emplace_back(h.distance, h.collider);
      std::sort(gotPairs.begin(), gotPairs.end());
      ASSERT_EQ(gotPairs, expected) << "round " << round << " query " << q;
      compared += int(expected.size());
    }
  }
  // Two empty results are equal too, so without this check the test could pass with rays that hit
  // nothing.
  EXPECT_GT(compared, 300);   // the rays did meet colliders
}

TEST_F(PhysicsFixture, AngularDragDecaysAsTheClosedForm) {
  GameObject* wheel = scene.CreateObject("wheel");
  auto* body = wheel->AddComponent<Rigidbody2D>();
  body->angularVelocity = -720;
  body->angularDrag = 0.8f;
  GameObject* frozen = scene.CreateObject("kinematic");
  auto* kin = frozen->AddComponent<Rigidbody2D>();
  // A kinematic body must ignore its drag: the velocity of 90 is expected unchanged despite a drag
  // of 5.
  kin->isKinematic = true;
  kin->angularVelocity = 90;
  kin->angularDrag = 5;

  const float dt = engine.time().fixedDeltaTime;
  // The factor one step applies to the velocity. With a step of 0.02 s it is 1 / 1.016, about
  // 0.984.
  const double k = 1.0 / (1.0 + 0.8 * dt);
  // These are totals from the start, so the loop adds 1, then 49, then 200 steps. The 1e-9 keeps
  // rounding in fixedTime from causing one step too many.
  for (int steps : {1, 50, 250}) {
    while (engine.time().fixedTime + 1e-9 < steps * double(dt)) engine.Step(dt);
    double w = -720 * std::pow(k, steps);
    // The velocity is damped before it turns the body, so the first term is already -720 * k * dt.
    // The sum runs past two full turns, which means rotation() must not wrap at 360.
    double angle = -720 * dt * k * (1 - std::pow(k, steps)) / (1 - k);   // sum of w_i * dt, i = 1..n
    // The tolerance is relative because the velocity shrinks a great deal, to about -13.6 after
    // 250 steps of 0.02 s.
    EXPECT_NEAR(body->angularVelocity, w, std::fabs(w) * 1e-4) << steps;
    EXPECT_NEAR(wheel->transform().rotation(), angle, 0.05) << steps;
    EXPECT_FLOAT_EQ(kin->angularVelocity, 90);
  }

  // A body on an inactive object is not stepped.
  wheel->SetActive(false);
  const float before = body->angularVelocity;
  engine.RunFrames(10);
  EXPECT_EQ(body->angularVelocity, before);
}

TEST(PhysicsSettings, ConfigureReadsShapesAndReportsBadValues) {
  struct Case {
    const char* json;
    size_t errors;
  };
  const Case cases[] = {
      {R"({"size": [0.7, 0.5], "offset": [0.1, -0.1]})", 0},
      {R"({"size": [-1, 1]})", 1},
      {R"({"size": "big", "offset": 3})", 2},
  };
  for (const auto& c : cases) {
    ContentErrors errs;
    errs.SetQuiet(true);
    auto j = nlohmann::json::parse(c.json);
    BoxCollider2D box;
    // The path given here is put in front of the field name in errors, as in
    // "components[1].radius" further down.
    Settings s(j, "Items/Item", "components[0]", &errs);
    box.Configure(s);
    EXPECT_EQ(errs.size(), c.errors) << c.json;
    if (c.errors == 0) {
      EXPECT_EQ(box.size(), (Vector2{0.7f, 0.5f}));
      EXPECT_EQ(box.offset(), (Vector2{0.1f, -0.1f}));
    } else {
      EXPECT_EQ(box.size(), (Vector2{1, 1}));   // a bad value keeps the default
    }
  }
  ContentErrors errs;
  errs.SetQuiet(true);
  auto j = nlohmann::json::parse(R"({"radius": -2})");
  CircleCollider2D circle;
  Settings s(j, "Wheel", "components[1]", &errs);
  circle.Configure(s);
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs.all()[0].field, "components[1].radius");
  // The negative radius is refused and the default of 0.5 stays.
  EXPECT_FLOAT_EQ(circle.radius(), 0.5f);
  EXPECT_TRUE(ComponentRegistry::Has("BoxCollider2D") && ComponentRegistry::Has("CircleCollider2D") &&
              ComponentRegistry::Has("Rigidbody2D"));
}

}  // namespace
