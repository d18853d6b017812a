// Scene objects and components: lifecycle hooks, activation, destruction, handles,
// lookups, transforms and cloning from templates.
#include "platform/Engine.h"
#include "platform/Events.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Template.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

using namespace platform;

namespace {

// Tests act on a live Engine's scene, step it by frames or game seconds, and then compare what
// happened. Hooks and Waker append to this shared list as the engine calls them, so comparing the
// whole list catches a missing, extra or misplaced call. The list outlives each test, which is why
// SetUp empties it, and tests empty it again midway to look at one phase alone. Tests that reuse
// objects first turn them off, since one in use is refused.
std::vector<std::string> g_hooks;

struct Hooks : Component {
  std::string id = "h";
  // The member's value stands when the key is absent or of the wrong type, so a component added in
  // code records as "h". A clone's id is read before Awake, which is why its first entry already
  // reads "root.Awake".
  void Configure(Settings& s) override { s.Read("id", id); }
  void Awake() override { g_hooks.push_back(id + ".Awake"); }
  void OnEnable() override { g_hooks.push_back(id + ".OnEnable"); }
  void Start() override { g_hooks.push_back(id + ".Start"); }
  void Update() override { g_hooks.push_back(id + ".Update"); }
  void OnDisable() override { g_hooks.push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_hooks.push_back(id + ".OnDestroy"); }
};

// Overrides no hook and so leaves no trace in g_hooks; it serves to be found, or missed, by type.
struct Marker : Component {};

struct SceneFixture : ::testing::Test {
  Engine engine;
  // Must stay declared after engine: members are built in order of declaration, and this reference
  // is taken from the engine.
  Scene& scene = engine.scene();
  void SetUp() override {
    // Templates name their components by these strings, so the classes must be registered before a
    // test instantiates one. Counter is registered only by the tests that use it.
    ComponentRegistry::Register<Hooks>("Hooks");
    ComponentRegistry::Register<Marker>("Marker");
    g_hooks.clear();
  }
};

// Awake and OnEnable run inside AddComponent, while Start waits for the first frame and comes
// once, just before the first Update. Turning the object off and on repeats OnDisable and OnEnable
// but neither Awake nor Start. Destroy calls OnDisable and OnDestroy before it returns: no frame
// runs between it and the last check.
TEST_F(SceneFixture, HooksRunInTheEngineOrder) {
  GameObject* go = scene.CreateObject("a");
  go->AddComponent<Hooks>();
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"h.Awake", "h.OnEnable"}));
  engine.RunFrames(2);
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"h.Awake", "h.OnEnable", "h.Start", "h.Update", "h.Update"}));
  g_hooks.clear();
  go->SetActive(false);
  engine.RunFrames(1);
  go->SetActive(true);
  engine.RunFrames(1);
  Destroy(go);
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"h.OnDisable", "h.OnEnable", "h.Update", "h.OnDisable", "h.OnDestroy"}));
}

TEST_F(SceneFixture, AnInactiveObjectWakesOnlyWhenActivated) {
  GameObject* parent = scene.CreateObject("parent");
  parent->SetActive(false);
  // The child's own flag is on, yet it counts as inactive through its parent, so AddComponent
  // holds back even Awake. The parent's SetActive(true) then runs the owed Awake and OnEnable
  // itself, before any frame.
  GameObject* child = scene.CreateObject("child", &parent->transform());
  child->AddComponent<Hooks>();
  engine.RunFrames(1);
  EXPECT_TRUE(g_hooks.empty());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"h.Awake", "h.OnEnable"}));
  engine.RunFrames(1);
  EXPECT_EQ(g_hooks.back(), "h.Update");
}

TEST_F(SceneFixture, ADisabledComponentStartsWhenEnabled) {
  GameObject* go = scene.CreateObject("a");
  auto* h = go->AddComponent<Hooks>();
  // AddComponent has already enabled the component, so this records an OnDisable at once. Start
  // has not run yet and stays owed: the frame with the component off skips it, and the first frame
  // after enabling runs it ahead of Update.
  h->SetEnabled(false);
  engine.RunFrames(1);
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"h.Awake", "h.OnEnable", "h.OnDisable"}));
  h->SetEnabled(true);
  engine.RunFrames(1);
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"h.Awake", "h.OnEnable", "h.OnDisable", "h.OnEnable", "h.Start", "h.Update"}));
}

TEST_F(SceneFixture, HandlesEmptyAtOnceAndMemoryGoesAtTheEndOfTheFrame) {
  GameObject* go = scene.CreateObject("a");
  GameObject* child = scene.CreateObject("b", &go->transform());
  auto* comp = child->AddComponent<Marker>();
  Ref<GameObject> ref(go);
  Ref<GameObject> childRef(child);
  Ref<Marker> compRef(comp);
  EXPECT_TRUE(ref && childRef && compRef);
  // Kept so that the count can be compared as a difference, whatever else the scene holds.
  // Destroying the parent takes the child along, hence two fewer once the frame has ended.
  size_t before = scene.objectCount();
  Destroy(go);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(compRef);
  EXPECT_EQ(ref, Ref<GameObject>());
  EXPECT_EQ(scene.Find("a"), nullptr);
  EXPECT_EQ(scene.objectCount(), before);  // still held until the frame ends
  engine.RunFrames(1);
  EXPECT_EQ(scene.objectCount(), before - 2);
}

TEST_F(SceneFixture, DeferredDestruction) {
  GameObject* go = scene.CreateObject("a");
  go->AddComponent<Hooks>();
  Ref<GameObject> ref(go);
  Destroy(go, 0.5f);
  // The two runs add up to 0.55 s around the 0.5 s delay, leaving 0.05 s on either side so that
  // frame rounding cannot decide the result.
  engine.RunSeconds(0.45f);
  EXPECT_TRUE(ref);
  engine.RunSeconds(0.1f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(g_hooks.back(), "h.OnDestroy");
  // A delayed destroy of an object that is already gone does nothing.
  GameObject* other = scene.CreateObject("b");
  // The timed request is made first and the immediate one overtakes it. Running 0.3 s then passes
  // the 0.2 s mark with the object long gone.
  Destroy(other, 0.2f);
  Destroy(other);
  engine.RunSeconds(0.3f);
}

TEST_F(SceneFixture, DestroyingAComponentLeavesItsObject) {
  GameObject* go = scene.CreateObject("a");
  auto* h = go->AddComponent<Hooks>();
  go->AddComponent<Marker>();
  // Lookups miss the component at once. The list is counted only after a frame has ended, and the
  // one entry left is the Marker, so the transform is not among components().
  Destroy(h);
  EXPECT_EQ(go->GetComponent<Hooks>(), nullptr);
  EXPECT_NE(go->GetComponent<Marker>(), nullptr);
  engine.RunFrames(1);
  EXPECT_EQ(go->components().size(), 1u);
}

TEST_F(SceneFixture, Lookups) {
  GameObject* root = scene.CreateObject("root");
  root->tag = "Field";
  GameObject* a = scene.CreateObject("a", &root->transform());
  GameObject* b = scene.CreateObject("b", &a->transform());
  auto* mb = b->AddComponent<Marker>();
  a->SetActive(false);
  // Searches leave out inactive objects unless the extra argument asks for them. Here b's own flag
  // is on, and it is hidden only because its parent a is off.
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(true), mb);
  EXPECT_EQ(scene.Find("b"), nullptr);
  EXPECT_EQ(scene.Find("b", true), b);
  EXPECT_EQ(scene.FindObjectOfType<Marker>(), nullptr);
  a->SetActive(true);
  EXPECT_EQ(scene.FindObjectOfType<Marker>(), mb);
  EXPECT_EQ(scene.FindWithTag("Field"), root);
  root->AddComponent<Hooks>();
  EXPECT_NE(b->GetComponentInParent<Hooks>(), nullptr);
  EXPECT_EQ(root->transform().Find("a"), &a->transform());
  EXPECT_TRUE(b->transform().IsChildOf(root->transform()));
}

// A class a component may also be, at another place in the object than its Component part.
struct Shape {
  virtual ~Shape() = default;
  int sides = 0;
};
struct Painted : Component, Shape {};
struct PaintedAgain : Painted {
  int extra[3] = {1, 2, 3};  // moves nothing before Shape, but makes the class bigger
};
struct ShapeFirst : Shape, Component {};  // the Component part stands after the Shape part

TEST_F(SceneFixture, CastsAnswerPerClassAsACastOfEachComponentWould) {
  // The first ask meets only a class without a Shape; later classes still answer for themselves.
  GameObject* a = scene.CreateObject("a");
  a->AddComponent<Marker>();
  EXPECT_EQ(a->GetComponent<Shape>(), nullptr);
  EXPECT_EQ(scene.FindObjectOfType<Shape>(), nullptr);
  auto* p = a->AddComponent<Painted>();
  p->sides = 5;
  auto* f = a->AddComponent<ShapeFirst>();
  f->sides = 7;
  // Added after the ShapeFirst, so the expected 5, 7, 9 alternates between classes that keep their
  // Shape at different places. An offset worked out for one class and applied to the next
  // component would read a wrong number of sides.
  auto* q = a->AddComponent<PaintedAgain>();
  q->sides = 9;
  GameObject* b = scene.CreateObject("b");
  auto* f2 = b->AddComponent<ShapeFirst>();
  f2->sides = 11;
  auto* m2 = b->AddComponent<Marker>();

  struct Case {
    GameObject* go;
    std::vector<int> sides;  // of its Shapes, in the order of its components
  };
  for (const Case& c : {Case{a, {5, 7, 9}}, Case{b, {11}}}) {
    std::vector<int> got, cast;
    for (Shape* s : c.go->GetComponents<Shape>()) got.push_back(s->sides);
    // A plain dynamic_cast of each component gives the reference answer that GetComponents has to
    // match.
    for (auto& comp : c.go->components())
      if (auto* s = dynamic_cast<Shape*>(comp.get())) cast.push_back(s->sides);
    EXPECT_EQ(got, c.sides) << c.go->name;
    EXPECT_EQ(got, cast) << c.go->name;
  }
  // The first match in the order of adding wins, here p. The result must point at the Shape part
  // inside the component, which the static_cast works out at compile time.
  EXPECT_EQ(a->GetComponent<Shape>(), static_cast<Shape*>(p));
  EXPECT_EQ(b->GetComponent<Shape>(), static_cast<Shape*>(f2));
  EXPECT_EQ(a->GetComponent<Painted>(), p) << "a derived class answers for its base too, in order";
  EXPECT_EQ(a->GetComponents<Painted>(), (std::vector<Painted*>{p, q}));
  EXPECT_EQ(b->GetComponent<Painted>(), nullptr);
  EXPECT_EQ(b->GetComponent<Marker>(), m2);
  std::vector<int> all;
  for (Shape* s : scene.FindObjectsOfType<Shape>()) all.push_back(s->sides);
  // Objects come in creation order and, within each, components in the order they were added: 5,
  // 7, 9 from a, then 11 from b.
  EXPECT_EQ(all, (std::vector<int>{5, 7, 9, 11}));
  // Through a const object, as the pool's marker check asks.
  const Component& asConst = *f2;
  // The reference names the Component part, which comes after the Shape part in this class, so the
  // cast has to get back to the start of the whole object to equal f2.
  EXPECT_EQ(ComponentCast<ShapeFirst>(&asConst), f2);
  EXPECT_EQ(ComponentCast<Painted>(&asConst), nullptr);
}

TEST_F(SceneFixture, TransformsComposeThroughParents) {
  GameObject* p = scene.CreateObject("p");
  p->transform().SetLocalPosition({10, 0, 0});
  p->transform().SetLocalScale({2, 2, 1});
  p->transform().SetLocalRotation(90);
  GameObject* c = scene.CreateObject("c", &p->transform());
  c->transform().SetLocalPosition({1, 0, 0});
  // Scale applies first, then rotation, then position: (1, 0) doubled is (2, 0), turned by 90
  // degrees is (0, 2), and moved by (10, 0) is (10, 2).
  Vector3 w = c->transform().position();
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  EXPECT_NEAR(c->transform().rotation(), 90, 1e-4);
  // The way back from world to local: (10, 4) less the parent's (10, 0) is (0, 4), turned back by
  // 90 degrees is (4, 0), and halved is (2, 0).
  c->transform().SetPosition({10, 4, 0});
  EXPECT_NEAR(c->transform().localPosition().x, 2, 1e-4);
  // Reparenting keeps the world position by default.
  c->transform().SetParent(nullptr);
  EXPECT_NEAR(c->transform().position().y, 4, 1e-4);
  // The child's local scale was 1 under a parent scaled by 2. Leaving the parent keeps the world
  // size, so the 2 moves into its own local scale.
  EXPECT_NEAR(c->transform().localScale().x, 2, 1e-4);
}

TEST_F(SceneFixture, TemplatesConfigureBeforeAwake) {
  Template t("Test/Thing", nlohmann::json::parse(R"({
    "name": "Thing", "tag": "Item", "layer": "Item",
    "transform": {"position": [1, 2], "scale": [0.5, 0.5, 1]},
    "components": [{"type": "Hooks", "id": "root"}],
    "children": [{"name": "Picture", "active": false, "components": [{"type": "Hooks", "id": "pic"}, {"type": "Marker"}]}]
  })"));
  // The position given here replaces the template's [1, 2].
  GameObject* go = scene.Instantiate(t, {5, 5, 0}, 0);
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name, "Thing");
  EXPECT_EQ(go->tag, "Item");
  EXPECT_EQ(go->layer, LayerMask::NameToLayer("Item"));
  EXPECT_EQ(go->transform().position(), Vector3(5, 5, 0));
  // The child Picture is written as inactive, so its Hooks is built but not woken and no "pic"
  // entry appears. Lookups that include inactive objects still find what it carries.
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"root.Awake", "root.OnEnable"}));
  EXPECT_NE(go->GetComponentInChildren<Marker>(true), nullptr);
  EXPECT_NE(go->GetComponentByName("Hooks"), nullptr);
  EXPECT_TRUE(t.HasComponentInTree("Marker"));
  EXPECT_EQ(t.FindComponent("Marker"), nullptr);  // only on the child
}

TEST_F(SceneFixture, AnUnknownComponentRefusesTheTemplate) {
  LogCapture log;
  // One bad component type refuses the whole object: Instantiate logs it and returns null.
  // Validate reports the same fault without building anything, giving the path to the key, with
  // components counted from 0.
  Template t("Test/Bad", nlohmann::json::parse(R"({"name": "Bad", "components": [{"type": "NoSuchThing"}]})"));
  EXPECT_EQ(scene.Instantiate(t), nullptr);
  EXPECT_TRUE(log.Contains("unknown component 'NoSuchThing'"));
  ContentErrors errs;
  errs.SetQuiet(true);
  EXPECT_FALSE(t.Validate(errs));
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs.all()[0].field, "template.components[0].type");
}

TEST_F(SceneFixture, SceneLoadKeepsOnlyPersistentObjects) {
  GameObject* keep = scene.CreateObject("keep");
  scene.DontDestroyOnLoad(keep);
  scene.CreateObject("drop");
  // Both lookups follow with no frame in between, so a load must drop the other objects from
  // lookups before it returns.
  engine.LoadScene("game");
  EXPECT_NE(scene.Find("keep"), nullptr);
  EXPECT_EQ(scene.Find("drop"), nullptr);
}

// ---- frame lists and reuse ---------------------------------------------------------

TEST_F(SceneFixture, AnObjectTurnedOnAgainUpdatesInItsCreationPlace) {
  std::vector<GameObject*> gos;
  for (const char* id : {"a", "b", "c"}) {
    gos.push_back(scene.CreateObject(id));
    // Set after AddComponent has already run Awake and OnEnable, so those two entries still read
    // "h". They do not matter here, as the list is emptied before the order is checked.
    gos.back()->AddComponent<Hooks>()->id = id;
  }
  engine.RunFrames(1);
  gos[0]->SetActive(false);
  gos[1]->SetActive(false);
  engine.RunFrames(3);  // they leave the frame lists while off
  // Turned on in reverse, b before a, so a list ordered by activation would update b first. The
  // expected order is that of creation.
  gos[1]->SetActive(true);
  gos[0]->SetActive(true);
  g_hooks.clear();
  engine.RunFrames(1);
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"a.Update", "b.Update", "c.Update"}));
}

// Turns another object on from its Update: the woken one is not updated in that pass.
struct Waker : Component {
  GameObject* other = nullptr;
  void Update() override {
    g_hooks.push_back("w.Update");
    // Clearing the pointer makes this happen once. SetActive runs OnEnable before it returns, so
    // that entry follows directly after "w.Update".
    if (other) other->SetActive(true), other = nullptr;
  }
};

TEST_F(SceneFixture, AnObjectTurnedOnDuringAPassJoinsAfterIt) {
  GameObject* early = scene.CreateObject("early");
  early->AddComponent<Hooks>()->id = "e";
  GameObject* w = scene.CreateObject("waker");
  auto* waker = w->AddComponent<Waker>();
  engine.RunFrames(1);
  early->SetActive(false);
  engine.RunFrames(1);
  waker->other = early;
  g_hooks.clear();
  engine.RunFrames(2);
  // In the first frame the waker wakes early, which gets OnEnable but no Update. In the second,
  // early updates ahead of the waker because it was created before it.
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"w.Update", "e.OnEnable", "e.Update", "w.Update"}));
}

struct Counter : Component {
  int n = 0;
  // Starting it runs up to the first wait without counting; after that each frame adds one. The
  // loop has no end of its own, so it stops only when the routine is ended from outside.
  Routine Count() {
    for (;;) {
      co_await NextFrame{};
      ++n;
    }
  }
};

// Both nodes are active, so a clone wakes root and picture alike, and the picture is child 0,
// which the tests rely on. Counter must be registered before this is instantiated.
const char* kPooled = R"({
  "name": "Thing", "tag": "Item",
  "transform": {"position": [1, 2, 0]},
  "components": [{"type": "Hooks", "id": "root"}, {"type": "Counter"}],
  "children": [{"name": "Picture", "transform": {"scale": [2, 2, 1]}, "components": [{"type": "Hooks", "id": "pic"}]}]
})";

TEST_F(SceneFixture, ARecycledObjectIsAFreshCloneWithANewLife) {
  ComponentRegistry::Register<Counter>("Counter");
  Template t("Test/Pooled", nlohmann::json::parse(kPooled));
  GameObject* go = scene.Instantiate(t);
  ASSERT_NE(go, nullptr);
  // Made after the clone and given the same tag, so that both the update order and the tag lookup
  // can show the clone moving behind it when it is reused.
  GameObject* other = scene.CreateObject("made before the reuse");
  other->AddComponent<Hooks>()->id = "other";
  other->tag = "Item";
  auto* hooks = go->GetComponent<Hooks>();
  auto* counter = go->GetComponent<Counter>();
  Ref<GameObject> oldObject = go;
  Ref<Hooks> oldHooks = hooks;
  counter->StartRoutine(counter->Count());
  bool invoked = false;
  hooks->Invoke([&invoked] { invoked = true; }, 0.1f);
  // Its earlier life: state changed, a component and a child added, the picture moved.
  hooks->id = "changed";
  go->name = "renamed";
  go->AddComponent<Marker>();
  scene.CreateObject("extra", &go->transform());
  GameObject* picture = &go->transform().GetChild(0)->gameObject();
  picture->transform().SetLocalScale({5, 5, 5});
  picture->SetActive(false);
  // Lets the earlier life leave real traces: Start has run and the counter stands at 2, so the
  // later checks for a fresh Start and a count of 0 mean something.
  engine.RunFrames(2);
  go->SetActive(false);
  g_hooks.clear();

  ASSERT_TRUE(scene.Recycle(*go, t));
  EXPECT_FALSE(oldObject) << "a handle of the earlier life reads as gone";
  EXPECT_FALSE(oldHooks);
  EXPECT_EQ(go->GetComponent<Hooks>(), hooks) << "rebuilt where it stood";
  EXPECT_EQ(hooks->id, "root") << "constructor state, then the template's settings";
  EXPECT_EQ(counter->n, 0);
  EXPECT_EQ(go->name, "Thing");
  EXPECT_FALSE(go->activeSelf()) << "it stays off until handed out";
  EXPECT_EQ(go->GetComponent<Marker>(), nullptr);
  EXPECT_TRUE(g_hooks.empty()) << "nothing runs until it is turned on; what was let go gets no OnDestroy";
  engine.RunFrames(1);
  EXPECT_EQ(go->transform().childCount(), 1u) << "the added child went at the end of the frame";
  EXPECT_EQ(picture->transform().localScale(), (Vector3{2, 2, 1}));
  EXPECT_TRUE(picture->activeSelf());
  EXPECT_EQ(go->transform().position(), (Vector3{1, 2, 0}));

  // The frame just run recorded an Update of the other object, which is still active; without this
  // it would stand ahead of the expected list.
  g_hooks.clear();
  go->SetActive(true);
  engine.RunFrames(1);
  EXPECT_FALSE(invoked) << "a timed call of the earlier life never comes";
  EXPECT_EQ(counter->n, 0) << "nor does its routine";
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"root.Awake", "root.OnEnable", "pic.Awake", "pic.OnEnable", "root.Start",
                                               "pic.Start", "other.Update", "root.Update", "pic.Update"}))
      << "woken and started again, and updated after what was made before the reuse";
  EXPECT_EQ(scene.FindGameObjectsWithTag("Item"), (std::vector<GameObject*>{other, go}))
      << "lookups see it where a new clone would stand: last";
}

TEST_F(SceneFixture, AnObjectThatLostItsTemplatesShapeIsNotRecycled) {
  ComponentRegistry::Register<Counter>("Counter");
  Template t("Test/Pooled", nlohmann::json::parse(kPooled));
  GameObject* go = scene.Instantiate(t);
  Ref<GameObject> ref = go;
  GameObject* picture = &go->transform().GetChild(0)->gameObject();
  // Moving the picture out leaves the clone without the child its template describes. The refusal
  // comes before the earlier life is ended, so the old handle stays good, and the same object is
  // accepted once the child is back and the object is off.
  picture->transform().SetParent(nullptr);
  go->SetActive(false);
  EXPECT_FALSE(scene.Recycle(*go, t));
  EXPECT_TRUE(ref) << "nothing changed";
  picture->transform().SetParent(&go->transform());
  go->SetActive(true);
  EXPECT_FALSE(scene.Recycle(*go, t)) << "an object in use is not recycled";
  go->SetActive(false);
  EXPECT_TRUE(scene.Recycle(*go, t));
}

TEST_F(SceneFixture, InactiveObjectsAreLeftOutOfTheFrameWalkLookupsAndPhysics) {
  // Forty objects that update, half of them under a parent; thirty-five are turned off,
  // by themselves or through the parent.
  GameObject* parent = scene.CreateObject("parent");
  std::vector<GameObject*> gos;
  for (int i = 0; i < 40; ++i) {
    // Odd numbers go under the parent and even ones to the top level, so the parent's switch turns
    // off twenty at once.
    gos.push_back(scene.CreateObject("o" + std::to_string(i), i % 2 ? &parent->transform() : nullptr));
    gos.back()->AddComponent<Hooks>()->id = std::to_string(i);
    gos.back()->AddComponent<BoxCollider2D>()->SetSize({1, 1});
    // Boxes of size 1 stand 10 apart, so the point (10 * i, 0) can touch only object i.
    gos.back()->transform().SetPosition({float(i) * 10, 0, 0});
  }
  engine.RunFrames(3);  // with a fixed step among them: every hook has been tried once
  EXPECT_EQ(scene.walkedPerFrame(), 40u) << "the Update of each, and nothing of what has no hook";
  parent->SetActive(false);
  // Turns off the fifteen even ones from 10 to 38. With the parent's twenty that makes
  // thirty-five, leaving 0, 2, 4, 6 and 8; turning the parent on again later gives 5 + 20 = 25.
  for (int i = 0; i < 40; i += 2)
    if (i >= 10) gos[size_t(i)]->SetActive(false);
  g_hooks.clear();
  engine.RunFrames(1);
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"0.Update", "2.Update", "4.Update", "6.Update", "8.Update"}));
  engine.RunFrames(2);
  EXPECT_EQ(scene.walkedPerFrame(), 5u) << "the turned-off left the walk after one pass";
  EXPECT_EQ(scene.FindObjectsOfType<Hooks>().size(), 5u);
  EXPECT_EQ(scene.FindObjectsOfType<Hooks>(true).size(), 40u) << "found when asked";
  EXPECT_EQ(Physics2D::OverlapPoint({20, 0}), gos[2]->GetComponent<Collider2D>());
  // Object 3 is off through its parent, and object 12, asked for next, by its own flag. Both ways
  // must take the collider out of the world.
  EXPECT_EQ(Physics2D::OverlapPoint({30, 0}), nullptr) << "an inactive collider is not in the world";
  EXPECT_EQ(Physics2D::OverlapPoint({120, 0}), nullptr);
  parent->SetActive(true);
  engine.RunFrames(3);
  EXPECT_EQ(scene.walkedPerFrame(), 25u);
  EXPECT_EQ(Physics2D::OverlapPoint({30, 0}), gos[3]->GetComponent<Collider2D>());
}

TEST_F(SceneFixture, InstantiateIntoBuildsANewCloneInAnOldObject) {
  ComponentRegistry::Register<Counter>("Counter");
  Template t("Test/Pooled", nlohmann::json::parse(kPooled));
  GameObject* group = scene.CreateObject("group");
  // The offset tells the two outcomes apart: a clone left under the group with the template's
  // local position would stand at x = 11 instead of 1.
  group->transform().SetPosition({10, 0, 0});
  GameObject* go = scene.Instantiate(t);
  go->transform().SetParent(&group->transform());
  go->GetComponent<Hooks>()->id = "changed";
  go->AddComponent<Marker>();
  go->transform().SetLocalScale({4, 4, 4});
  Ref<GameObject> old = go;
  EXPECT_EQ(scene.InstantiateInto(*go, t), nullptr) << "an object in use is not taken";
  go->SetActive(false);
  GameObject* later = scene.CreateObject("made later");
  g_hooks.clear();

  // Recycle leaves the object off for its caller to turn on, whereas this call also takes it out
  // of its old parent, turns it on and wakes it before returning.
  ASSERT_EQ(scene.InstantiateInto(*go, t), go);
  EXPECT_FALSE(old);
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"root.Awake", "root.OnEnable", "pic.Awake", "pic.OnEnable"}))
      << "woken at once, as Instantiate wakes a new clone";
  EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(go->transform().parent(), nullptr) << "a new clone stands at the top";
  EXPECT_EQ(scene.RootObjects().back(), go) << "last among the roots, after what was made before";
  EXPECT_EQ(go->transform().position(), (Vector3{1, 2, 0}));
  EXPECT_EQ(go->transform().localScale(), (Vector3{1, 1, 1}));
  EXPECT_EQ(go->GetComponent<Marker>(), nullptr);
  EXPECT_EQ(go->GetComponent<Hooks>()->id, "root");
  // Exactly two Hooks, the root's and the picture's, so the rebuild neither lost one nor left one
  // over from the earlier life.
  EXPECT_EQ(scene.FindObjectsOfType<Hooks>(), (std::vector<Hooks*>{go->GetComponent<Hooks>(),
                                                                     go->transform().GetChild(0)->gameObject().GetComponent<Hooks>()}));
  (void)later;
}

// What a template's nodes say is read once; a node naming another template builds, and
// checks a clone for reuse against, that template as it reads when the clone is made.
TEST_F(SceneFixture, ANestedTemplateLoadedAgainIsBuiltAndCheckedAsItNowReads) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("gd-scene-nest-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Items");
  Resources::SetRoot(dir);
  auto writeInner = [&](const char* text) {
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // anything loads it again.
    std::ofstream(dir / "Items/Inner.json", std::ios::binary) << text;
    Resources::ClearCache();
  };
  writeInner(R"({"name": "Inner", "tag": "Gem", "components": [{"type": "Hooks", "id": "first"}]})");
  Template outer("Test/Outer", nlohmann::json::parse(R"({
    "name": "Outer",
    "children": [{"template": "Items/Inner", "name": "Renamed", "transform": {"position": [3, 4]}}]
  })"));
  auto child = [](GameObject* go) { return &go->transform().GetChild(0)->gameObject(); };

  GameObject* first = scene.Instantiate(outer);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(child(first)->name, "Renamed") << "the name written beside the reference wins";
  EXPECT_EQ(child(first)->tag, "Gem");
  EXPECT_EQ(child(first)->transform().localPosition(), (Vector3{3, 4, 0}));
  EXPECT_EQ(child(first)->GetComponent<Hooks>()->id, "first");
  first->SetActive(false);

  writeInner(R"({"name": "Inner", "tag": "Stone", "components": [{"type": "Hooks", "id": "second"}, {"type": "Marker"}]})");
  EXPECT_FALSE(scene.Recycle(*first, outer)) << "its child lacks the Marker the nested template has now";
  GameObject* second = scene.Instantiate(outer);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(child(second)->tag, "Stone");
  EXPECT_EQ(child(second)->GetComponent<Hooks>()->id, "second");
  EXPECT_NE(child(second)->GetComponent<Marker>(), nullptr);

  // Back to a single Hooks, which is the set of components the first clone was built with, so it
  // fits again. Only component types and children have to match; the changed tag and id are simply
  // written anew.
  writeInner(R"({"name": "Inner", "tag": "Glass", "components": [{"type": "Hooks", "id": "third"}]})");
  ASSERT_TRUE(scene.Recycle(*first, outer));
  EXPECT_EQ(child(first)->name, "Renamed");
  EXPECT_EQ(child(first)->tag, "Glass");
  EXPECT_EQ(child(first)->GetComponent<Hooks>()->id, "third");
  EXPECT_EQ(child(first)->transform().localPosition(), (Vector3{3, 4, 0}));

  // The root is shared by the whole process, so it has to point at the real content again before
  // other tests load from it.
  Resources::SetRoot(GD_CONTENT_DIR);
  fs::remove_all(dir);
}

// Keys of the wrong type keep the defaults, as they did; a component's mistyped setting is
// reported at its place on the object, on a new clone and on one rebuilt.
TEST_F(SceneFixture, MistypedNodeKeysKeepDefaultsAndASettingIsReportedAtItsPlace) {
  Template t("Test/Odd", nlohmann::json::parse(R"({
    "name": "Odd", "tag": 5, "layer": 3, "active": "yes",
    "transform": {"position": "here", "scale": [2, 3], "rotation": 90},
    "components": [{"type": "Marker"}, {"type": "Hooks", "id": 7, "enabled": false}],
    "children": [{"name": 9, "layer": "Item"}]
  })"));
  GameObject* go = nullptr;
  for (int round = 0; round < 2; ++round) {
    // A new capture each round, so the message found in the second round must come from the
    // rebuild and not from the first build.
    LogCapture log;
    if (round == 0) go = scene.Instantiate(t);
    else {
      go->SetActive(false);
      ASSERT_TRUE(scene.Recycle(*go, t));
      go->SetActive(true);
    }
    ASSERT_NE(go, nullptr);
    SCOPED_TRACE(round == 0 ? "built" : "rebuilt");
    EXPECT_TRUE(log.Contains("Test/Odd: Odd.components[1].id:"));
    EXPECT_EQ(go->tag, "Untagged");
    EXPECT_EQ(go->layer, 3);
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(go->transform().localPosition(), (Vector3{0, 0, 0}));
    // A scale of two numbers is accepted and its missing third reads as 0, not 1. A position that
    // is no list at all leaves the default.
    EXPECT_EQ(go->transform().localScale(), (Vector3{2, 3, 0}));
    EXPECT_EQ(go->transform().localRotation(), 90.f);
    EXPECT_FALSE(go->GetComponent<Hooks>()->enabled());
    EXPECT_EQ(go->GetComponent<Hooks>()->id, "h");
    GameObject& kid = go->transform().GetChild(0)->gameObject();
    EXPECT_EQ(kid.name, "GameObject");
    EXPECT_EQ(kid.layer, LayerMask::NameToLayer("Item"));
  }
}

// Keeps a handle to another object and lists it, or keeps one without listing it.
struct Holder : Component {
  Ref<GameObject> other;
  bool listed = true;
  // Unreachable relies on this list to tell handles kept by the objects it is judging from handles
  // held elsewhere.
  void KeptHandles(HandleList& out) const override {
    if (listed) Keep(out, other);
  }
};

TEST_F(SceneFixture, UnreachableObjectsAreTheOnesOnlyOtherUnreachableOnesHold) {
  // Five objects, all turned off, each with a holder.
  std::vector<GameObject*> gos;
  std::vector<Holder*> holders;
  for (int i = 0; i < 5; ++i) {
    gos.push_back(scene.CreateObject("o" + std::to_string(i)));
    holders.push_back(gos.back()->AddComponent<Holder>());
    gos.back()->SetActive(false);
  }
  // Gives one letter per object in the order of gos, 'u' for unreachable and 'r' for in reach. The
  // plain pointers in gos and holders do not count as holding, or the first answer could not be
  // all 'u'.
  auto unreachable = [&] {
    std::string s;
    for (bool b : scene.Unreachable(gos)) s += b ? 'u' : 'r';
    return s;
  };
  EXPECT_EQ(unreachable(), "uuuuu");
  // 0 and 1 hold each other: still nobody else's.
  holders[0]->other = gos[1];
  holders[1]->other = gos[0];
  EXPECT_EQ(unreachable(), "uuuuu");
  // A handle from outside to 1 reaches 0 through 1's holder.
  Ref<Holder> outside = holders[1];
  EXPECT_EQ(unreachable(), "rruuu");
  outside.reset();
  // A handle that is not listed counts as held from outside: 2 holds 3 without saying so.
  holders[2]->other = gos[3];
  holders[2]->listed = false;
  // Only 3 is in reach. Holding something does not bring the holder itself into reach, so 2 stays
  // unreachable, and 0 and 1 fell back once the outside handle was reset.
  EXPECT_EQ(unreachable(), "uuuru");
  // A timed call waiting on 4's holder holds 4.
  holders[4]->Invoke([] {}, 1.f);
  EXPECT_EQ(unreachable(), "uuurr");
  engine.RunSeconds(1.1f);
  EXPECT_EQ(unreachable(), "uuuru");
  // An active object is always in reach, and so is what it holds.
  holders[0]->other.reset();
  gos[1]->SetActive(true);
  EXPECT_EQ(unreachable(), "rruru");
}

// ---- events ---------------------------------------------------------------------------

struct Counts : EngineModule {
  int updates = 0;
  void OnUpdate(float) override { ++updates; }
};
struct Other : EngineModule {};

// Get makes a module on the first ask, while Find only looks and returns null if there is none.
// The inner engine's three frames must not reach the outer one's module, whose count ends at 2
// from its own frames.
TEST(EngineModules, EachEngineFindsItsOwnModuleEvenAfterAnotherEngineWasAsked) {
  int firstUpdates = 0;
  {
    Engine outer;
    Counts& a = outer.Get<Counts>();
    EXPECT_EQ(&outer.Get<Counts>(), &a) << "made once, found again";
    EXPECT_EQ(outer.Find<Other>(), nullptr);
    {
      Engine inner;  // made while the first lives, at another address
      EXPECT_EQ(inner.Find<Counts>(), nullptr) << "a module found in one engine is not another's";
      Counts& b = inner.Get<Counts>();
      EXPECT_NE(&b, &a);
      inner.RunFrames(3);
      EXPECT_EQ(b.updates, 3);
    }
    EXPECT_EQ(&outer.Get<Counts>(), &a);
    outer.RunFrames(2);
    // Copied out while the module still exists; it is gone once the block ends and takes the
    // engine with it.
    firstUpdates = a.updates;
  }
  EXPECT_EQ(firstUpdates, 2);
  // A new engine, perhaps where the old one stood, starts with no modules.
  Engine again;
  EXPECT_EQ(again.Find<Counts>(), nullptr);
  EXPECT_EQ(again.Get<Counts>().updates, 0);
}

TEST(Events, RaisingWithoutListenersDoesNothing) {
  GameStateEvents e;
  e();
  EXPECT_TRUE(e.empty());
}

TEST(Events, AListenerMayUnsubscribeItselfWhileRaised) {
  GameStateEvents e;
  std::vector<int> calls;
  // The listeners capture these by reference, since a token is known only after Subscribe returns.
  // Both are filled in before the first raise.
  GameStateEvents::Token first = 0, third = 0;
  first = e.Subscribe([&] {
    calls.push_back(1);
    e.Unsubscribe(first);
  });
  e.Subscribe([&] {
    calls.push_back(2);
    e.Unsubscribe(third);  // a later listener removed during the raise is not called
  });
  third = e.Subscribe([&] { calls.push_back(3); });
  e();
  e();
  // First raise: listener 1 runs and removes itself, then 2 runs and removes 3 before its turn.
  // Second raise: only 2 is left, and removing 3 again changes nothing.
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(e.size(), 1u);
}

// ---- random ---------------------------------------------------------------------------

TEST(RandomTest, IntegerRangesExcludeTheUpperBound) {
  RandomGenerator g(7);
  std::set<int> seen;
  // Enough draws for all four values, 2 to 5, to turn up, and the fixed seed makes every run draw
  // the same ones.
  for (int i = 0; i < 2000; ++i) {
    int v = g.Range(2, 6);
    ASSERT_GE(v, 2);
    ASSERT_LT(v, 6);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(g.Range(3, 3), 3);
  // An empty or reversed range gives back its first argument.
  EXPECT_EQ(g.Range(5, 1), 5);
  EXPECT_EQ(g.Range(-3, -2), -3);
}

TEST(RandomTest, FloatsAndPointsStayInTheirRanges) {
  RandomGenerator g(11);
  for (int i = 0; i < 1000; ++i) {
    float f = g.Range(-1.f, 1.f);
    ASSERT_GE(f, -1.f);
    ASSERT_LE(f, 1.f);
    ASSERT_LE(g.insideUnitCircle().sqrMagnitude(), 1.f);
    ASSERT_LE(g.insideUnitSphere().sqrMagnitude(), 1.f);
    ASSERT_NEAR(g.onUnitSphere().magnitude(), 1.f, 1e-4);
  }
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
  Random::InitState(42);
  std::vector<int> a, b;
  for (int i = 0; i < 50; ++i) a.push_back(Random::Range(0, 1000));
  // Random keeps one state for all its callers, so seeding it again restarts the sequence from its
  // first number.
  Random::InitState(42);
  for (int i = 0; i < 50; ++i) b.push_back(Random::Range(0, 1000));
  EXPECT_EQ(a, b);
  // Fixed output, so runs agree across machines and builds.
  RandomGenerator g(1);
  EXPECT_EQ(g.Range(0, 1000000), RandomGenerator(1).Range(0, 1000000));
}

}  // namespace
