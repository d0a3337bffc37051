/*
 * Drives the router through real engine frames over two buttons and reads the outcome from button
 * states, the router's own pointers and the fixture's list of clicks. The cases cover hover,
 * click, drag, destroyed controls, overlays and a scene change made by a click.
 */
#include "app/pointer_router.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "render/ui_fixture.h"
#include "engine/ui/canvas_group.h"

namespace app {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Two buttons side by side; the router runs at each frame's start like in the window.
struct PointerRouterTest : ::testing::Test, render::UiFixture {
  // Left spans x 100 to 300 and Right 400 to 600, both y 100 to 200, so (150, 150) and (450, 150)
  // fall inside one each and (900, 600) hits neither.
  PointerRouterTest() {
    left = &MakeButton("Left", {100, 100, 200, 100});
    right = &MakeButton("Right", {400, 100, 200, 100});
  }
  // The pointer is set before the frame because the router reads it at the frame's start.
  void Frame(std::optional<engine::Vector2> at, bool held) {
    router.SetPointer(at, held);
    engine.Frame(0.02f);
  }
  // As a member it is built after the fixture base that holds the engine and destroyed before it,
  // so it can unsubscribe.
  PointerRouter router{engine};
  engine::Button* left;
  engine::Button* right;
};

TEST_F(PointerRouterTest, HoverFollowsThePointerAcrossFrames) {
  Frame(engine::Vector2{150, 150}, false);
  EXPECT_EQ(left->State(), engine::SelectionState::Highlighted);
  Frame(engine::Vector2{450, 150}, false);
  EXPECT_EQ(left->State(), engine::SelectionState::Normal);
  EXPECT_EQ(right->State(), engine::SelectionState::Highlighted);
  Frame(std::nullopt, false);  // left the window
  EXPECT_EQ(right->State(), engine::SelectionState::Normal);
  EXPECT_EQ(router.Hovered(), nullptr);
}

TEST_F(PointerRouterTest, AClickIsDownAndUpOnTheSameControl) {
  Frame(engine::Vector2{150, 150}, true);
  EXPECT_EQ(left->State(), engine::SelectionState::Pressed);
  EXPECT_THAT(clicks, IsEmpty());
  Frame(engine::Vector2{150, 150}, true);  // held over several frames: still one press
  // Ten pixels of movement stay inside the button, so the release is still a click.
  Frame(engine::Vector2{160, 150}, false);
  EXPECT_THAT(clicks, ElementsAre("Left"));
  EXPECT_EQ(left->State(), engine::SelectionState::Highlighted);
}

TEST_F(PointerRouterTest, ReleasingElsewhereCancelsAndPressingOffAControlDoesNothing) {
  int ups = 0;
  left->onPointerUp.Subscribe([&] { ++ups; });
  Frame(engine::Vector2{150, 150}, true);
  Frame(engine::Vector2{450, 150}, true);  // dragged onto the other button
  EXPECT_EQ(right->State(), engine::SelectionState::Highlighted) << "a drag does not press what it crosses";
  Frame(engine::Vector2{450, 150}, false);
  // The pressed button still hears its release once, though the pointer is over the other one.
  EXPECT_EQ(ups, 1);
  EXPECT_THAT(clicks, IsEmpty());

  Frame(engine::Vector2{900, 600}, true);  // empty screen, then slide onto a button and let go
  Frame(engine::Vector2{150, 150}, false);
  EXPECT_THAT(clicks, IsEmpty());
}

TEST_F(PointerRouterTest, AControlDestroyedWhileHeldIsForgotten) {
  Frame(engine::Vector2{150, 150}, true);
  engine.Destroy(left->gameObject());
  engine.FlushDestroyed();
  // Both remembered pointers refer to the destroyed button here, so both must be dropped before
  // Route compares or calls anything.
  Frame(engine::Vector2{150, 150}, false);  // would call the freed button
  EXPECT_EQ(router.Pressed(), nullptr);
  EXPECT_EQ(router.Hovered(), nullptr);
  EXPECT_THAT(clicks, IsEmpty());
}

TEST_F(PointerRouterTest, AnOverlayKeepsThePointerFromTheButtonsBelow) {
  engine::GameObject& dim = Element("Dim", canvasObject, {0, 0, 1280, 720});
  dim.AddComponent<engine::Image>();
  // The overlay has a graphic but no control, so it takes the hit and the button below gets
  // neither hover nor press.
  Frame(engine::Vector2{150, 150}, true);
  Frame(engine::Vector2{150, 150}, false);
  EXPECT_THAT(clicks, IsEmpty());
  EXPECT_EQ(left->State(), engine::SelectionState::Normal);

  dim.AddComponent<engine::CanvasGroup>().blocksRaycasts = false;  // a fade that lets taps through
  Frame(engine::Vector2{150, 150}, true);
  Frame(engine::Vector2{150, 150}, false);
  EXPECT_THAT(clicks, ElementsAre("Left"));
}

TEST_F(PointerRouterTest, AClickThatLoadsASceneWaitsForTheEndOfTheFrame) {
  engine.RegisterScene("next", [](engine::Scene&) {});
  left->onClick.Subscribe([&] { engine.LoadScene("next"); });
  Frame(engine::Vector2{150, 150}, true);
  // The click fires on this release, during the frame's start, and the new scene is active by the
  // time the frame returns.
  Frame(engine::Vector2{150, 150}, false);
  EXPECT_EQ(engine.ActiveScene().Name(), "next");
  // The router still remembers the old scene's button as hovered when this frame begins.
  Frame(engine::Vector2{150, 150}, false);  // the old buttons are gone; nothing to call
  EXPECT_EQ(router.Hovered(), nullptr);
}

}  // namespace
}  // namespace app
