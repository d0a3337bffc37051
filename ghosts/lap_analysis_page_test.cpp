/*
 * Builds the page from two constructed laps on an oval, alike but for one slowed bend, and looks
 * up the drawn objects by name to check their texts, places and colours. The closing tests run
 * engine frames with scripted input and count the calls of onContinue. SmoothSpeeds is tested by
 * itself on short series whose means can be worked out by hand.
 */
#include "ghosts/lap_analysis_page.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "ghosts/constructed_lap.h"

namespace Redirar {
namespace {

struct SlowSecondBend : ::testing::Test {
  // The speed factor reads `arc`, so `arc` must stay declared before `slow`: members are
  // initialised in the order of their declaration, whatever the order written here.
  SlowSecondBend()
      : track(Oval()), arc(SecondArc(*track)), reference(ConstructedLap(*track)),
        slow(ConstructedLap(*track, 0, 0, [this](float s) { return s > arc.first && s < arc.second ? 0.8f : 1.0f; })) {}

  // Looks at direct children only, which is enough because the page puts its pieces flat on
  // Content. Names such as DifferenceBar repeat, so a single lookup would not do.
  std::vector<engine::GameObject*> Named(const engine::GameObject& root, const std::string& name) const {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* child : root.Children())
      if (child->Name() == name) out.push_back(child);
    return out;
  }
  std::string TextOf(const engine::GameObject& root, const std::string& name) const {
    const engine::GameObject* o = root.FindChild(name);
    // A missing object yields a readable text, so the comparison fails with its name instead of
    // crashing on a null pointer.
    return o ? o->GetComponent<engine::Text>()->text : "(missing " + name + ")";
  }

  std::shared_ptr<const Track> track;
  std::pair<float, float> arc;
  CarDataCollection reference, slow;
  engine::Engine engine;
};

TEST_F(SlowSecondBend, ThePageShowsTheLossWhereItHappened) {
  LapAnalysisPage& page = BuildLapAnalysisPage(engine.ActiveScene(), slow, reference, *track, {"This lap", "Your best"});
  const engine::GameObject& root = *page.gameObject().FindChild("Content");
  const LapComparison c = CompareLaps(slow, reference, *track);
  // One slow bend must give one costly corner. It is an ASSERT because costliest[0] is read below.
  ASSERT_EQ(c.costliest.size(), 1u);

  EXPECT_EQ(TextOf(root, "Corner1"), fmt::format("Corner at {:.0f} m", c.costliest[0].apex));
  EXPECT_EQ(TextOf(root, "Corner1Time"), fmt::format("{:+.3f} s", c.costliest[0].timeLost));
  EXPECT_EQ(root.FindChild("Corner2"), nullptr);
  EXPECT_NE(TextOf(root, "Summary").find(fmt::format("{:+.3f} s", c.finalDifference)), std::string::npos);
  EXPECT_EQ(TextOf(root, "SplitLabel1"), fmt::format("Split 1  {:+.2f}", c.splits[0].difference));

  // The red area starts where the bend does, on a plot that runs from the grid to the finish.
  const float plotX = 100, plotW = 730;
  // 100 and 730 repeat the plot rectangle in DifferencePlot and must change along with it.
  const float arcX = plotX + (arc.first - c.distance.front()) / (c.distance.back() - c.distance.front()) * plotW;
  const auto bars = Named(root, "DifferenceBar");
  // The loop below would pass without checking anything if there were no bars.
  ASSERT_FALSE(bars.empty());
  for (const engine::GameObject* bar : bars) {
    // Allows two columns of about 4 units, since a bar begins at its column's left edge but takes
    // its value from near the middle.
    EXPECT_GE(bar->GetComponent<engine::RectTransform>()->CanvasRect().x, arcX - 8);
    EXPECT_GT(bar->GetComponent<engine::Image>()->GetColor().r, 0.8f);  // lost, not gained
  }
  // On the map only the second bend is strongly red; nothing was gained anywhere.
  int strongRed = 0;
  // Green falls from 0.52 in neutral to 0.27 in full loss, so 0.35 is passed at a strength of
  // 0.68.
  for (const engine::GameObject* point : Named(root, "MapLoss"))
    if (point->GetComponent<engine::Polyline>()->GetColor().g < 0.35f) ++strongRed;
  EXPECT_GT(strongRed, 3);
  for (const engine::GameObject* point : Named(root, "MapGain"))
    EXPECT_GT(point->GetComponent<engine::Polyline>()->GetColor().r, 0.45f) << "a stretch coloured as time gained";
  EXPECT_EQ(Named(root, "LapSpeed").empty(), false);
  EXPECT_EQ(Named(root, "ReferenceSpeed").empty(), false);
}

TEST_F(SlowSecondBend, EveryControlGoesOnOnce) {
  auto source = std::make_unique<engine::ScriptedInput>();
  // The reference is taken before the source is moved into Input, so the test can go on pressing
  // keys.
  engine::ScriptedInput& keys = *source;
  engine::Input input(engine, std::move(source));
  const std::vector<std::pair<std::string, std::function<void()>>> presses = {
      {"Return", [&] { keys.TapKey(engine::Key::Return); }},
      {"Space", [&] { keys.TapKey(engine::Key::Space); }},
      {"back key (gamepad Start)", [&] { keys.TapKey(engine::Key::Escape); }},
      {"gamepad A", [&] { keys.SetAxis("Handbrake", 1); }},
      {"Continue button", {}},
  };
  for (const auto& [name, press] : presses) {
    SCOPED_TRACE(name);
    LapAnalysisPage& page = BuildLapAnalysisPage(engine.ActiveScene(), slow, reference, *track);
    int continued = 0;
    page.onContinue = [&] { ++continued; };
    // A frame with nothing pressed lets the page see the handbrake released; without it the
    // gamepad row would count as held from before.
    engine.Frame(0.02f);
    if (press) press();
    else EXPECT_TRUE(page.continueButton->Press());
    engine.Frame(0.02f);
    // The handbrake axis is still at 1 in this second frame, so a held press must not count again.
    engine.Frame(0.02f);
    EXPECT_FALSE(page.gameObject().ActiveSelf());
    EXPECT_EQ(continued, 1);
    keys.SetAxis("Handbrake", 0);
    engine.Frame(0.02f);
  }
}

TEST_F(SlowSecondBend, AHandbrakeHeldFromTheRaceDoesNotSkipThePage) {
  auto source = std::make_unique<engine::ScriptedInput>();
  source->SetAxis("Handbrake", 1);
  engine::Input input(engine, std::move(source));
  LapAnalysisPage& page = BuildLapAnalysisPage(engine.ActiveScene(), slow, reference, *track);
  // Several frames, so that a hold is shown to be ignored beyond the first one too.
  for (int i = 0; i < 5; ++i) engine.Frame(0.02f);
  EXPECT_TRUE(page.gameObject().ActiveSelf());
}

}  // namespace
}  // namespace Redirar

namespace Redirar {
namespace {

TEST(SmoothSpeeds, FlattensJitterAndKeepsTheShape) {
  // A steady 200 with a sample's jitter either way reads as 200; a steady speed and the
  // ends stay as they are; a step becomes a short ramp that keeps its two levels.
  std::vector<float> jagged;
  for (int i = 0; i < 40; ++i) jagged.push_back(i % 2 ? 210.0f : 190.0f);
  // A full window has seven samples, four of one level and three of the other: 1410 / 7 = 201.4 or
  // 1390 / 7 = 198.6, both within 1.5 of 200. The shorter windows at the ends are left out.
  for (std::size_t i = 3; i + 3 < jagged.size(); ++i) EXPECT_NEAR(SmoothSpeeds(jagged, 3)[i], 200, 1.5f) << i;

  const std::vector<float> steady(10, 120);
  EXPECT_EQ(SmoothSpeeds(steady, 3), steady);

  std::vector<float> step(20, 100);
  for (std::size_t i = 10; i < step.size(); ++i) step[i] = 200;
  // With a reach of 2, samples 8 to 11 become 120, 140, 160 and 180, and sample 12 is at 200
  // already.
  const std::vector<float> ramp = SmoothSpeeds(step, 2);
  EXPECT_FLOAT_EQ(ramp.front(), 100);
  EXPECT_FLOAT_EQ(ramp.back(), 200);
  for (std::size_t i = 1; i < ramp.size(); ++i) EXPECT_GE(ramp[i], ramp[i - 1]);

  EXPECT_TRUE(SmoothSpeeds({}, 3).empty());
}

}  // namespace
}  // namespace Redirar
