/*
 * Plays the menu's clip and fades it with a routine that takes one step per frame. Play puts the
 * shared fade_ back to 1, Fade lowers it, and Follow applies it to a changed volume option. Play
 * and Stop both end a running fade first, so two never write the volume at once.
 */
#include "menus/screen_music.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/routine.h"
#include "engine/state_machine.h"
#include "options/engine_options.h"
#include "progress/game_settings.h"

namespace Redirar {

void ScreenMusicBehaviour::OnStart() {
  // Until this has run, the states hold no music and entering one does nothing.
  if (machine)
    for (MusicState* state : machine->GetStateObjects<MusicState>()) state->music = this;
}

void ScreenMusicBehaviour::OnEnable() {
  subscriptions_.Add(EngineOptions::Changed(), [this] { Follow(); });
}

void ScreenMusicBehaviour::Follow() {
  if (speaker && speaker->isPlaying()) speaker->volume = fade_ * EngineOptions::Current().masterVolume;
}

void ScreenMusicBehaviour::Play() {
  if (!speaker || music.empty()) return;
  // A fade still running would pull the new start down with it.
  if (fading_.Running()) StopRoutine(fading_);
  if (speaker->isPlaying()) speaker->Stop();
  speaker->clip = music;
  speaker->loop = true;
  speaker->bus = engine::AudioBus::Music;
  fade_ = 1;
  speaker->volume = GameSettings::GetInstance().Options().volume;
  speaker->Play();
  if (machine) machine->SetFloat("MusicFade", 1);
}

void ScreenMusicBehaviour::Stop(float duration) {
  if (music.empty()) return;
  if (fading_.Running()) StopRoutine(fading_);
  fading_ = StartRoutine(Fade(duration));
}

engine::Routine ScreenMusicBehaviour::Fade(float duration) {
  // Starting from the present levels keeps a second Stop from jumping back up: from a fade_ of
  // 0.5, halfway through the new fade gives 0.25.
  const float from = speaker ? speaker->volume : 0;
  const float fadeFrom = fade_;
  float remaining = duration;
  while (remaining > 0) {
    co_await engine::NextFrame();
    remaining -= engine().time().deltaTime;
    // The last frame usually overshoots, and the clamp turns that into exactly 0.
    const float f = duration > 0 ? std::clamp(remaining / duration, 0.0f, 1.0f) : 0;
    fade_ = f * fadeFrom;
    if (speaker) speaker->volume = f * from;
    if (machine) machine->SetFloat("MusicFade", f);
  }
}

void RegisterMusicStates(engine::StateObjectRegistry& registry) {
  registry.Register<PlayStateBehaviour>("PlayStateBehaviour");
  registry.Register<StopStateBehaviour>("StopStateBehaviour");
}

}  // namespace Redirar
