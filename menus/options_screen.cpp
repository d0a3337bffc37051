/*
 * Lays out the options screen: graphics on the left, driving on the right, sound and ghosts in a
 * wide panel below. Each control is built with its widgets and its address put into an
 * OptionsControls record, which goes to the OptionsBehaviour at the end. That behaviour subscribes
 * to the controls and fills in their values, so the value texts start out empty here. Helpers
 * build the parts that repeat, the selector rows and the checkboxes.
 */
#include "menus/options_screen.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "widgets/menu_style.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "menus/option_controls.h"
#include "menus/options_behaviour.h"

namespace Redirar {

using namespace MenuStyle;
using engine::TextAnchor;

namespace {

// "◀ value ▶" on a row of the options screen.
HorizontalSelectBehaviour& Selector(engine::Scene& scene, engine::GameObject& column, const std::string& name,
                                    const std::string& label, float y,
                                    std::vector<std::pair<std::string, float>> options) {
  engine::GameObject& row = Node(scene, column, name);
  // A row is 48 high and hangs y below the top of its column. Callers step y by 58, which leaves
  // 10 between rows.
  Place(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {0, 48});
  engine::Text& l = Label(scene, row, "Label", label, 20, kMuted, TextAnchor::MiddleLeft);
  Place(l.gameObject(), {0, 0}, {0.42f, 1}, {0, 0.5f}, {0, 0}, {0, 0});
  engine::Button& prev = Button(scene, row, "Previous", "◀", kCardRaised, 18);
  Place(prev.gameObject(), {0.42f, 0.5f}, {0.42f, 0.5f}, {0, 0.5f}, {0, 0}, {44, 40});
  engine::Button& next = Button(scene, row, "Next", "▶", kCardRaised, 18);
  Place(next.gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {44, 40});
  engine::Text& value = Label(scene, row, "Value", "", 20, kText, TextAnchor::MiddleCenter, true);
  // The right 58% of the row holds the value, 50 narrower on each side. The arrows take 44 of
  // that, so 6 stay free between arrow and text.
  Place(value.gameObject(), {0.42f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, 0});
  return row.AddComponent<HorizontalSelectBehaviour>(std::move(options), &value, &prev, &next);
}

engine::Toggle& Checkbox(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                         const std::string& caption, engine::Vector2 anchor, float x) {
  engine::Image& box = Panel(scene, parent, name, kCardRaised, 8);
  // Both anchors are the same point, so the size is a fixed 230 by 44 until the caller places the
  // box anew.
  Place(box.gameObject(), anchor, anchor, {0, 0.5f}, {x, 0}, {230, 44});
  auto& toggle = box.gameObject().AddComponent<engine::Toggle>();
  toggle.targetGraphic = &box;
  engine::Text& mark = Label(scene, box.gameObject(), "Check", "✓", 24, kSuccess, TextAnchor::MiddleCenter, true);
  Place(mark.gameObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {30, 40});
  toggle.checkmark = &mark;
  engine::Text& text = Label(scene, box.gameObject(), "Text", caption, 18, kText, TextAnchor::MiddleLeft);
  // Starts at 44, just past the check mark that ends at 40, and stops 6 before the right edge.
  Place(text.gameObject(), {0, 0}, {1, 1}, {0, 0.5f}, {44, 0}, {-50, 0});
  return toggle;
}

}  // namespace

OptionsBehaviour& BuildOptionsScreen(engine::Scene& scene, engine::GameObject& screen) {
  ScreenTitle(scene, screen, "Options");
  OptionsControls controls;
  engine::Image& left = Panel(scene, screen, "Graphics", kCard, 18);
  // The two upper panels reach from 86 to 436 below the top; the sound panel starts at 460, which
  // leaves a gap of 24.
  Place(left.gameObject(), {0, 1}, {0.5f, 1}, {0, 1}, {48, -86}, {-72, 350});
  engine::Text& gTitle = Label(scene, left.gameObject(), "Title", "Graphics", 22, kAccent, TextAnchor::MiddleLeft, true);
  Place(gTitle.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-40, 36});
  engine::GameObject& gRows = Node(scene, left.gameObject(), "Rows");
  // The 50 clears the title, which ends at 46. Of the panel's 350 this leaves 290 for rows, enough
  // for the five on the driving side: the last starts at 232 and ends at 280.
  Fill(gRows, 20, 10, 20, 50);
  // The number beside a label is what gets stored, not its position: "4x" saves 4. SetValue looks
  // a pair up by that number, so labels can be reworded or reordered, but changing a number
  // changes what saved options mean.
  controls.antialiasing = &Selector(scene, gRows, "Antialiasing", "Anti-aliasing", 0,
                                    {{"Off", 0}, {"2x", 2}, {"4x", 4}, {"8x", 8}});
  controls.textures = &Selector(scene, gRows, "Textures", "Textures", -58,
                                {{"Full", 0}, {"Half", 1}, {"Quarter", 2}, {"Eighth", 3}});
  controls.shadows = &Selector(scene, gRows, "Shadows", "Shadows", -116, {{"Off", 0}, {"On", 1}});
  controls.details = &Selector(scene, gRows, "Details", "Car details", -174, {{"Low", 0}, {"High", 1}});
  engine::Image& right = Panel(scene, screen, "Driving", kCard, 18);
  Place(right.gameObject(), {0.5f, 1}, {1, 1}, {0, 1}, {24, -86}, {-72, 350});
  engine::Text& dTitle = Label(scene, right.gameObject(), "Title", "Driving", 22, kAccent, TextAnchor::MiddleLeft, true);
  Place(dTitle.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-40, 36});
  engine::GameObject& dRows = Node(scene, right.gameObject(), "Rows");
  Fill(dRows, 20, 10, 20, 50);
  {
    engine::GameObject& row = Node(scene, dRows, "ControlsScheme");
    Place(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 48});
    engine::Text& l = Label(scene, row, "Label", "Controls", 20, kMuted, TextAnchor::MiddleLeft);
    Place(l.gameObject(), {0, 0}, {0.22f, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    std::vector<ControlsSchemeSelectBehaviour::Choice> choices;
    // The keyboard (and gamepad) first: the desktop's own scheme.
    for (auto [scheme, caption, x] : {std::tuple{ControlsScheme::Keyboard, "Keyboard", 0.22f},
                                      std::tuple{ControlsScheme::Touch, "Touch", 0.48f},
                                      std::tuple{ControlsScheme::Tilt, "Tilt", 0.74f}}) {
      engine::Button& b = Button(scene, row, caption, caption, kCardRaised, 17);
      // The three buttons split the row after the label: 0.22, 0.48 and 0.74, each 0.26 wide, up
      // to 1.0. An inset of 4 on the left and 2 on the right leaves 6 between neighbours.
      Place(b.gameObject(), {x, 0}, {x + 0.26f, 1}, {0, 0.5f}, {4, 0}, {-6, -6});
      // The caption keeps clear of the check mark at the right.
      if (engine::GameObject* text = b.gameObject().FindChild("Text"))
        Place(*text, {0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {-22, 0});
      engine::Text& check = Label(scene, b.gameObject(), "Check", "", 18, kSuccess, TextAnchor::MiddleRight, true);
      Place(check.gameObject(), {0, 0}, {1, 1}, {1, 0.5f}, {-10, 0}, {-10, 0});
      // Ties the scheme to its button and check mark, so the order of the choices affects only the
      // layout.
      choices.push_back({scheme, &b, &check});
    }
    controls.controlsScheme = &row.AddComponent<ControlsSchemeSelectBehaviour>(std::move(choices));
  }
  {
    engine::GameObject& row = Node(scene, dRows, "Sensitivity");
    Place(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, -58}, {0, 48});
    engine::Text& l = Label(scene, row, "Label", "Steering", 20, kMuted, TextAnchor::MiddleLeft);
    Place(l.gameObject(), {0, 0}, {0.42f, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    engine::Button& prev = Button(scene, row, "Less", "−", kCardRaised, 22);
    Place(prev.gameObject(), {0.42f, 0.5f}, {0.42f, 0.5f}, {0, 0.5f}, {0, 0}, {44, 40});
    engine::Button& next = Button(scene, row, "More", "+", kCardRaised, 22);
    Place(next.gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {44, 40});
    engine::Text& value = Label(scene, row, "Value", "", 20, kText, TextAnchor::MiddleCenter, true);
    Place(value.gameObject(), {0.42f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, 0});
    // The limits and the step are in hundredths: 0 to 100 by 10 gives 0.00 to 1.00 in steps of
    // 0.10.
    controls.sensitivity = &row.AddComponent<IncrementalSelectBehaviour>(&value, &prev, &next, 0, 100, 10, "{0:0.00}");
  }
  controls.cameraTilt = &Selector(scene, dRows, "CameraTilt", "Camera tilt", -116, {{"Off", 0}, {"On", 1}});
  controls.speedUnit = &Selector(scene, dRows, "SpeedUnit", "Speed unit", -174, {{"km/h", 0}, {"mph", 1}});
  controls.camera = &Selector(scene, dRows, "Camera", "Camera", -232,
                              {{"Behind pilot", 0}, {"Cockpit", 1}, {"Under car", 2}, {"Behind car", 3}, {"Far behind", 4},
                               {"Orbit", 5}, {"Top-down", 6}});
  engine::Image& bottom = Panel(scene, screen, "SoundAndGhosts", kCard, 18);
  Place(bottom.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -460}, {-96, 150});
  {
    engine::Text& l = Label(scene, bottom.gameObject(), "SoundLabel", "Sound", 20, kMuted, TextAnchor::MiddleLeft);
    Place(l.gameObject(), {0, 1}, {0, 1}, {0, 1}, {20, -12}, {160, 44});
    engine::Image& track = Panel(scene, bottom.gameObject(), "Volume", {0.09f, 0.11f, 0.17f, 1}, 8);
    // Begins where the sound label ends (20 + 160 = 180) and stops 120 before the right edge. The
    // percent text takes 24 to 114 from that edge, so 6 remain between them.
    Place(track.gameObject(), {0, 1}, {1, 1}, {0, 1}, {180, -18}, {-300, 32});
    controls.soundValue = &Label(scene, bottom.gameObject(), "SoundValue", "", 20, kText, TextAnchor::MiddleRight, true);
    Place(controls.soundValue->gameObject(), {1, 1}, {1, 1}, {1, 1}, {-24, -12}, {90, 44});
    engine::Image& fill = Panel(scene, track.gameObject(), "Fill", kAccent, 8);
    // Fill and knob lie on the track and must not catch the pointer, since the slider sits on the
    // track itself.
    fill.raycastTarget = false;
    auto& slider = track.gameObject().AddComponent<engine::Slider>();
    slider.targetGraphic = &track;
    slider.fill = &fill;
    engine::Image& knob = Panel(scene, track.gameObject(), "Handle", kText, 13);
    knob.raycastTarget = false;
    // Place returns the rect it has set up, and the slider keeps that rect's address as its
    // handle.
    slider.handle = &Place(knob.gameObject(), {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {26, 26});
    controls.sound = &slider;
    engine::Text& g = Label(scene, bottom.gameObject(), "GhostsLabel", "Ghosts", 20, kMuted, TextAnchor::MiddleLeft);
    Place(g.gameObject(), {0, 0}, {0, 0}, {0, 0}, {20, 20}, {160, 44});
    // The order must match kGhostFlags in the options behaviour, because the index alone links a
    // caption to its flag. Swapping two names here would make a box switch the other ghost.
    const char* names[4] = {"Personal best", "National best", "World best", "Next trophy"};
    for (int i = 0; i < 4; ++i) {
      // Each a fifth of the panel, so they share any width without overlapping.
      const float x = 0.15f + 0.2125f * static_cast<float>(i);
      engine::Toggle& t = Checkbox(scene, bottom.gameObject(), std::string("Ghost ") + names[i], names[i], {x, 0}, 0);
      // Replaces the fixed width from Checkbox with one that follows the panel.
      Place(t.gameObject(), {x, 0}, {x + 0.2f, 0}, {0, 0}, {0, 20}, {0, 44});
      controls.ghosts[i] = &t;
    }
  }
  // The record is passed by value, so this must stay last: a pointer put into controls afterwards
  // would not reach the behaviour.
  return screen.AddComponent<OptionsBehaviour>(controls);
}

}  // namespace Redirar
