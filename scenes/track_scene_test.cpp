#include "scenes/track_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicle/car_dynamics.h"
#include "scenes/track_drive.h"
#include "scenes/track_markers.h"
#include "scenes/track_surfaces.h"

namespace Redirar {
namespace {

std::shared_ptr<const Track> Track01() { return LoadTrack(DefaultTracksFolder() / "track-01.json"); }

// A one-race process builds the one track it races, and a reload of its scene (a
// restart) reuses the collision trees the first load built.
TEST(TrackScene, OnlyTheRacedTrackIsBuiltAndItsCollisionTreesAreBuiltOnce) {
  engine::Engine engine;
  const auto tracks = RegisterTrackScenes(engine, DefaultTracksFolder(), "05");
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(tracks[0]->SceneName(), "track-05");
  EXPECT_TRUE(engine.HasScene("track-05"));
  EXPECT_FALSE(engine.HasScene("track-01"));
  EXPECT_EQ(TrackNames(DefaultTracksFolder()).size(), TrackFiles(DefaultTracksFolder()).size());

  const Track& track = *tracks[0];
  const auto surfaces = SurfacesOf(tracks[0]);
  ASSERT_EQ(surfaces->meshes.size(), track.mesh.submeshes.size());
  for (const auto& mesh : surfaces->meshes) EXPECT_FALSE(mesh->Built());
  auto surfaceMeshes = [&] {
    std::vector<const engine::CollisionMesh*> meshes;
    for (engine::GameObject* surface : engine.ActiveScene().Find("Surfaces")->Children())
      meshes.push_back(surface->GetComponent<engine::Collider>()->Shape().sharedMesh.get());
    return meshes;
  };
  engine.LoadScene("track-05");
  engine.Frame(0.02f);
  const auto first = surfaceMeshes();
  ASSERT_EQ(first.size(), surfaces->meshes.size());
  for (const auto& mesh : surfaces->meshes) EXPECT_TRUE(mesh->Built());
  engine.LoadScene("track-05");
  engine.Frame(0.02f);
  EXPECT_EQ(surfaceMeshes(), first);
}

// The first process on a track writes its collision trees; the next reads them and
// drives the very same lap, and a spoilt file is built again, not used.
TEST(TrackScene, CollisionTreesKeptOnDiskAreReadBackByTheNextTrackAndDriveTheSameLap) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("redirar-scene-trees-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::remove_all(folder);
  KeepCollisionTreesIn(folder);
  auto sources = [](const std::shared_ptr<const Track>& track) {
    std::vector<engine::CollisionMesh::TreeSource> out;
    for (const auto& mesh : SurfacesOf(track)->meshes) out.push_back(mesh->Source());
    return out;
  };
  using Source = engine::CollisionMesh::TreeSource;
  const auto first = Track01();
  const LapResult built = DriveLap(first, {.skill = 0.5f});
  const std::size_t materials = first->mesh.submeshes.size();
  EXPECT_EQ(sources(first), std::vector<Source>(materials, Source::Built));
  EXPECT_TRUE(std::filesystem::exists(folder / "track-01-0.bvh"));

  const auto second = Track01();  // as a new process loads it
  const LapResult read = DriveLap(second, {.skill = 0.5f});
  EXPECT_EQ(sources(second), std::vector<Source>(materials, Source::ReadFromFile));
  EXPECT_TRUE(read.finished);
  EXPECT_EQ(read.physicsSteps, built.physicsSteps);
  EXPECT_EQ(read.time, built.time);
  EXPECT_EQ(read.splits, built.splits);

  std::filesystem::resize_file(folder / "track-01-0.bvh", 100);
  const auto third = Track01();
  engine::Engine engine;
  engine.RegisterScene(third->SceneName(), [third](engine::Scene& scene) { BuildTrackScene(scene, third); });
  engine.LoadScene(third->SceneName());
  engine.Frame(0.02f);
  const auto after = sources(third);
  EXPECT_EQ(after.front(), Source::Built);
  EXPECT_EQ(std::count(after.begin(), after.end(), Source::ReadFromFile), static_cast<long>(materials) - 1);
  KeepCollisionTreesIn({});
  std::filesystem::remove_all(folder);
}

TEST(TrackScene, PlacesTaggedObjectsWithTheirDataAndTheCarOnTheGrid) {
  engine::Engine engine;
  const auto tracks = RegisterTrackScenes(engine, DefaultTracksFolder());
  ASSERT_FALSE(tracks.empty());
  ASSERT_TRUE(engine.HasScene("track-01"));
  engine.LoadScene("track-01");
  engine::Scene& scene = engine.ActiveScene();
  const auto track = Track01();

  const auto checkpoints = scene.FindAllWithTag("Checkpoint");
  ASSERT_EQ(checkpoints.size(), track->definition.checkpoints.size());
  int finishes = 0;
  for (auto* c : checkpoints) {
    auto* marker = c->GetComponent<CheckpointMarker>();
    ASSERT_NE(marker, nullptr);
    finishes += marker->finish ? 1 : 0;
    EXPECT_TRUE(c->GetComponent<engine::Collider>()->IsTrigger());
  }
  EXPECT_EQ(finishes, 1);
  const auto lamps = scene.FindAllWithTag("StartLight");
  ASSERT_EQ(lamps.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lamps[static_cast<std::size_t>(i)]->GetComponent<StartLightMarker>()->position, i + 1);
  EXPECT_EQ(scene.FindAllWithTag("PenaltyZone").size(), track->definition.penaltyZones.size());

  engine::GameObject* car = scene.Find("Redirar");
  ASSERT_NE(car, nullptr);
  ASSERT_NE(car->GetComponent<Kestrix::Car::CarDynamics>(), nullptr);
  EXPECT_NE(scene.FindWithTag("CarCollider"), nullptr);
  EXPECT_EQ(scene.FindWithTag("CarCollider")->Parent(), car);
  // The car settles on its wheels at the grid.
  for (int i = 0; i < 50; ++i) engine.Frame(0.02f);
  EXPECT_EQ(car->GetComponent<Kestrix::Car::CarDynamics>()->WheelsOnGround(), 4);
  EXPECT_LT(engine::Vector3::Distance(car->transform().Position(), track->RoadPoint(track->definition.gridDistance, 0)), 0.6f);

  // The render mesh is kept for the windowed game, one submesh per material.
  auto* layout = scene.Find("Track")->GetComponent<TrackLayout>();
  ASSERT_NE(layout, nullptr);
  EXPECT_FALSE(layout->track->mesh.indices.empty());
  EXPECT_EQ(layout->track->mesh.vertices.size(), layout->track->mesh.normals.size());
}

// Every shipped track's braking boards: three before its first bend, all on a straight,
// beside the road on the bend's outside, short of the barrier, facing the oncoming cars.
TEST(TrackScene, BrakingBoardsStandBesideTheApproachFacingTheCars) {
  engine::Engine engine;
  for (const auto& track : RegisterTrackScenes(engine, DefaultTracksFolder())) {
    engine.LoadScene(track->SceneName());
    const auto boards = engine.ActiveScene().FindAllWithTag(kBrakingBoardTag);
    ASSERT_EQ(boards.size(), track->brakingBoards.size()) << track->Name();
    const auto corners = CornersToBrakeFor(track->line);
    ASSERT_FALSE(corners.empty()) << track->Name() << " has a bend to brake for";
    int beforeFirst = 0;
    for (const engine::GameObject* board : boards) {
      const int metres = board->GetComponent<BrakingBoardMarker>()->metres;
      const auto at = track->line.Project(board->transform().Position());
      const Race::LinePoint p = track->line.At(at.distance);
      const std::string where = track->Name() + ", the " + std::to_string(metres) + " m board at " +
                                std::to_string(static_cast<int>(at.distance)) + " m";
      EXPECT_EQ(p.curvature, 0) << where << " stands in a bend";
      const float entry = track->line.Wrap(at.distance + static_cast<float>(metres));
      const auto bend = std::find_if(corners.begin(), corners.end(),
                                     [&](const BrakingCorner& c) { return std::abs(c.entry - entry) < 1.5f; });
      ASSERT_NE(bend, corners.end()) << where << " counts to no bend";
      if (bend == corners.begin()) ++beforeFirst;
      const int side = bend->outside == TrackSide::Left ? 0 : 1;
      EXPECT_EQ(at.lateral < 0, side == 0) << where << " is not on the bend's outside";
      EXPECT_GT(std::abs(at.lateral), p.halfWidth + 0.5f) << where << " is on the road";
      EXPECT_LT(std::abs(at.lateral), p.halfWidth + track->SampleAt(at.distance).runOff[side]) << where;
      EXPECT_LT(board->transform().Forward().Dot(p.forward), -0.99f) << where << " does not face the cars";
    }
    EXPECT_EQ(beforeFirst, 3) << track->Name();
  }
}

// A car that leaves the circuit over a barrier comes down on the land the window draws
// round it, not through it.
TEST(TrackScene, ACarOffTheCircuitComesDownOnTheLand) {
  engine::Engine engine;
  RegisterTrackScenes(engine, DefaultTracksFolder());
  engine.LoadScene("track-08");  // the hill climb: the road stands high above the land
  engine::GameObject* car = engine.ActiveScene().Find("Redirar");
  const auto track = LoadTrack(DefaultTracksFolder() / "track-08.json");
  const engine::Vector3 beside = track->RoadPoint(track->line.Length() / 2, 0) + engine::Vector3{1500, 0, 1500};
  engine.Frame(0.02f);
  car->GetComponent<engine::RigidBody>()->Teleport({beside.x, track->landHeight + 5, beside.z}, {});
  for (int i = 0; i < 300; ++i) engine.Frame(0.02f);
  EXPECT_NEAR(car->transform().Position().y, track->landHeight, 1.0f);
  EXPECT_LT(track->landHeight, track->RoadPoint(track->line.Length() / 2, 0).y);
}

}  // namespace
}  // namespace Redirar

namespace Redirar {
namespace {

// The misbehaviours the race logic is tested with, on real tracks.
TEST(TrackDrive, CuttingAZoneAndScrapingABarrierAreReportedAndTheLapStillEnds) {
  const auto oldTown = LoadTrack(DefaultTracksFolder() / "track-04.json");
  const LapResult cut = DriveLap(oldTown, {.skill = 0.5f, .cut = CutThrough(*oldTown, 1)});
  EXPECT_TRUE(cut.finished);
  EXPECT_EQ(cut.penaltyZoneEntries, 1);
  EXPECT_EQ(cut.costlyContactSteps, 0);

  const auto oval = Track01();
  // Along the barrier of the back straight, 200 m.
  const LapResult scrape =
      DriveLap(oval, {.skill = 0.5f, .scrape = ScrapeAlong(*oval, 1400, 1600, TrackSide::Left)});
  EXPECT_TRUE(scrape.finished) << scrape.time << " s, " << scrape.costlyContactSteps << " steps touching";
  EXPECT_GT(scrape.costlyContactSteps, 200) << "contact reported on every step while touching";
  EXPECT_EQ(scrape.penaltyZoneEntries, 0);
  EXPECT_THROW(CutThrough(*oval, 42), std::out_of_range);
}

}  // namespace
}  // namespace Redirar
