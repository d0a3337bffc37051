#pragma once
// The menu's music. ScreenMusicBehaviour plays one clip on a speaker (an audio source on
// the music bus) and fades it out; the music states of the menu's state machine start it
// on entering their state (PlayStateBehaviour) or fade it over their `duration`
// (StopStateBehaviour), and the machine's float "MusicFade" follows the fade for anything
// that wants to dim with it. While it plays, the volume follows the volume option as the
// player moves it, times how far the fade has gone.
#include <string>

#include "engine/audio_source.h"
#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/state_object.h"

namespace engine {
class StateMachine;
}

namespace Redirar {

class ScreenMusicBehaviour : public engine::BaseBehaviour {
 public:
  ScreenMusicBehaviour(engine::AudioSource* speaker, std::string music, engine::StateMachine* machine)
      : speaker(speaker), music(std::move(music)), machine(machine) {}

  // Only with a speaker and a clip: restarts the clip, looped, at the options' volume.
  void Play();
  // Only with a clip: fades the volume to 0 over `duration` seconds of game time; the
  // clip plays on, silent.
  void Stop(float duration);
  bool hasMusic() const { return !music.empty(); }

  engine::AudioSource* speaker;
  std::string music;
  engine::StateMachine* machine;

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }

 private:
  engine::Routine Fade(float duration);
  void Follow();
  float fade_ = 1;  // the share of the options' volume playing now
  engine::RoutineHandle fading_;
  engine::Subscriptions subscriptions_;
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
