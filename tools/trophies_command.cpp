// redirar-tool trophies generate [--track NAME]: the trophy times and trophy ghosts of the
// shipped tracks, from real races driven by the autopilot.
//
// Each track is raced four times, the autopilot at a lower skill for each lower trophy;
// platinum comes from its best skill, so a person has to drive on the limit to beat it.
// Every race is the game's own: start lights, race clock, recorder. Its race time
// becomes the trophy time (whole milliseconds) and its recording the trophy ghost, in
// the object store's record form at content/Shadows/<scene>/<scene>-<trophy>.dat.
// The trophy times and the upload limit are written back into
// content/catalogue/tracks.json. A track whose races fail keeps its old content, and the
// command then exits 1 naming it.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/headless_race.h"
#include "commands.h"
#include "engine/atomic_file.h"
#include "engine/device.h"
#include "engine/resources.h"
#include "progress/track_catalogue.h"
#include "progress/trophy_ghosts.h"
#include "saves/object_record.h"

namespace {

struct TrophyDrive {
  ShadowType shadow;
  const char* name;
  float skill;
  float lowestSkill;  // on a track where the skill above fails, step down to this
};

// Fastest first: each trophy must come out faster than the one after it. Platinum is the
// autopilot's best: on the limit, or as close to it as still finishes cleanly.
constexpr TrophyDrive kDrives[] = {
    {ShadowType::Platinum, "platinum", 1.0f, 0.85f},
    {ShadowType::Gold, "gold", 0.75f, 0.75f},
    {ShadowType::Silver, "silver", 0.5f, 0.5f},
    {ShadowType::Bronze, "bronze", 0.25f, 0.25f},
};
constexpr float kSkillStep = 0.05f;

// Races slower than bronze by a quarter keep their ghost off the server.
constexpr float kUploadLimitOverBronze = 1.25f;
// The same start-light hold for every race, so a run can be repeated.
constexpr std::uint32_t kSeed = 20261222;

double WholeMilliseconds(float seconds) { return static_cast<double>(TrackTime(seconds).ToMilliseconds()) / 1000.0; }

struct TrackTrophies {
  std::string scene;
  double times[4] = {};  // platinum, gold, silver, bronze
  CarDataCollection ghosts[4];
};

TrackTrophies RaceTrack(const std::string& scene) {
  TrackTrophies out;
  out.scene = scene;
  for (std::size_t i = 0; i < std::size(kDrives); ++i) {
    const TrophyDrive& drive = kDrives[i];
    app::HeadlessRaceResult race;
    for (float skill = drive.skill;; skill -= kSkillStep) {
      std::cout << fmt::format("{}: {} at skill {:.2f} ... ", scene, drive.name, skill) << std::flush;
      app::HeadlessRaceOptions options;
      options.track = scene;
      options.skill = skill;
      options.seed = kSeed;
      race = app::RunHeadlessRace(options);
      if (race.valid) break;
      const std::string why = race.finished   ? "entered a penalty zone"
                              : race.falseStart ? "jumped the start twice"
                                                : "did not reach the finish";
      std::cout << why << "\n";
      if (skill - kSkillStep < drive.lowestSkill - 1e-4f)
        throw tools::CommandError(fmt::format("{}: the autopilot at skill {:.2f} {}", scene, skill, why));
    }
    // The clock's time at the finish; the recording ends on the same step.
    const double time = WholeMilliseconds(race.raceTime);
    if (race.ghost.GetRaceTime().ToMilliseconds() != TrackTime(race.raceTime).ToMilliseconds())
      throw tools::CommandError(fmt::format("{}: the recording ends at {:.3f} s, the race at {:.3f} s", scene,
                                            race.ghost.GetRaceTime().seconds(), race.raceTime));
    std::cout << fmt::format("{}, {} samples, {} s penalty\n", TrackTime(static_cast<float>(time)).ToString(),
                             race.ghostSamples, race.penalties);
    if (i > 0 && !(time > out.times[i - 1]))
      throw tools::CommandError(fmt::format("{}: {} at skill {:.2f} ({:.3f} s) is not slower than {} ({:.3f} s)", scene,
                                            drive.name, drive.skill, time, kDrives[i - 1].name, out.times[i - 1]));
    out.times[i] = time;
    out.ghosts[i] = race.ghost;
    out.ghosts[i].ResetIndex();
    out.ghosts[i].SetCollectionId(scene, drive.name);
  }
  return out;
}

void WriteGhosts(const std::filesystem::path& content, const TrackTrophies& track) {
  for (std::size_t i = 0; i < std::size(kDrives); ++i) {
    const std::filesystem::path file =
        content / (TrophyGhostResource(track.scene, kDrives[i].shadow) + ".dat");
    std::filesystem::create_directories(file.parent_path());
    const Kestrix::Saves::Bytes bytes = Kestrix::Saves::WriteObjectRecord(track.ghosts[i]);
    engine::WriteFileAtomically(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
}

// The races store records and ghosts as a player's would; they go to a scratch data
// directory, never into the files of whoever runs the tool.
class ScratchDataDirectory {
 public:
  ScratchDataDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "redirar-trophies-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw tools::CommandError("Cannot create a scratch data directory");
    path_ = pattern;
    engine::SetDataDirectory(path_);
  }
  ~ScratchDataDirectory() {
    engine::SetDataDirectory({});
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDataDirectory(const ScratchDataDirectory&) = delete;
  ScratchDataDirectory& operator=(const ScratchDataDirectory&) = delete;

 private:
  std::filesystem::path path_;
};

nlohmann::ordered_json ReadCatalogue(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw tools::CommandError("Cannot read " + file.string());
  try {
    return nlohmann::ordered_json::parse(in);
  } catch (const std::exception& e) {
    throw tools::CommandError("Invalid catalogue " + file.string() + ": " + e.what());
  }
}

void Generate(const std::string& only) {
  const std::filesystem::path content = engine::ContentDirectory();
  const std::filesystem::path catalogueFile = CatalogueDirectory() / "tracks.json";
  nlohmann::ordered_json catalogue = ReadCatalogue(catalogueFile);

  std::vector<std::string> scenes;
  for (const TrackData& t : TracksListBehaviour(LoadTracks(catalogueFile)).getEnabledTracks()) {
    if (only.empty() || t.scene == only || t.scene == "track-" + only) scenes.push_back(t.scene);
  }
  if (scenes.empty()) throw tools::CommandError("No enabled track \"" + only + "\" in " + catalogueFile.string());

  std::vector<TrackTrophies> raced;
  std::vector<std::string> failed;
  const ScratchDataDirectory scratch;
  for (std::size_t n = 0; n < scenes.size(); ++n) {
    std::cout << fmt::format("[{}/{}] {}\n", n + 1, scenes.size(), scenes[n]);
    try {
      raced.push_back(RaceTrack(scenes[n]));
    } catch (const std::exception& e) {
      // The other tracks still get their content; this one keeps what it had.
      std::cout << e.what() << "\n";
      failed.push_back(scenes[n]);
    }
  }

  for (const TrackTrophies& track : raced) {
    WriteGhosts(content, track);
    for (auto& row : catalogue.at("tracks")) {
      if (row.at("scene") != track.scene) continue;
      row["trophyTimes"] = {{"bronze", track.times[3]}, {"silver", track.times[2]}, {"gold", track.times[1]},
                            {"platinum", track.times[0]}};
      row["requiredTimeForUpload"] = std::ceil(track.times[3] * kUploadLimitOverBronze);
    }
    std::cout << fmt::format("{}: platinum {:.3f}, gold {:.3f}, silver {:.3f}, bronze {:.3f}; 4 ghosts written\n",
                             track.scene, track.times[0], track.times[1], track.times[2], track.times[3]);
  }
  if (!raced.empty()) {
    engine::WriteFileAtomically(catalogueFile, catalogue.dump(2) + "\n");
    std::cout << fmt::format("Updated {}\n", catalogueFile.string());
  }
  if (!failed.empty())
    throw tools::CommandError(fmt::format("No trophy content for {} of {} tracks: {}", failed.size(), scenes.size(),
                                          fmt::join(failed, ", ")));
}

const bool registered = tools::RegisterCommand([](CLI::App& app) {
  CLI::App* trophies = app.add_subcommand("trophies", "Trophy times and trophy ghosts of the shipped tracks");
  trophies->require_subcommand(1);
  CLI::App* generate =
      trophies->add_subcommand("generate", "Race the autopilot at four skills and write the trophy content");
  static std::string track;
  generate->add_option("--track", track, "Only this track (name or scene), e.g. 01 or track-01");
  generate->callback([] { Generate(track); });
});

}  // namespace
