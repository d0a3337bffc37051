/*
 * Starts the menu's clip and fades it out in a routine, one step per frame, mirroring the level to
 * the state machine. On start the behaviour hands itself to the machine's music states, which then
 * drive it.
 */
#include "menus/screen_music.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/routine.h"
#include "engine/state_machine.h"
#include "progress/game_settings.h"

namespace Redirar {

void ScreenMusicBehaviour::OnStart() {
  if (machine)
    for (MusicState* state : machine->GetStateObjects<MusicState>()) state->music = this;
}

void ScreenMusicBehaviour::Play() {
  if (!speaker || music.empty()) return;
  speaker->playing = false;
  speaker->clip = music;
  // Set on each start, because a finished fade leaves the volume at 0.
  speaker->volume = GameSettings::GetInstance().Options().volume;
  speaker->playing = true;
  if (machine) machine->SetFloat("MusicFade", 1);
}

void ScreenMusicBehaviour::Stop(float duration) {
  if (music.empty()) return;
  StartRoutine(Fade(duration));
}

engine::Routine ScreenMusicBehaviour::Fade(float duration) {
  const float from = speaker ? speaker->volume : 0;
  float remaining = duration;
  while (remaining > 0) {
    co_await engine::NextFrame();
    remaining -= engine().time().deltaTime;
    // Halfway through a fade from 0.8 this gives 0.5 and a volume of 0.4; the clamp makes the
    // last, overshooting frame land on 0.
    const float f = duration > 0 ? std::clamp(remaining / duration, 0.0f, 1.0f) : 0;
    if (speaker) speaker->volume = f * from;
    if (machine) machine->SetFloat("MusicFade", f);
  }
}

void RegisterMusicStates(engine::StateObjectRegistry& registry) {
  registry.Register<PlayStateBehaviour>("PlayStateBehaviour");
  registry.Register<StopStateBehaviour>("StopStateBehaviour");
}

}  // namespace Redirar
