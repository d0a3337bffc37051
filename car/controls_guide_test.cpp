/*
 * Checks the texts of ControlsGuide against bindings from three sources: the desktop defaults, a
 * changed copy of them, and a small set parsed from JSON. Expected strings are written out in
 * full, so a change to a default key, a caption or the wording shows up here.
 */
#include "car/controls_guide.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Race {
namespace {

using ::testing::HasSubstr;

// Joins a row's two columns so that one comparison covers both. A missing row comes back as a text
// naming the action, so the failed comparison says which one was absent.
std::string Row(const ControlsCard& card, const std::string& action) {
  for (const ControlsCardRow& row : card.rows)
    if (row.action == action) return row.first + " | " + row.second;
  return "(no row " + action + ")";
}

// The desktop's scheme names the keys of the engine's bindings and the gamepad beside them.
TEST(ControlsGuide, TheKeyboardSchemeNamesItsKeysAndThePad) {
  // Uses the default arguments, so the expected keys below are those of KeyBindings::Desktop().
  const ControlsGuide guide;
  const ControlsCard card = guide.Card(ControlsScheme::Keyboard);
  EXPECT_EQ(card.firstHeading, "Keyboard");
  EXPECT_EQ(card.secondHeading, "Gamepad");
  // Steering is the one two-sided axis on the card, so it is the row that shows keys in pairs.
  EXPECT_EQ(Row(card, "Steer"), "← → or A D | Left stick");
  EXPECT_EQ(Row(card, "Accelerate"), "↑ or W | Right trigger");
  EXPECT_EQ(Row(card, "Brake, reverse"), "↓ or S | Left trigger");
  EXPECT_EQ(Row(card, "KERS boost"), "Left Ctrl | X");
  EXPECT_EQ(Row(card, "Camera"), "C | Y");
  EXPECT_EQ(Row(card, "Restart"), "R | Back");
  EXPECT_EQ(Row(card, "Pause"), "Esc | Start");

  const auto pages = guide.FirstLapPages(ControlsScheme::Keyboard);
  // Must stop the test on a mismatch, because the pages are indexed next.
  ASSERT_EQ(pages.size(), 3u);
  // The sentences take only the first key of each binding: the card has "↑ or W", the page just
  // "↑".
  EXPECT_THAT(pages[0], HasSubstr("↑ accelerates, ↓ brakes (hold it at a standstill to reverse), ← and → steer."));
  EXPECT_THAT(pages[1], HasSubstr("Left Ctrl fires the KERS boost, C changes the camera, R restarts and Esc pauses."));
  EXPECT_EQ(guide.StuckHint(ControlsScheme::Keyboard), "Stuck? Hold ↓ to back away, or press R to restart");
}

// A binding moved is named where it went, in the card, the pages and the hint alike.
TEST(ControlsGuide, TextsFollowTheBindings) {
  engine::KeyBindings keys = engine::KeyBindings::Desktop();
  for (auto& b : keys.buttons) {
    if (b.name == "Kers") b.keys = {engine::Key::Space};
    // Two keys, to tell the two styles apart: the card joins both, while the hint names only
    // Backspace.
    if (b.name == "Restart") b.keys = {engine::Key::Backspace, engine::Key::Alpha9};
  }
  // The pad bindings can be left empty because the keyboard scheme's texts read only the engine's
  // bindings.
  const ControlsGuide guide(keys, DesktopControlsSettings{});
  EXPECT_EQ(Row(guide.Card(ControlsScheme::Keyboard), "KERS boost"), "Space | X");
  EXPECT_EQ(Row(guide.Card(ControlsScheme::Keyboard), "Restart"), "Backspace or 9 | Back");
  EXPECT_THAT(guide.FirstLapPages(ControlsScheme::Keyboard)[1], HasSubstr("Space fires the KERS boost"));
  EXPECT_EQ(guide.StuckHint(ControlsScheme::Keyboard), "Stuck? Hold ↓ to back away, or press Backspace to restart");
}

// The phone's schemes keep their pages and name the on-screen buttons first, with the
// keys that hold them on a desktop beside.
TEST(ControlsGuide, TouchAndTiltKeepTheirPagesAndNameTheButtons) {
  // The pad keys are given inline, so the results do not depend on the contents of the desktop's
  // own settings.
  const ControlsGuide guide(engine::KeyBindings::Desktop(),
                            DesktopControlsSettings::Parse(R"({"tilt": {"left": ["A"], "right": ["D"]},
                              "buttons": {"Throttle": ["UpArrow"], "Brake": ["DownArrow"], "Kers": ["Space"],
                                          "SteerLeft": ["LeftArrow"], "SteerRight": ["RightArrow"]}})"));
  for (ControlsScheme scheme : {ControlsScheme::Touch, ControlsScheme::Tilt}) {
    const auto pages = guide.FirstLapPages(scheme);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0], "Tilt or steer to follow the road. Wait for the five lights to go out before you drive off.");
    const ControlsCard card = guide.Card(scheme);
    EXPECT_EQ(card.firstHeading, "On screen");
    EXPECT_EQ(Row(card, "Accelerate"), "GAS | ↑");
    // Space comes from the pad binding above and Left Ctrl from the engine's named button.
    EXPECT_EQ(Row(card, "KERS boost"), "KERS | Space or Left Ctrl");
    EXPECT_EQ(guide.StuckHint(scheme), "Stuck? Hold BRAKE to back away, or pause and restart");
  }
  // Tilt takes its steering keys from the "tilt" entry and touch from the SteerLeft and SteerRight
  // pads, so the same settings give different rows.
  EXPECT_EQ(Row(guide.Card(ControlsScheme::Tilt), "Steer"), "Tilt the device | A or D");
  EXPECT_EQ(Row(guide.Card(ControlsScheme::Touch), "Steer"), "< and > | ← or →");
}

}  // namespace
}  // namespace Race
