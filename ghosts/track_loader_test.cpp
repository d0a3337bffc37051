// Loading a track with its ghosts from a real HTTPS server on loopback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "api/api.h"
#include "api/https_test_server.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/test_support.h"
#include "ghosts/ghost_look.h"
#include "ghosts/ghost_decoder.h"
#include "options/ghost_setting.h"
#include "progress/game_settings.h"
#include "progress/track_catalogue.h"
#include "ghosts/track_loader_behaviour.h"
#include "saves/base64.h"
#include "saves/ghost_file.h"

namespace {

// Makes eleven samples evenly spaced from 0 to `seconds`, one unit apart along x. For 61.5 the
// step is 6.15 s, and the last sample lands on the full time, which the tests compare as the race
// time.
CarDataCollection GhostEndingAt(float seconds, const std::string& id) {
  CarDataCollection ghost;
  for (int i = 0; i <= 10; ++i) {
    CarData d;
    d.raceTime = seconds * static_cast<float>(i) / 10.0f;
    d.position = {static_cast<float>(i), 0, 0};
    d.rotation = {0, 0, 0, 1};
    ghost.AddData(d);
  }
  ghost.SetObjectId(id);
  return ghost;
}

// Gives each test a fresh data directory, a small "track-01" scene and a local server, so saved
// ghosts and statistics do not carry over between tests.
struct LoaderFixture : ::testing::Test {
  void SetUp() override {
    engine::SetDataDirectory(dir.path());
    engine.RegisterScene("track-01", std::vector<engine::SceneBuildStep>{[](engine::Scene& s) { s.CreateObject("Road"); },
                                                                           [](engine::Scene& s) { s.CreateObject("Car"); }});
    track.id = 1;
    track.scene = "track-01";
  }

  // Answers each GET under /ghosts/ with the same canned reply, whatever the query asks for. The
  // handler copies the body because it runs after this call has returned. The server is started
  // before its port and certificate file are read into the settings.
  void Serve(int code, std::string body) {
    server.On("GET", R"(/ghosts/.*)", [code, body](const httplib::Request&, httplib::Response& res) {
      res.status = code;
      res.set_content(body, "application/json");
    });
    server.Start();
    Redirar::ApiSettings settings;
    settings.server.Url = "https://127.0.0.1";
    settings.server.Port = server.port();
    settings.server.Name = "test";
    settings.User = "redirar";
    settings.Password = "secret";
    settings.CaFile = server.caFile();
    Redirar::Api::GetInstance().Configure(settings);
  }

  // Runs the loader until the track scene takes over (the loader's own scene goes with
  // it); false when that did not happen within a few seconds.
  bool LoadTrack(Race::TrackLoaderBehaviour& loader, GhostSetting setting) {
    loader.StartRoutine(loader.Load(track, setting));
    // At most 1000 frames of 0.01 s: ten seconds of game time, but at least two of real time
    // through the 2 ms sleeps. The request runs over a real socket, so without the sleeps the
    // frames could run out before the reply arrives.
    for (int i = 0; i < 1000 && engine.ActiveScene().Name() != "track-01"; ++i) {
      engine.Frame(0.01f);
      usleep(2000);
    }
    return engine.ActiveScene().Name() == "track-01";
  }

  // Declared first so that it is destroyed last, after the engine and server that may still use
  // its files.
  engine::test_support::TempDir dir;
  engine::Engine engine;
  Redirar::Testing::HttpsTestServer server;
  TrackData track;
};

TEST_F(LoaderFixture, AnUpToDateGhostIsNotAskedForAndA500StillLoadsTheTrack) {
  struct Case {
    float best;
    bool asked;
  };
  GameSettings& settings = GameSettings::GetInstance();
  settings.save(GhostEndingAt(83.456f, "track-01-playerBest"));
  Serve(500, "{\"error\":\"down\"}");
  // The stored ghost ends at 83.456 s, so the same best is up to date and 82.100 s is not. The
  // order matters: the second case leaves 82.100 s in the saved statistics, which makes the load
  // below ask for the player's ghost.
  for (const Case& c : {Case{83.456f, false}, Case{82.100f, true}}) {
    Statistic stats("track-01");
    stats.RoundTime = c.best;
    settings.save(stats);
    EXPECT_EQ(Race::TrackLoaderBehaviour::OutOfDate("track-01", GhostSetting(GhostSetting::initial)).personal, c.asked);
  }
  auto& loader = engine.ActiveScene().CreateObject("Loader").AddComponent<Race::TrackLoaderBehaviour>();
  // Kept outside the loader, whose object goes away with its scene, so the reports can still be
  // read after the load.
  std::vector<float> progress;
  loader.onLoadingProgress += [&](float p) { progress.push_back(p); };
  ASSERT_TRUE(LoadTrack(loader, GhostSetting(GhostSetting::personalBest)));
  ASSERT_EQ(server.Seen().size(), 1u);
  // Only the personal best is switched on in this setting, so the other two flags stay 0 whatever
  // is stored.
  EXPECT_NE(server.Seen()[0].path.find("pb=1&wr=0&nr=0"), std::string::npos) << server.Seen()[0].path;
  // The loading screen's scene goes when the track takes over, before a last report;
  // by then the ghosts' half is in, whichever of the two finished first.
  EXPECT_GT(progress.back(), 0.5f);
  // Neither half ever moves backwards during a load, so their weighted sum must not either.
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  // The failed download left the stored ghost alone.
  EXPECT_EQ(settings.getTrackGhost("track-01", ShadowType::PlayerBest).GetLength(), 11);
}

TEST_F(LoaderFixture, DownloadedGhostsAreStoredAndADamagedOneIsSkipped) {
  using namespace Kestrix::Saves;
  // The id can stay empty because SaveGhosts sets the collection id from the scene and type before
  // saving.
  GhostFile file(GhostEndingAt(61.5f, ""), GhostFileCompression::LZ4);
  const std::string good = EncodeBase64(GhostFileSerializer::Default().serialize(file));
  // The national record comes with its owner's look; the damaged world one keeps nothing.
  Serve(200, R"({"personal":")" + good + R"(","world":"AAAA","national":")" + good +
                 R"(","world_skins":{"car_body":{"decal":8,"colors":[5],"addon":1}},)"
                 R"("national_skins":{"car_body":{"decal":9,"colors":[13,14,14],"addon":1}}})");
  auto& loader = engine.ActiveScene().CreateObject("Loader").AddComponent<Race::TrackLoaderBehaviour>();
  ASSERT_TRUE(LoadTrack(loader, GhostSetting(GhostSetting::initial)));
  GameSettings& settings = GameSettings::GetInstance();
  EXPECT_FLOAT_EQ(settings.getTrackGhost("track-01", ShadowType::PlayerBest).GetRaceTime().seconds(), 61.5f);
  // Nothing was stored for this type beforehand, so a length of 0 shows that the damaged text
  // saved no ghost.
  EXPECT_EQ(settings.getTrackGhost("track-01", ShadowType::WorldBest).GetLength(), 0);
  // The reply did carry a world look, but decoding threw before the step that saves it.
  EXPECT_FALSE(Redirar::LoadGhostLook("track-01", ShadowType::WorldBest));
  const auto look = Redirar::LoadGhostLook("track-01", ShadowType::NationalBest);
  ASSERT_TRUE(look);
  // The two looks in the reply differ, 8 for the world record and 9 here, so a mix-up between them
  // would show.
  EXPECT_EQ(look->car_body.decal, 9u);
  EXPECT_EQ(look->car_body.colors, (std::vector<std::uint32_t>{13, 14, 14}));
  EXPECT_FALSE(Redirar::LoadGhostLook("track-01", ShadowType::PlayerBest)) << "the player's own look is their car's";
}

}  // namespace
