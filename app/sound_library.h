#pragma once
// The game's sounds are written down, not recorded: each is a description in
// content/sounds/<name>.json that this renders into samples the first time it is played.
// Four kinds of description:
//   "music": a looping piece: tempo, a chord per bar, and parts (pad, bass, arpeggio,
//            kick, snare, hats) with the bars they play in; its end runs into its start.
//   "blip":  a short tone gliding between two pitches with a fast decay (menu clicks).
//   "crowd": a looping murmur of many voices, swelling now and then.
// A missing or malformed description gives no clip (and a log line): the game stays quiet
// where the sound would be rather than failing.
#include <memory>
#include <string>

#include "engine/audio_source.h"
#include <nlohmann/json_fwd.hpp>

namespace app {

// The clip named `name` ("Music/menu" is content/sounds/Music/menu.json) at `sampleRate`;
// nullptr when there is none.
std::shared_ptr<const engine::AudioClip> LoadSound(const std::string& name, int sampleRate);
// The same from a description already read. Throws std::runtime_error for a bad one.
std::shared_ptr<const engine::AudioClip> RenderSound(const std::string& name, const nlohmann::json& description,
                                                     int sampleRate);

}  // namespace app
