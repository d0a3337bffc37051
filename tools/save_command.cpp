// redirar-tool save encode|decode: save files to and from JSON.
//
// A statistic is {"scene", "topSpeed", "startReaction", "splits": [[position, seconds], ...]}
// with the splits in recording order; decode adds the track "id". Track ids come from
// --tracks or from the shipped list of enabled leaderboard tracks.
#include <fmt/format.h>

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "commands.h"
#include "saves/byte_files.h"
#include "saves/save_file.h"
#include "saves/save_tracks.h"

namespace {

using namespace Kestrix::Saves;
using FloatJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                       std::uint64_t, float>;

std::vector<SaveTrack> Tracks(const std::string& path) { return path.empty() ? ShippedSaveTracks() : LoadSaveTracks(path); }

// Integers pass as numbers too, so 12 is taken as 12.0, while the string "12" is refused. `what`
// names the field in the message.
float FiniteNumber(const FloatJson& value, const char* what) {
  if (!value.is_number()) throw std::runtime_error(fmt::format("\"{}\" must be a number", what));
  const float number = value.get<float>();
  if (!std::isfinite(number)) throw std::runtime_error(fmt::format("\"{}\" must be finite", what));
  return number;
}

// Reads just the four keys of a statistic and ignores others, so the "id" that Decode adds does no
// harm when its output is fed back in. A missing key throws through at().
std::vector<Statistic> StatsFromJsonFile(const std::string& path) {
  const Bytes text = ReadBytesFile(path);
  // The file is read before the try, so a read error keeps its own message; everything wrong with
  // the content is reported with the path in front.
  try {
    const FloatJson json = FloatJson::parse(text.begin(), text.end());
    const FloatJson& rows = json.at("stats");
    if (!rows.is_array()) throw std::runtime_error("\"stats\" must be an array");
    std::vector<Statistic> stats;
    for (const FloatJson& row : rows) {
      Statistic statistic(row.at("scene").get<std::string>());
      // Taken as given, so a value out of range fails the write instead of being dropped.
      statistic.topSpeed = FiniteNumber(row.at("topSpeed"), "topSpeed");
      statistic.StartReaction = FiniteNumber(row.at("startReaction"), "startReaction");
      // Splits are set in the order of the array, which is the recording order.
      for (const FloatJson& split : row.at("splits")) {
        if (!split.is_array() || split.size() != 2) throw std::runtime_error("a split is [position, seconds]");
        statistic.SetGapTime(split.at(0).get<std::int32_t>(), FiniteNumber(split.at(1), "seconds"));
      }
      stats.push_back(std::move(statistic));
    }
    return stats;
  } catch (const std::exception& e) {
    throw tools::CommandError(fmt::format("Invalid save JSON {}: {}", path, e.what()));
  }
}

void Encode(const std::string& tracks, const std::string& in, const std::string& out) {
  SaveFile save;
  save.body.stats = StatsFromJsonFile(in);
  // Writing comes last, after the JSON has been checked and the save serialized, so a failure in
  // either leaves an existing OUT file alone.
  WriteBytesFileAtomically(out, SaveFileSerializer::Default(Tracks(tracks)).serialize(save));
}

void Decode(const std::string& tracks, const std::string& path) {
  const SaveFileSerializer serializer = SaveFileSerializer::Default(Tracks(tracks));
  const SaveFile save = serializer.deserialize(ReadBytesFile(path), 0);
  // FloatJson stores 32-bit floats, so a value such as 0.1f prints as 0.1 and not with the digits
  // of its widened double. Its ordered map prints the keys in the order they are listed below.
  FloatJson rows = FloatJson::array();
  for (const Statistic& statistic : save.body.stats) {
    FloatJson splits = FloatJson::array();
    // FloatJson::array states that the pair is a JSON array instead of leaving the library to
    // infer it from a brace list.
    for (const auto& [position, seconds] : statistic.GapTimes()) splits.push_back(FloatJson::array({position, seconds}));
    // The id is looked up by scene in the track list this serializer was built with, so --tracks
    // affects it.
    rows.push_back({{"id", serializer.tracks().statistics().GetTrackId(statistic.GetRoundId())},
                    {"scene", statistic.GetRoundId()},
                    {"topSpeed", statistic.TopSpeed()},
                    {"startReaction", statistic.StartReaction},
                    {"splits", splits}});
  }
  std::cout << FloatJson{{"stats", rows}}.dump(2) << "\n";
}

// The constant is there for its initializer, which hands the lambda to RegisterCommand; nothing
// here reads the value.
[[maybe_unused]] const bool registered = tools::RegisterCommand([](CLI::App& app) {
  CLI::App* save = app.add_subcommand("save", "Convert save files");
  save->require_subcommand(1);

  struct Options {
    std::string tracks, in, out, file;
  };
  // CLI11 writes the parsed values into these fields and runs the callbacks during parsing, after
  // this lambda has returned. The callbacks therefore hold the shared pointer by value, which
  // keeps the bound fields alive.
  auto options = std::make_shared<Options>();

  CLI::App* encode = save->add_subcommand("encode", "Write a save file from JSON");
  encode->add_option("--tracks", options->tracks, "[{\"id\": 1, \"scene\": \"track-...\"}, ...]; default: shipped tracks");
  encode->add_option("IN", options->in, "JSON: {\"stats\": [...]}")->required();
  encode->add_option("OUT", options->out, "save file to write")->required();
  encode->callback([options] { Encode(options->tracks, options->in, options->out); });

  CLI::App* decode = save->add_subcommand("decode", "Print a save file as JSON");
  // Both subcommands bind the same `tracks` field, which cannot clash because exactly one of them
  // may be given.
  decode->add_option("--tracks", options->tracks, "[{\"id\": 1, \"scene\": \"track-...\"}, ...]; default: shipped tracks");
  decode->add_option("FILE", options->file, "save file")->required();
  decode->callback([options] { Decode(options->tracks, options->file); });
});

}  // namespace
