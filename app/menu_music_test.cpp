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
#include "app/crowd_sound.h"
#include "app/sound_library.h"
#include "app/sound_mixer.h"
#include "engine/audio_source.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/state_machine.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/test_support.h"
#include "menus/main_menu_scene.h"
#include "menus/menu_sounds.h"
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
    auto frames = [this](double wall) {
      const auto start = std::chrono::steady_clock::now();
      do {
        engine.Frame(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
      } while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < wall);
    };
    // A frame may take long (the first renders the music): the listening starts after it.
    frames(seconds - listen);
    const std::uintmax_t from = Size();
    frames(listen);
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

// Loudness of each channel of `frames` stereo frames the mixer plays now.
std::pair<float, float> Heard(SoundMixer& mixer, int frames) {
  std::vector<float> out(static_cast<std::size_t>(2 * frames));
  mixer.Render(out.data(), frames);
  double left = 0, right = 0;
  for (int i = 0; i < frames; ++i) {
    left += out[static_cast<std::size_t>(2 * i)] * out[static_cast<std::size_t>(2 * i)];
    right += out[static_cast<std::size_t>(2 * i + 1)] * out[static_cast<std::size_t>(2 * i + 1)];
  }
  return {static_cast<float>(std::sqrt(left / frames)), static_cast<float>(std::sqrt(right / frames))};
}

struct WithMixer : ::testing::Test {
  WithMixer() {
    mixer.SetClips(LoadSound);
    engine::AudioOutput::SetCurrent(&mixer);
  }
  ~WithMixer() override { engine::AudioOutput::SetCurrent(nullptr); }
  SoundMixer mixer{22050};
  engine::Engine engine;  // goes first: its sources stop their voices in the mixer
};

TEST_F(WithMixer, AMenuPressClicksAndAFocusTicksAndTheVolumeOptionSetsBoth) {
  Redirar::AddMenuSounds(engine.ActiveScene());
  auto& button = engine.ActiveScene().CreateObject("Button").AddComponent<engine::Button>();
  engine.Frame(0.02f);
  EXPECT_EQ(Heard(mixer, 2205).first, 0) << "quiet until something happens";
  button.Press();
  const float click = Heard(mixer, 2205).first;
  EXPECT_GT(click, 0.01f);
  EXPECT_EQ(Heard(mixer, 2205).first, 0) << "a click is short";
  button.SetFocused(true);
  const float tick = Heard(mixer, 2205).first;
  EXPECT_GT(tick, 0.002f);
  EXPECT_LT(tick, click) << "the focus tick is the softer";
  // A race's driving controls, on a HUD without keyboard focus, do not click.
  engine::GameObject& hud = engine.ActiveScene().CreateObject("RaceInterface");
  hud.AddComponent<engine::Canvas>().navigation = false;
  auto& throttle = engine.ActiveScene().CreateObject("Throttle", &hud).AddComponent<engine::Button>();
  throttle.Press();
  EXPECT_EQ(Heard(mixer, 2205).first, 0);
  mixer.SetVolume(0);
  Heard(mixer, 2205);  // the volume glides down
  button.Press();
  EXPECT_EQ(Heard(mixer, 2205).first, 0);
}

TEST_F(WithMixer, TheCrowdFollowsTheCarAlongTheStandsAndIsLouderOnTheNearSide) {
  engine::Scene& scene = engine.ActiveScene();
  for (engine::Vector3 p : {engine::Vector3{-100, 0, -200}, engine::Vector3{100, 0, 200}}) {
    engine::GameObject& checkpoint = scene.CreateObject("Checkpoint");
    checkpoint.SetTag("Checkpoint");
    checkpoint.transform().SetPosition(p);
  }
  engine::GameObject& car = scene.CreateObject("Redirar");
  FansSoundController& fans = AddCrowdSound(scene, car);
  // Facing +z near the right-hand (+x) stand, half way up the track.
  car.transform().SetPosition({110, 0, 50});
  for (int i = 0; i < 3; ++i) engine.Frame(0.02f);
  engine::AudioSource& right = *fans.Source(0);
  engine::AudioSource& left = *fans.Source(1);
  EXPECT_FLOAT_EQ(right.transform().Position().z, 50) << "the long sides slide to the car's z";
  EXPECT_FLOAT_EQ(fans.Source(2)->transform().Position().x, 110) << "the short ones to its x";
  EXPECT_GT(right.volume, 2 * left.volume);
  EXPECT_TRUE(right.isPlaying());
  // The mixer hears it, more from the right.
  Heard(mixer, 4410);
  const auto [l, r] = Heard(mixer, 4410);
  EXPECT_GT(r, 1.5f * l);
  EXPECT_GT(l, 0);
  engine.time().timeScale = 0;  // paused
  engine.Frame(0.02f);
  EXPECT_EQ(right.volume, 0);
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
