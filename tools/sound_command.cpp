// redirar-tool sound: the game's sounds as a sound designer hears them while writing
// their descriptions. `sound list` names every description under content/sounds;
// `sound render` renders one (a shipped name such as Music/menu, or a description file
// being written) exactly as the game does and writes it as a 16-bit mono WAV file.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/sound_library.h"
#include "commands.h"
#include "engine/atomic_file.h"
#include "engine/resources.h"

namespace {

namespace fs = std::filesystem;

// Both subcommands end in text or bytes made here: listing walks the sounds folder and prints
// names, while rendering gets a clip, packs it into a complete WAV string in memory and writes
// that string in one call. A clip comes either from a description file or from a shipped name, and
// the two paths meet again before the writing. Failures on either path throw before the output
// file is touched.
void Put(std::string& out, std::uint32_t value, int bytes) {
  // Lowest byte first whatever the host's own order: 22050 (0x5622) in 4 bytes goes out as 22 56
  // 00 00.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::string Wav(const engine::AudioClip& clip) {
  // Two bytes per mono sample. The size after "RIFF" leaves out the first 8 of the 44 header
  // bytes, hence 36 + data: one second at 44100 Hz gives 88200 and 88236.
  const std::uint32_t data = static_cast<std::uint32_t>(clip.samples.size() * 2);
  std::string out = "RIFF";
  Put(out, 36 + data, 4);
  out += "WAVEfmt ";
  Put(out, 16, 4);
  Put(out, 1, 2);  // PCM
  Put(out, 1, 2);  // mono
  Put(out, static_cast<std::uint32_t>(clip.sampleRate), 4);
  Put(out, static_cast<std::uint32_t>(clip.sampleRate * 2), 4);
  Put(out, 2, 2);
  Put(out, 16, 2);
  out += "data";
  Put(out, data, 4);
  for (float s : clip.samples) {
    // Clamped before scaling, so an overshoot of 1.5 saturates at 32767 instead of wrapping to a
    // negative sample.
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    Put(out, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))), 2);
  }
  return out;
}

void Render(const std::string& what, const std::string& out, int rate) {
  std::shared_ptr<const engine::AudioClip> clip;
  // A bare ".json" has no stem and is looked up as a name.
  if (what.size() > 5 && what.ends_with(".json")) {
    std::ifstream in(what, std::ios::binary);
    if (!in) throw tools::CommandError("Cannot read " + what);
    std::stringstream text;
    text << in.rdbuf();
    try {
      clip = app::RenderSound(fs::path(what).stem().string(), nlohmann::json::parse(text.str()), rate);
    } catch (const std::exception& e) {
      throw tools::CommandError(what + ": " + e.what());
    }
  } else {
    clip = app::LoadSound(what, rate);
    if (!clip) throw tools::CommandError("No sound \"" + what + "\" renders (see the log line above)");
  }
  engine::WriteFileAtomically(out, Wav(*clip));
  std::cout << "wrote " << out << ": " << clip->Seconds() << " s at " << clip->sampleRate << " Hz\n";
}

void List() {
  const fs::path root = engine::ContentDirectory() / "sounds";
  // With an error code, a root that cannot be opened yields an empty walk instead of an exception,
  // and the check after the loop reports it.
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(root, error))
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      std::cout << fs::relative(entry.path(), root).replace_extension().generic_string() << "\n";
  if (error) throw tools::CommandError("Cannot list " + root.string() + ": " + error.message());
}

const bool registered = tools::RegisterCommand([](CLI::App& app) {
  CLI::App* sound = app.add_subcommand("sound", "The game's sounds, rendered from their descriptions");
  sound->require_subcommand(1);
  sound->add_subcommand("list", "Name every sound description under content/sounds")->callback(List);
  CLI::App* render = sound->add_subcommand("render", "Render a sound (a name, or a description file) as a WAV file");
  struct Options {
    std::string what, out;
    int rate = 44100;
  };
  // The parser writes into these fields after this lambda has returned; the callback's copy of the
  // pointer keeps them alive until then.
  auto options = std::make_shared<Options>();
  render->add_option("sound", options->what, "A shipped sound's name (Music/menu) or a description file (.json)")->required();
  render->add_option("-o,--out", options->out, "The WAV file to write")->required();
  render->add_option("--rate", options->rate, "Samples per second")->check(CLI::Range(8000, 192000));
  render->callback([options] { Render(options->what, options->out, options->rate); });
});

}  // namespace
