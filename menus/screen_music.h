#pragma once
// The menu's music. ScreenMusicBehaviour plays one clip on a speaker and fades it out;
// the music states of the menu's state machine start it on entering their state
// (PlayStateBehaviour) or fade it over their `duration` (StopStateBehaviour), and the
// machine's float "MusicFade" follows the fade for anything that wants to dim with it.
//
// The game has no mixer yet, so the speaker is the music's own small record of what it
// would play (clip, volume, playing); the mixer takes its place when sound exists.
#include <string>

#include "engine/base_behaviour.h"
#include "engine/state_object.h"

namespace engine {
class StateMachine;
}

namespace Redirar {

struct MusicSpeaker {
  std::string clip;
  float volume = 1;
  bool playing = false;
};

// Holds the scene's speaker.
class MenuMusicSpeaker : public engine::Component {
 public:
  MusicSpeaker speaker;
};

class ScreenMusicBehaviour : public engine::BaseBehaviour {
 public:
  ScreenMusicBehaviour(MusicSpeaker* speaker, std::string music, engine::StateMachine* machine)
      : speaker(speaker), music(std::move(music)), machine(machine) {}

  // Only with a speaker and a clip: restarts the clip at the options' volume.
  void Play();
  // Only with a clip: fades the volume to 0 over `duration` seconds of game time; the
  // clip plays on, silent.
  void Stop(float duration);
  bool hasMusic() const { return !music.empty(); }

  MusicSpeaker* speaker;
  std::string music;
  engine::StateMachine* machine;

 protected:
  void OnStart() override;

 private:
  engine::Routine Fade(float duration);
};

class MusicState : public engine::StateObject {
 public:
  ScreenMusicBehaviour* music = nullptr;
};

class PlayStateBehaviour : public MusicState {
 public:
  void OnStateEnter(engine::StateMachine&) override {
    if (music) music->Play();
  }
};

class StopStateBehaviour : public MusicState {
 public:
  void Configure(const nlohmann::json& fields) override { duration = fields.value("duration", duration); }
  void OnStateEnter(engine::StateMachine&) override {
    if (music) music->Stop(duration);
  }
  float duration = 1;
};

void RegisterMusicStates(engine::StateObjectRegistry& registry);

}  // namespace Redirar
