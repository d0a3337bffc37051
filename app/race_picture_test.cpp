// What a race shows in a drawn frame, in a real window under Xvfb: the spectators'
// camera flashes going off in the grandstand the car drives towards, and the braking
// boards before the first bend with their numbers the right way round.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/game_window.h"
#include "render/braking_board_drawing.h"
#include "render/gl.h"
#include "app/race_overlays.h"
#include "render/scene_renderer.h"
#include "render/screenshot.h"
#include "app/windowed_race.h"
#include "car/camera_flash_manager.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/test_support.h"
#include "progress/game_settings.h"
#include "track/track.h"
#include "scenes/track_markers.h"
#include "track/trackside_scenery.h"

namespace app {
namespace {

using engine::Vector3;

// The race picture as the window draws it, the flashes over the scene, read back top row
// first; saved as `file` too when one is named.
std::vector<unsigned char> Picture(GameWindow& window, render::SceneRenderer& renderer, engine::Engine& engine,
                                   const std::filesystem::path& file = {}) {
  const engine::Vector2 size = window.DrawableSize();
  const float pointsPerPixel = 1.0f / window.PixelsPerPoint();
  window.BeginUiFrame();
  ImDrawList* overlay = ImGui::GetBackgroundDrawList();
  renderer.Draw(engine, size, overlay, pointsPerPixel);
  DrawCameraFlashes(engine, renderer.ViewProjection(), size, *overlay, pointsPerPixel);
  window.EndUiFrame();
  const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  if (!file.empty()) render::SaveScreenshot(file, w, h);
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w * h) * 3), flipped(rgb.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  const std::size_t row = static_cast<std::size_t>(w) * 3;
  for (int y = 0; y < h; ++y)
    std::copy_n(rgb.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(h - 1 - y)), row,
                flipped.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
  return flipped;
}

// One window for the pictures of the whole binary: a display that several test binaries
// start at once is best asked for a window only once.
class RacePicture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    WindowSettings settings;
    settings.vsync = false;
    shared = GameWindow::Open(settings).release();
  }
  static void TearDownTestSuite() {
    delete shared;
    shared = nullptr;
  }
  static GameWindow* shared;
  GameWindow* window = shared;

  // Track 01 loaded at the high preset, the autopilot driving and the chase camera on.
  static std::shared_ptr<const Redirar::Track> Track01FromBehind(engine::Engine& engine, std::uint8_t ghosts) {
    const auto track = RegisterWindowedRaces(engine, "01", WindowedDriver::Autopilot, 0.6f, 7u);
    GameSettings::GetInstance().Options(GameOptions::HighSettings());
    GameSettings::GetInstance().Gameplay(GameplayOptions(CameraPosition::behindVehicle, ghosts));
    engine.LoadScene(track->SceneName());
    return track;
  }
};
GameWindow* RacePicture::shared = nullptr;

// The first grandstand past `from` along the line: its tiers and roof.
std::vector<engine::OrientedBox> StandAfter(const Redirar::Track& track, float from, float& distance) {
  std::vector<engine::OrientedBox> stand;
  for (const Redirar::TracksideBox& part : Redirar::TracksideScenery(track)) {
    if (part.kind != Redirar::TracksideBox::Kind::Stand && part.kind != Redirar::TracksideBox::Kind::Roof) continue;
    const float at = track.line.Project(part.box.center).distance;
    if (stand.empty() && at < from) continue;
    if (!stand.empty() && Vector3::Distance(part.box.center, stand.front().center) > 30) break;
    if (stand.empty()) distance = at;
    stand.push_back(part.box);
  }
  return stand;
}

// The grandstand the car drives towards, in the chase camera a few seconds after the
// start, with every flash the manager may pick now forced on and then all off: the lit
// picture has bright stars on the stand that the dark one has not. The rest of the
// picture is the same scene, so what differs on the stand is the flashes.
TEST_F(RacePicture, FlashesGoOffInTheGrandstandTheCarDrivesTowards) {
  if (!window) {
    if (GameWindow::DisplayNamed()) FAIL() << "the window did not open";
    GTEST_SKIP() << "no display: run under xvfb-run";
  }
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  engine::Engine engine;
  const auto track = Track01FromBehind(engine, GhostSetting::initial);
  const engine::GameObject* car = engine.ActiveScene().Find("Redirar");
  ASSERT_NE(car, nullptr);
  const float grid = track->line.Project(car->transform().Position()).distance;
  float standAt = 0;
  const std::vector<engine::OrientedBox> stand = StandAfter(*track, grid + 150, standAt);
  ASSERT_FALSE(stand.empty()) << "no grandstand ahead of the grid";
  // Drive until the stand is 80 m ahead: near enough to see the crowd, far enough to have it all in view.
  for (int i = 0; i < 3000 && track->line.Project(car->transform().Position()).distance < standAt - 80; ++i)
    engine.Frame(1.0f / 60);
  ASSERT_GE(track->line.Project(car->transform().Position()).distance, standAt - 80) << "the car never got there";

  auto* manager = engine.FindComponent<Race::CameraFlashManager>();
  ASSERT_NE(manager, nullptr);
  manager->StopFlashCorutine();
  auto light = [&](bool on) {
    for (engine::GameObject* flash : manager->flashes) flash->SetActive(false);
    if (on)
      for (int i = manager->startIndex; i < manager->lastIndex; ++i)
        manager->flashes[static_cast<std::size_t>(i)]->SetActive(true);
  };
  render::SceneRenderer renderer;
  light(true);
  const std::filesystem::path shots = std::filesystem::path(REDIRAR_TEST_BINARY_DIR) / "race_picture";
  std::filesystem::create_directories(shots);
  const auto lit = Picture(*window, renderer, engine, shots / "flashes-lit.png");
  light(false);
  const auto dark = Picture(*window, renderer, engine, shots / "flashes-dark.png");

  // The stand's outline on the screen.
  const engine::Vector2 size = window->DrawableSize();
  float left = size.x, right = 0, top = size.y, bottom = 0;
  for (const engine::OrientedBox& box : stand)
    for (int corner = 0; corner < 8; ++corner) {
      const Vector3 h = box.halfExtents;
      const Vector3 local{corner & 1 ? h.x : -h.x, corner & 2 ? h.y : -h.y, corner & 4 ? h.z : -h.z};
      const auto p = render::ProjectToScreen(renderer.ViewProjection(), box.center + box.rotation * local, size);
      ASSERT_TRUE(p) << "the stand is behind the camera";
      left = std::min(left, p->x), right = std::max(right, p->x), top = std::min(top, p->y), bottom = std::max(bottom, p->y);
    }
  left = std::max(left, 0.0f), top = std::max(top, 0.0f), right = std::min(right, size.x - 1), bottom = std::min(bottom, size.y - 1);
  ASSERT_GT(right - left, 20) << "the stand is out of the picture";
  std::size_t stars = 0, elsewhere = 0;
  const int w = static_cast<int>(size.x);
  for (int y = 0; y < static_cast<int>(size.y); ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t p = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
      const bool white = lit[p] > 235 && lit[p + 1] > 235 && lit[p + 2] > 235;
      const bool changed = std::abs(lit[p] - dark[p]) + std::abs(lit[p + 1] - dark[p + 1]) + std::abs(lit[p + 2] - dark[p + 2]) > 90;
      if (!white || !changed) continue;
      const bool onStand = x >= left && x <= right && y >= top && y <= bottom;
      ++(onStand ? stars : elsewhere);
    }
  // A flash's white core is a few pixels across; a stand's crowd sets off several.
  EXPECT_GE(stars, 40u) << "white flash pixels on the stand (" << left << ", " << top << ") - (" << right << ", "
                        << bottom << "); elsewhere " << elsewhere;
}

// The chase camera 50 m short of the first bend's 150 m board on track 01: the board
// stands on the outside of the approach, its face white, its figures black and the
// right way round for the driver.
TEST_F(RacePicture, BrakingBoardsStandBeforeTheFirstBendWithTheirNumbersReadable) {
  if (!window) {
    if (GameWindow::DisplayNamed()) FAIL() << "the window did not open";
    GTEST_SKIP() << "no display: run under xvfb-run";
  }
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  engine::Engine engine;
  const auto track = Track01FromBehind(engine, GhostSetting::off);
  const engine::GameObject* car = engine.ActiveScene().Find("Redirar");
  ASSERT_NE(car, nullptr);
  const engine::GameObject* board = nullptr;
  for (const engine::GameObject* b : engine.ActiveScene().FindAllWithTag(Redirar::kBrakingBoardTag))
    if (b->GetComponent<Redirar::BrakingBoardMarker>()->metres == 150 && !board) board = b;
  ASSERT_NE(board, nullptr) << "no 150 m board on track 01";
  const float boardAt = track->line.Project(board->transform().Position()).distance;
  for (int i = 0; i < 3000 && track->line.Project(car->transform().Position()).distance < boardAt - 50; ++i)
    engine.Frame(1.0f / 60);
  ASSERT_GE(track->line.Project(car->transform().Position()).distance, boardAt - 50) << "the car never got there";

  render::SceneRenderer renderer;
  const std::filesystem::path shots = std::filesystem::path(REDIRAR_TEST_BINARY_DIR) / "race_picture";
  std::filesystem::create_directories(shots);
  const auto picture = Picture(*window, renderer, engine, shots / "braking-boards.png");

  // The face's outline on the screen, and its left edge as the driver sees it.
  const engine::Vector2 size = window->DrawableSize();
  const engine::OrientedBox face = render::BrakingBoardFace();
  const engine::Transform& t = board->transform();
  float left = size.x, right = 0, top = size.y, bottom = 0;
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f}) {
      const Vector3 corner = face.center + Vector3{x * face.halfExtents.x, y * face.halfExtents.y, face.halfExtents.z};
      const auto p = render::ProjectToScreen(renderer.ViewProjection(), t.Position() + t.Rotation() * corner, size);
      ASSERT_TRUE(p) << "the board is behind the camera";
      left = std::min(left, p->x), right = std::max(right, p->x), top = std::min(top, p->y), bottom = std::max(bottom, p->y);
    }
  ASSERT_GT(left, 0);
  ASSERT_LT(right, size.x);
  ASSERT_GT(right - left, 40) << "the board is too small to read";
  const float middle = (left + right) / 2;
  EXPECT_LT(middle, size.x / 2) << "a right-hand bend's boards stand on the left";
  const int w = static_cast<int>(size.x);
  auto brightness = [&](int x, int y) {
    const std::size_t p = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
    return picture[p] + picture[p + 1] + picture[p + 2];
  };
  std::size_t white = 0, black = 0;
  for (int y = static_cast<int>(top) + 1; y < static_cast<int>(bottom); ++y)
    for (int x = static_cast<int>(left) + 1; x < static_cast<int>(right); ++x) {
      if (brightness(x, y) > 3 * 170) ++white;
      if (brightness(x, y) < 3 * 60) ++black;
    }
  EXPECT_GT(white, black) << "the face is white";
  EXPECT_GT(black, 40u) << "the figures are black";
  // The figures' bars: the "1" (one bar), the "5", then the "0". The driver reads the "1"
  // left of the "0", its upright in ink and the hole in the middle of the "0" in white.
  std::vector<Vector3> bars;
  for (const render::BoardPart& part : render::BrakingBoardParts(150))
    if (part.figure) bars.push_back(part.box.center);
  ASSERT_EQ(bars.size(), 1u + 5u + 6u);
  Vector3 hole{};
  for (std::size_t i = 6; i < bars.size(); ++i) hole = hole + bars[i] * (1.0f / 6);
  const auto one = render::ProjectToScreen(renderer.ViewProjection(), t.Position() + t.Rotation() * bars[0], size);
  const auto zero = render::ProjectToScreen(renderer.ViewProjection(), t.Position() + t.Rotation() * hole, size);
  ASSERT_TRUE(one && zero);
  EXPECT_LT(one->x, zero->x) << "the number reads backwards";
  EXPECT_LT(brightness(static_cast<int>(one->x), static_cast<int>(one->y)), 3 * 90) << "the one's upright is ink";
  EXPECT_GT(brightness(static_cast<int>(zero->x), static_cast<int>(zero->y)), 3 * 150) << "the zero's hole is face";
}

}  // namespace
}  // namespace app
