/*
 * Builds the replay viewer's on-screen controls and keeps them up to date. BuildReplayScreen wires
 * the buttons and slider to the viewer and camera and stores the changing texts and the slider in
 * the ReplayScreen; OnLateFrame then writes the current state into them. Commands thus go from
 * widget to viewer, while display goes back once a frame. The callbacks hold references, so the
 * viewer, camera and screen must live as long as the widgets can fire.
 */
#include "replay/replay_screen.h"

#include <fmt/format.h>

#include <utility>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "model/track_time.h"
#include "replay/replay_camera.h"
#include "replay/replay_viewer.h"
#include "widgets/menu_style.h"

namespace Replay {

using namespace Redirar::MenuStyle;
using engine::TextAnchor;

namespace {

std::string Clock(float seconds) { return TrackTime(seconds).ToString(); }

// The g format drops needless zeros: 0.5 reads "x0.5" and 2 reads "x2".
std::string SpeedText(float speed) { return fmt::format("x{:g}", speed); }

}  // namespace

void ReplayScreen::OnLateFrame() {
  const engine::Input* input = engine::Input::Current();
  // The exchange reads and clears the flag in one step, and stands first so it is cleared even
  // when the back key is down too. Returning at once keeps the rest of the update from running
  // after `back` was called.
  if ((std::exchange(leaving_, false) || (input && input->BackKeyDown())) && back) return back();
  // Setting the value with notification would call Scrub on every frame, as if the player had
  // dragged the slider.
  if (timeline) timeline->SetValueWithoutNotify(viewer->Time());
  if (playCaption) playCaption->text = viewer->Playing() ? "Pause" : "Play";
  if (time) time->text = Clock(viewer->Time()) + " / " + Clock(viewer->Duration());
  if (speed) speed->text = SpeedText(viewer->Speed());
  if (view) view->text = ViewName(camera->View());
  // Row i belongs to lap i. Lap 0 is what the others are compared with and shows its label alone;
  // a lap without a gap at this moment leaves the place blank. A gap of 0.5 reads "+0.500".
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    std::string gap;
    if (i > 0)
      if (auto g = viewer->Gap(i)) gap = fmt::format("{:+.3f}", *g);
    gaps[i]->text = i == 0 ? viewer->Laps()[0].label : viewer->Laps()[i].label + "   " + gap;
  }
}

ReplayScreen& BuildReplayScreen(engine::Scene& scene, ReplayViewer& viewer, ReplayCamera& camera) {
  engine::GameObject& root = scene.CreateObject("ReplayCanvas");
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.scaler.enabled = true;
  canvas.scaler.referenceResolution = {1280, 720};
  canvas.scaler.match = 0.5f;
  root.AddComponent<engine::RectTransform>().Stretch();
  auto& screen = root.AddComponent<ReplayScreen>(&viewer, &camera);

  engine::Button& back = Button(scene, root, "Back", "Back", kCardRaised, 20);
  Place(back.gameObject(), {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {140, 46});
  // Left inside the frame: the button goes with the scene it leaves.
  back.onClick.Subscribe([&screen] { screen.Leave(); });

  // The laps and their gaps.
  engine::Image& laps = Panel(scene, root, "Laps", {0.04f, 0.06f, 0.1f, 0.72f}, 10);
  const float rows = static_cast<float>(viewer.Laps().size());
  // Rows are 36 high with a margin of 8 above and below: three laps make a panel of 124, and the
  // third row starts at -80.
  Place(laps.gameObject(), {0, 1}, {0, 1}, {0, 1}, {20, -20}, {380, 16 + 36 * rows});
  for (std::size_t i = 0; i < viewer.Laps().size(); ++i) {
    const float y = -8 - 36 * static_cast<float>(i);
    engine::Image& swatch = Panel(scene, laps.gameObject(), "Swatch", LapColor(i), 3);
    engine::Color solid = LapColor(i);
    // The swatch is made opaque whatever alpha the lap's colour carries.
    solid.a = 1;
    swatch.SetColor(solid);
    Place(swatch.gameObject(), {0, 1}, {0, 1}, {0, 1}, {14, y - 10}, {18, 16});
    engine::Text& gap = Label(scene, laps.gameObject(), "Gap", "", 20, kText, TextAnchor::MiddleLeft, i == 0);
    // Anchored to both sides of the panel: of its 380 width, 42 is left for the swatch and 12 on
    // the right, so the text gets 326.
    Place(gap.gameObject(), {0, 1}, {1, 1}, {0, 1}, {42, y}, {-54, 36});
    screen.gaps.push_back(&gap);
  }

  // The bar along the bottom.
  engine::Image& bar = Panel(scene, root, "Controls", {0.04f, 0.06f, 0.1f, 0.82f}, 0);
  Place(bar.gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 112});
  engine::Button& play = Button(scene, bar.gameObject(), "Play", "Pause", kAccent, 22);
  Place(play.gameObject(), {0, 0}, {0, 0}, {0, 0}, {20, 16}, {120, 46});
  play.onClick.Subscribe([&viewer] { viewer.TogglePlay(); });
  // Relies on the button holding its caption in a child named "Text"; the camera button below does
  // too. OnLateFrame replaces the starting captions.
  screen.playCaption = play.gameObject().FindChild("Text")->GetComponent<engine::Text>();
  screen.time = &Label(scene, bar.gameObject(), "Time", "", 22, kText, TextAnchor::MiddleLeft, true);
  Place(screen.time->gameObject(), {0, 0}, {0, 0}, {0, 0}, {156, 16}, {260, 46});
  engine::Button& slower = Button(scene, bar.gameObject(), "Slower", "-", kCardRaised, 26);
  // These controls are laid out from the right edge: the camera button covers 20 to 220, plus 250
  // to 296, the speed 300 to 384 and minus 388 to 434. Widening one means moving those to its
  // left.
  Place(slower.gameObject(), {1, 0}, {1, 0}, {1, 0}, {-388, 16}, {46, 46});
  slower.onClick.Subscribe([&viewer] { viewer.Slower(); });
  screen.speed = &Label(scene, bar.gameObject(), "Speed", "", 22, kText, TextAnchor::MiddleCenter, true);
  Place(screen.speed->gameObject(), {1, 0}, {1, 0}, {1, 0}, {-300, 16}, {84, 46});
  engine::Button& faster = Button(scene, bar.gameObject(), "Faster", "+", kCardRaised, 26);
  Place(faster.gameObject(), {1, 0}, {1, 0}, {1, 0}, {-250, 16}, {46, 46});
  faster.onClick.Subscribe([&viewer] { viewer.Faster(); });
  engine::Button& view = Button(scene, bar.gameObject(), "Camera", "Chase", kCardRaised, 20);
  Place(view.gameObject(), {1, 0}, {1, 0}, {1, 0}, {-20, 16}, {200, 46});
  view.onClick.Subscribe([&camera] { camera.Next(); });
  screen.view = view.gameObject().FindChild("Text")->GetComponent<engine::Text>();

  // The timeline, with the split marks on it.
  engine::Image& track = Panel(scene, bar.gameObject(), "Timeline", {0.16f, 0.2f, 0.3f, 1}, 6);
  Place(track.gameObject(), {0, 1}, {1, 1}, {0, 1}, {20, -14}, {-40, 22});
  engine::Image& fill = Panel(scene, track.gameObject(), "Fill", kAccent, 6);
  // The fill, marks and handle ignore the pointer so that presses reach the track beneath, which
  // carries the slider.
  fill.raycastTarget = false;
  auto& slider = track.gameObject().AddComponent<engine::Slider>();
  slider.targetGraphic = &track;
  slider.fill = &fill;
  // The range is in seconds, so the slider's value is a race time and can go to Scrub unchanged.
  slider.SetRange(0, viewer.Duration());
  for (const float at : viewer.SplitTimes()) {
    // The anchor is a fraction of the track: a split at 30 s of 120 s sits at 0.25. A zero
    // duration puts the marks at the left end instead of dividing by zero.
    const float x = viewer.Duration() > 0 ? at / viewer.Duration() : 0;
    engine::Image& mark = Panel(scene, track.gameObject(), "SplitMark", kGold, 0);
    mark.raycastTarget = false;
    Place(mark.gameObject(), {x, 0}, {x, 1}, {0.5f, 0.5f}, {0, 0}, {3, 10});
  }
  // Created after the fill and the marks, so it is painted over them.
  engine::Image& knob = Panel(scene, track.gameObject(), "Handle", kText, 12);
  knob.raycastTarget = false;
  slider.handle = &Place(knob.gameObject(), {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {24, 24});
  // Subscribed after the range is set, so preparing the slider cannot scrub the viewer.
  slider.onValueChanged.Subscribe([&viewer](float t) { viewer.Scrub(t); });
  screen.timeline = &slider;
  return screen;
}

}  // namespace Replay
