// The menu's music heard through the sound card: SDL's disk driver stands for the card
// and writes what it would play to a file, in real time, so the test reads back what the
// player hears while the menu runs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "app/audio_device.h"
#include "app/sound_library.h"
#include "app/sound_mixer.h"
#include "engine/audio_source.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/state_machine.h"
#include "engine/test_support.h"
#include "menus/main_menu_scene.h"
#include "menus/screen_music.h"
#include "progress/game_settings.h"
#include "progress/track_catalogue.h"

namespace app {
namespace {

namespace fs = std::filesystem;

class MenuMusicOnTheCard : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetDataDirectory(dir.path());
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    mixer.SetClips(LoadSound);
    device = std::make_unique<AudioDevice>(mixer);
    engine::AudioOutput::SetCurrent(&mixer);
  }
  void TearDown() override {
    engine::AudioOutput::SetCurrent(nullptr);
    device.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Runs the menu for `seconds` of wall time at 60 frames a second (the card plays in
  // real time); returns the loudness (RMS) the card got over the last `listen` seconds.
  float Run(double seconds, double listen) {
    const auto start = std::chrono::steady_clock::now();
    std::uintmax_t from = 0;
    bool marked = false;
    for (;;) {
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (!marked && elapsed >= seconds - listen) {
        from = Size();
        marked = true;
      }
      if (elapsed >= seconds) break;
      engine.Frame(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return Loudness(from, Size());
  }
  std::uintmax_t Size() const {
    std::error_code e;
    const auto n = fs::file_size(file, e);
    return e ? 0 : n;
  }
  float Loudness(std::uintmax_t from, std::uintmax_t to) const {
    std::ifstream in(file, std::ios::binary);
    from -= from % 8;
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<float> samples((to - from) / sizeof(float));
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
    if (samples.empty()) return -1;  // the card took nothing: a fault of its own
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
  }
  engine::StateMachine& Machine() {
    return *engine.ActiveScene().Find("MainMenuCanvas")->GetComponent<engine::StateMachine>();
  }

  engine::test_support::TempDir dir;
  fs::path file = dir.path() / "card.raw";
  SoundMixer mixer{22050};
  std::unique_ptr<AudioDevice> device;
  engine::Engine engine;
};

TEST_F(MenuMusicOnTheCard, PlaysOnTheMainMenuFadesOnATrackScreenAndVolumeZeroSilencesIt) {
  ASSERT_TRUE(device->Open());
  ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
  GameSettings::GetInstance().Options().UpdateVolume(1);
  Redirar::RegisterMainMenuScene(engine, {});
  engine.LoadScene(Redirar::kMainMenuScene);
  EXPECT_GT(Run(1.2, 0.5), 0.02f) << "the main menu plays its music";

  // The track screen fades the music out over half a second; it plays on, silent.
  const auto* catalogue = engine.ActiveScene().FindComponent<TracksListBehaviour>();
  ASSERT_NE(catalogue, nullptr);
  Machine().SetTrigger("Race");
  Run(0.1, 0.1);
  Machine().SetInteger("DifficultyID", 1);
  Run(0.1, 0.1);
  Machine().SetInteger("TrackID", catalogue->getTracks(1).front().id);
  Run(0.1, 0.1);
  ASSERT_EQ(Machine().CurrentStateName(), "Track");
  EXPECT_LT(Run(1.0, 0.4), 0.001f) << "faded out on the track screen";
  auto* music = engine.ActiveScene().FindComponent<Redirar::ScreenMusicBehaviour>();
  EXPECT_TRUE(music->speaker->isPlaying());

  // Back on the main menu it starts again; the volume option at 0 silences it at once.
  for (int i = 0; i < 3 && Machine().CurrentStateName() != "MainMenu"; ++i) {
    Machine().SetTrigger("Back");
    Run(0.1, 0.1);
  }
  ASSERT_EQ(Machine().CurrentStateName(), "MainMenu");
  EXPECT_GT(Run(0.8, 0.4), 0.02f) << "playing again on the main menu";
  GameSettings::GetInstance().Options().UpdateVolume(0);
  EXPECT_LT(Run(0.8, 0.4), 0.0005f) << "volume 0";
  GameSettings::GetInstance().Options().UpdateVolume(1);
}

TEST(SoundLibrary, EveryShippedSoundRendersAtItsLevelAndABadDescriptionIsQuietNotFatal) {
  struct Shipped {
    const char* name;
    double minSeconds, maxSeconds;
  };
  for (const Shipped& s : {Shipped{"Music/menu", 20, 60}, Shipped{"UI/click", 0.02, 0.2}, Shipped{"UI/focus", 0.02, 0.2},
                           Shipped{"Crowd/stands", 4, 20}}) {
    const auto clip = LoadSound(s.name, 22050);
    ASSERT_NE(clip, nullptr) << s.name;
    EXPECT_GE(clip->Seconds(), s.minSeconds) << s.name;
    EXPECT_LE(clip->Seconds(), s.maxSeconds) << s.name;
    float peak = 0;
    for (float v : clip->samples) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.1f) << s.name;
    EXPECT_LE(peak, 1.0f) << s.name;
  }
  for (const char* bad : {R"({"kind": "music", "tempo": 0, "bars": 4, "chords": [[60]], "parts": []})",
                          R"({"kind": "music", "tempo": 100, "bars": 4, "chords": [[]], "parts": []})",
                          R"({"kind": "music", "tempo": 100, "bars": 4, "chords": [[60]], "parts": [{"instrument": "kazoo"}]})",
                          R"({"kind": "blip", "from": 800, "seconds": 60})", R"({"kind": "opera"})", R"([1, 2])"})
    EXPECT_THROW(RenderSound("bad", nlohmann::json::parse(bad), 22050), std::exception) << bad;
  EXPECT_EQ(LoadSound("../../etc/passwd", 22050), nullptr);
  EXPECT_EQ(LoadSound("Music/none", 22050), nullptr);
}

}  // namespace
}  // namespace app
