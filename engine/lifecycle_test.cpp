/*
 * Checks when and in what order the engine calls components, through activation, destruction,
 * scene loads and exceptions, along with lookup, transform and singleton behaviour. Recorder
 * components append label:event to a log owned by the test, so a run can be compared as one
 * ordered list, and Only narrows that list to one event. Time moves only through Engine::Frame;
 * many calls pass 0 to leave physics steps out of the log. Expected lists mix events delivered at
 * once by a call, such as enable, with those that wait for a frame, such as start.
 */
#include <array>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/singleton.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// Writes every life event it receives, prefixed with its name, into a shared log.
class Recorder : public Component {
 public:
  Recorder(std::string label, std::vector<std::string>& log) : label_(std::move(label)), log_(log) {}
  std::function<void(Recorder&)> onFrame;
  int physicsSteps = 0;

 protected:
  void OnCreate() override { Log("create"); }
  void OnEnable() override { Log("enable"); }
  void OnStart() override { Log("start"); }
  void OnPhysicsStep() override {
    ++physicsSteps;
    Log("physics");
  }
  void OnFrame() override {
    Log("frame");
    // Runs after the entry is logged, so whatever the hook triggers appears behind this
    // component's own frame entry. An empty std::function would throw when called, hence the
    // check.
    if (onFrame) onFrame(*this);
  }
  void OnLateFrame() override { Log("late"); }
  void OnDisable() override { Log("disable"); }
  void OnDestroy() override { Log("destroy"); }

 private:
  void Log(const std::string& what) { log_.push_back(label_ + ":" + what); }
  std::string label_;
  std::vector<std::string>& log_;
};

TEST(Lifecycle, EventsArriveInEngineOrder) {
  std::vector<std::string> log;  // outlives the engine, which logs as it tears down
  Engine engine;
  GameObject& object = engine.ActiveScene().CreateObject("car");
  object.AddComponent<Recorder>("a", log);
  engine.Frame(0.02f);
  engine.Destroy(object);
  engine.Frame(0.0f);  // a zero-length frame runs no physics step
  // Destroy is called before the second frame, yet the object still gets that frame's frame and
  // late calls; disable and destroy follow at its end.
  EXPECT_THAT(log, ElementsAre("a:create", "a:enable", "a:start", "a:physics", "a:frame", "a:late", "a:frame",
                               "a:late", "a:disable", "a:destroy"));
  EXPECT_EQ(engine.ActiveScene().Find("car"), nullptr);
}

TEST(Lifecycle, InactiveObjectCreatesButStartsOnlyWhenActivated) {
  std::vector<std::string> log;  // outlives the engine, which logs as it tears down
  Engine engine;
  GameObject& parent = engine.ActiveScene().CreateObject("parent");
  GameObject& child = engine.ActiveScene().CreateObject("child", &parent);
  parent.SetActive(false);
  child.AddComponent<Recorder>("c", log);
  engine.Frame(0);
  EXPECT_THAT(log, ElementsAre("c:create"));
  EXPECT_EQ(engine.ActiveScene().Find("child"), nullptr);
  parent.SetActive(true);
  engine.Frame(0);
  EXPECT_THAT(log, ElementsAre("c:create", "c:enable", "c:start", "c:frame", "c:late"));
}

// Recorders on objects of their own, in the active scene, past their first frame.
std::array<std::reference_wrapper<Recorder>, 3> StartedRecorders(Engine& engine, std::vector<std::string>& log,
                                                                 const std::array<std::string, 3>& labels) {
  Scene& scene = engine.ActiveScene();
  auto& a = scene.CreateObject(labels[0]).AddComponent<Recorder>(labels[0], log);
  auto& b = scene.CreateObject(labels[1]).AddComponent<Recorder>(labels[1], log);
  auto& c = scene.CreateObject(labels[2]).AddComponent<Recorder>(labels[2], log);
  // Gets the starts out of the way, so callers can clear the log and see only what their own
  // changes cause.
  engine.Frame(0);
  return {a, b, c};
}

TEST(Lifecycle, ChangesDuringAnUpdateTakeEffectSafely) {
  std::vector<std::string> log;  // outlives the engine, which logs as it tears down
  Engine engine;
  const auto started = StartedRecorders(engine, log, {"1", "2", "3"});
  Recorder &first = started[0], &second = started[1], &third = started[2];
  log.clear();
  // During one frame: 1 disables 2, destroys 3 and adds a fourth component.
  first.onFrame = [&](Recorder&) {
    second.SetEnabled(false);
    engine.Destroy(third.gameObject());
    first.gameObject().AddComponent<Recorder>("4", log);
    // Last statement of the hook, because the assignment destroys the running lambda and its
    // captures.
    first.onFrame = nullptr;
  };
  engine.Frame(0);
  // Disabling acts at once, so 2 gets no frame call. Destruction waits, so 3 still runs frame and
  // late before it goes. The new component 4 is created and enabled on the spot but takes no
  // further part in this frame.
  EXPECT_THAT(log, ElementsAre("1:frame", "2:disable", "4:create", "4:enable", "3:frame", "1:late", "3:late",
                               "3:disable", "3:destroy"));
  log.clear();
  engine.Frame(0);
  // 4 starts before any frame call is made, then runs after 1, which was created earlier.
  EXPECT_THAT(log, ElementsAre("4:start", "1:frame", "4:frame", "1:late", "4:late"));
  second.SetEnabled(true);
  EXPECT_EQ(log.back(), "2:enable");
}

TEST(Lifecycle, FixedStepsFollowScaledTime) {
  std::vector<std::string> log;  // outlives the engine, which logs as it tears down
  Engine engine;
  auto& r = engine.ActiveScene().CreateObject("o").AddComponent<Recorder>("r", log);
  // One frame of 0.05 s holds two and a half steps, so the engine has to carry the remainder over
  // to reach 25.
  for (int i = 0; i < 10; ++i) engine.Frame(0.05f);  // 0.5 s: 25 steps of 0.02 s
  EXPECT_EQ(r.physicsSteps, 25);
  // Scale 0 stops time and physics while real time runs on: 0.5 s before plus 0.5 s now makes 1.0.
  engine.time().timeScale = 0;
  for (int i = 0; i < 10; ++i) engine.Frame(0.05f);
  EXPECT_EQ(r.physicsSteps, 25);
  EXPECT_NEAR(engine.time().time, 0.5, 1e-6);
  EXPECT_NEAR(engine.time().realtimeSinceStartup, 1.0, 1e-6);
  EXPECT_EQ(engine.time().deltaTime, 0.0f);
  EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime, 0.05f);
  engine.time().timeScale = 1;
  engine.Frame(0.005f);  // less than a step: none
  EXPECT_EQ(r.physicsSteps, 25);
  engine.Frame(0.015f);
  EXPECT_EQ(r.physicsSteps, 26);
}

TEST(Lifecycle, FindsByNameTagAndType) {
  std::vector<std::string> log;  // outlives the engine, which logs as it tears down
  Engine engine;
  Scene& scene = engine.ActiveScene();
  GameObject& car = scene.CreateObject("Redirar");
  GameObject& body = scene.CreateObject("Body", &car);
  GameObject& collider = scene.CreateObject("Collider", &body);
  collider.SetTag("CarCollider");
  auto& rec = collider.AddComponent<Recorder>("x", log);
  GameObject& cp1 = scene.CreateObject("cp1");
  GameObject& cp2 = scene.CreateObject("cp2");
  cp1.SetTag("Checkpoint");
  cp2.SetTag("Checkpoint");
  EXPECT_EQ(scene.Find("Collider"), &collider);
  EXPECT_EQ(scene.Find("Redirar/Body/Collider"), &collider);
  EXPECT_EQ(scene.FindWithTag("CarCollider"), &collider);
  EXPECT_THAT(scene.FindAllWithTag("Checkpoint"), ElementsAre(&cp1, &cp2));
  EXPECT_EQ(car.GetComponentInChildren<Recorder>(), &rec);
  EXPECT_EQ(collider.GetComponentInParent<Recorder>(), &rec);
  EXPECT_EQ(car.GetComponent<Recorder>(), nullptr);
  // The collider keeps its own active flag, but a switched-off ancestor hides it from Find and
  // from the default component search. Passing true for includeInactive still reaches it.
  body.SetActive(false);
  EXPECT_EQ(scene.Find("Collider"), nullptr);
  EXPECT_EQ(car.GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(car.GetComponentInChildren<Recorder>(true), &rec);
}

TEST(Transform, ParentChainAndLookAt) {
  Engine engine;
  Scene& scene = engine.ActiveScene();
  GameObject& parent = scene.CreateObject("p");
  GameObject& child = scene.CreateObject("c", &parent);
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  parent.transform().SetLocalScale({2, 2, 2});
  child.transform().SetLocalPosition({0, 0, 1});
  Vector3 p = child.transform().Position();
  // Local (0, 0, 1) doubles to (0, 0, 2), the 90 degree turn about y takes it to (2, 0, 0), and
  // the parent's position adds 10: x is 12, z is 0.
  EXPECT_NEAR(p.x, 12, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  child.SetParent(nullptr);  // world pose kept
  // As a root its local values equal its world values, so SetParent has rewritten them: x from 0
  // to 12, yaw from 0 to 90.
  EXPECT_NEAR(child.transform().LocalPosition().x, 12, 1e-5);
  EXPECT_NEAR(child.transform().EulerAngles().y, 90, 1e-3);
  child.transform().SetPosition({0, 0, 0});
  child.transform().LookAt({-5, 0, 0});
  EXPECT_NEAR(child.transform().Forward().x, -1, 1e-5);
  Vector3 e = Quaternion::Euler(10, 20, 30).EulerAngles();
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
  Quaternion half = Quaternion::Slerp(Quaternion::Identity(), Quaternion::Euler(0, 90, 0), 0.5f);
  EXPECT_NEAR(half.EulerAngles().y, 45, 1e-3);
  // The factor is clamped to 1: 2.0 gives the end point, not 20.
  EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 2.0f), (Vector3{10, 0, 0}));
}

class Music : public Singleton<Music> {
 public:
  int created = 0;

 protected:
  void OnSingletonCreate() override { ++created; }
};

TEST(Singleton, SurvivesSceneLoadsAndDuplicatesDestroyThemselves) {
  Engine engine;
  engine.RegisterScene("menu", [](Scene& s) { s.CreateObject("MenuCamera"); });
  engine.RegisterScene("track-a", [](Scene& s) {
    // The track scene was authored with its own copy.
    s.CreateObject("Music").AddComponent<Music>();
  });
  engine.LoadScene("menu");
  // The menu has no Music, so this call has to make one. It lands in the process scene, which a
  // scene load does not replace.
  Music& music = Music::GetInstance();
  EXPECT_EQ(music.gameObject().Name(), "Music");
  EXPECT_EQ(&music.scene(), &engine.ProcessScene());
  engine.LoadScene("track-a");
  engine.Frame(0.02f);
  EXPECT_EQ(&Music::GetInstance(), &music);
  EXPECT_EQ(music.created, 1);
  EXPECT_EQ(engine.FindComponent<Music>(), &music);
  EXPECT_EQ(engine.ActiveScene().Find("Music"), nullptr);  // the scene's copy went
  EXPECT_EQ(engine.ActiveScene().Name(), "track-a");
}

TEST(SceneLoading, BackgroundLoadShowsProgressAndHoldsActivation) {
  std::vector<std::string> log;  // outlives the engine, which logs as it tears down
  Engine engine;
  engine.RegisterScene("track-b", std::vector<SceneBuildStep>{
                                      [](Scene& s) { s.CreateObject("Road"); },
                                      [&](Scene& s) { s.CreateObject("Car").AddComponent<Recorder>("car", log); },
                                  });
  auto load = engine.LoadSceneAsync("track-b");
  load->allowSceneActivation = false;
  engine.Frame(0.02f);
  // Two build steps share the first 0.9 of the progress, one per frame: 0.45 after the first. The
  // last 0.1 comes with activation.
  EXPECT_FLOAT_EQ(load->progress, 0.45f);
  engine.Frame(0.02f);
  // A third frame with no step left: progress stays at 0.9 while activation is held back.
  engine.Frame(0.02f);
  EXPECT_FLOAT_EQ(load->progress, 0.9f);
  EXPECT_FALSE(load->isDone);
  EXPECT_TRUE(log.empty());  // nothing in a scene being built comes to life
  EXPECT_EQ(engine.ActiveScene().Name(), "Empty");
  load->allowSceneActivation = true;
  engine.Frame(0.02f);
  EXPECT_TRUE(load->isDone);
  EXPECT_FLOAT_EQ(load->progress, 1.0f);
  EXPECT_EQ(engine.ActiveScene().Name(), "track-b");
  // Activation brings create and enable, but start waits for a later frame.
  EXPECT_THAT(log, ElementsAre("car:create", "car:enable"));
  // Restart: the same scene again, from scratch.
  engine.LoadScene("track-b");
  // Outside a frame LoadScene acts at once: the old car is disabled and destroyed before the build
  // steps' new one is created.
  EXPECT_THAT(log, ElementsAre("car:create", "car:enable", "car:disable", "car:destroy", "car:create", "car:enable"));
  EXPECT_THROW(engine.LoadScene("nowhere"), std::invalid_argument);
}

TEST(SceneLoading, AFailingBuildKeepsTheCurrentScene) {
  Engine engine;
  engine.RegisterScene("ok", [](Scene& s) { s.CreateObject("Here"); });
  engine.RegisterScene("broken", [](Scene&) { throw std::runtime_error("bad track file"); });
  engine.LoadScene("ok");
  // The exception does not reach the caller here; the only sign is that the scene stays ok.
  engine.LoadScene("broken");
  EXPECT_EQ(engine.ActiveScene().Name(), "ok");
  auto load = engine.LoadSceneAsync("broken");
  engine.Frame(0.02f);
  // A failed load also counts as done, so error is what tells the two apart.
  EXPECT_TRUE(load->isDone);
  EXPECT_EQ(load->error, "bad track file");
  EXPECT_NE(engine.ActiveScene().Find("Here"), nullptr);
}

// Frames only through a hook it inherits, and one with no per-frame hook of its own.
class InheritsFrame : public Recorder {
 public:
  using Recorder::Recorder;
};
class LateOnly : public Component {
 public:
  explicit LateOnly(std::vector<std::string>& log) : log_(log) {}

 protected:
  void OnStart() override { log_.push_back("late-only:start"); }
  void OnLateFrame() override { log_.push_back("late-only:late"); }

 private:
  std::vector<std::string>& log_;
};

std::vector<std::string> Only(const std::vector<std::string>& log, const std::string& suffix) {
  std::vector<std::string> out;
  for (const auto& line : log)
    if (line.ends_with(suffix)) out.push_back(line);
  return out;
}

TEST(FrameWalk, CreationOrderSurvivesDisablingAndLateActivation) {
  std::vector<std::string> log;  // outlives the engine, which logs as it tears down
  Engine engine;
  Scene& scene = engine.ActiveScene();
  auto& a = scene.CreateObject("a").AddComponent<Recorder>("a", log);
  GameObject& later = scene.CreateObject("b");
  later.SetActive(false);
  later.AddComponent<Recorder>("b", log);
  scene.CreateObject("c").AddComponent<InheritsFrame>("c", log);
  auto& lateOnly = scene.CreateObject("d").AddComponent<LateOnly>(log);
  scene.CreateObject("e").AddComponent<Component>();  // no hooks at all
  engine.Frame(0);
  a.SetEnabled(false);
  lateOnly.SetEnabled(false);
  engine.Frame(0);
  log.clear();
  // Back in its place, not at the end; the one activated late starts, then takes its turn.
  a.SetEnabled(true);
  lateOnly.SetEnabled(true);
  later.SetActive(true);
  engine.Frame(0);
  // Enabling is logged in the order of the calls above, the one start comes next, and then the
  // walk follows creation order, with b between a and c. LateOnly records no enable, hence its
  // single entry.
  EXPECT_THAT(log, ElementsAre("a:enable", "b:enable", "b:start", "a:frame", "b:frame", "c:frame", "a:late", "b:late",
                               "c:late", "late-only:late"));
}

TEST(FrameWalk, StartsExactlyOnceHoweverOftenEnabled) {
  std::vector<std::string> log;  // outlives the engine, which logs as it tears down
  Engine engine;
  GameObject& parent = engine.ActiveScene().CreateObject("parent");
  auto& r = engine.ActiveScene().CreateObject("child", &parent).AddComponent<Recorder>("r", log);
  for (int i = 0; i < 3; ++i) {
    r.SetEnabled(false);
    r.SetEnabled(true);
    parent.SetActive(false);
    parent.SetActive(true);
  }
  engine.Frame(0.02f);
  r.SetEnabled(false);
  engine.Frame(0.02f);
  r.SetEnabled(true);
  engine.Frame(0.02f);
  EXPECT_THAT(Only(log, ":start"), ElementsAre("r:start"));
  // Three frames ran, the middle one with r disabled. The physics step of that frame is not made
  // up later either.
  EXPECT_EQ(Only(log, ":frame").size(), 2u);
  EXPECT_EQ(r.physicsSteps, 2);
}

TEST(FrameWalk, ComponentsEnabledDuringAWalkAreCalledOnlyIfNotYetPassed) {
  std::vector<std::string> log;  // outlives the engine, which logs as it tears down
  Engine engine;
  const auto started = StartedRecorders(engine, log, {"x", "y", "z"});
  Recorder &x = started[0], &y = started[1], &z = started[2];
  x.SetEnabled(false);
  z.SetEnabled(false);
  y.onFrame = [&](Recorder& self) {
    x.SetEnabled(true);
    z.SetEnabled(true);
    self.SetEnabled(false);
    self.SetEnabled(true);
    self.onFrame = nullptr;
  };
  log.clear();
  engine.Frame(0);
  // The walk is at y when all this happens. x lies behind it and misses its frame call, z lies
  // ahead and gets one, and y is not called twice for switching itself off and on. The late walk
  // is a new pass, so x takes part in it.
  EXPECT_THAT(log, ElementsAre("y:frame", "x:enable", "z:enable", "y:disable", "y:enable", "z:frame", "x:late",
                               "y:late", "z:late"));
  log.clear();
  engine.Frame(0);
  EXPECT_THAT(Only(log, ":frame"), ElementsAre("x:frame", "y:frame", "z:frame"));
}

TEST(FrameWalk, AnObjectMovedToTheProcessSceneDuringAWalkRunsOnceAFrameThere) {
  std::vector<std::string> log;  // outlives the engine, which logs as it tears down
  Engine engine;
  engine.RegisterScene("next", [](Scene& s) { s.CreateObject("Road"); });
  Scene& scene = engine.ActiveScene();
  auto& mover = scene.CreateObject("mover").AddComponent<Recorder>("m", log);
  auto& kept = scene.CreateObject("kept").AddComponent<Recorder>("k", log);
  engine.Frame(0);
  // Changes scene membership in the middle of a walk: kept moves before its turn, and made is
  // created, moved and given a component in the same hook.
  mover.onFrame = [&](Recorder& self) {
    engine.KeepAcrossLoads(kept.gameObject());
    engine.KeepAcrossLoads(self.gameObject().scene().CreateObject("made"));
    engine.Find("made")->AddComponent<Recorder>("n", log);
    self.onFrame = nullptr;
  };
  engine.Frame(0);
  log.clear();
  engine.Frame(0);
  engine.LoadScene("next");
  engine.Frame(0);
  // The frame before the load gives k, n, m, as the process scene goes ahead of the active one.
  // Loading then removes the mover with its scene, leaving k and n, once each.
  EXPECT_THAT(Only(log, ":frame"), ElementsAre("k:frame", "n:frame", "m:frame", "k:frame", "n:frame"));
  engine.Destroy(kept.gameObject());
  engine.Destroy(*engine.Find("made"));
  engine.Frame(0);
  log.clear();
  engine.Frame(0);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

class Broken : public Component {
 public:
  int frames = 0;

 protected:
  void OnStart() override { throw std::runtime_error("missing track data"); }
  void OnFrame() override {
    ++frames;
    throw std::runtime_error("still broken");
  }
};

TEST(Lifecycle, AThrowingComponentIsLoggedAndTheFrameGoesOn) {
  std::vector<std::string> log;
  Engine engine;
  auto& broken = engine.ActiveScene().CreateObject("broken").AddComponent<Broken>();
  engine.ActiveScene().CreateObject("fine").AddComponent<Recorder>("ok", log);
  engine.Frame(0);
  engine.Frame(0);
  // The throw in start neither removes the component nor keeps it from its frame calls, and a
  // throwing frame call is tried again next frame.
  EXPECT_EQ(broken.frames, 2);
  // The object fine was created after broken, so it comes later in the walk and would miss its
  // calls if a throw ended the pass.
  EXPECT_THAT(log, ElementsAre("ok:create", "ok:enable", "ok:start", "ok:frame", "ok:late", "ok:frame", "ok:late"));
}

}  // namespace
}  // namespace engine
