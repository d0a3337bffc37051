// redirar-tool track check|drive: validate track files and drive tracks with the autopilot.
#include <fmt/format.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "track/track.h"
#include "scenes/track_drive.h"
#include "scenes/track_scene.h"

namespace {

// Both subcommands load a track, let the autopilot drive one lap and print the outcome on a line,
// sharing this wording for the lap time. Checking takes many file paths and carries on past
// failures, while driving takes one name, turns it into a file in the tracks folder and stops at
// the first problem. Either way an unfinished lap ends in a CommandError, thrown after the results
// are printed.
std::string LapText(const Redirar::LapResult& lap) {
  if (!lap.finished) return fmt::format("did not finish within {:.0f} s", lap.time);
  return fmt::format("{:.3f} s", lap.time);
}

// Checks each file and drives it at skill 0.5; fails when any file is bad or not finished.
void Check(const std::vector<std::string>& files) {
  // Counts files that do not load and laps that do not finish. A file adds at most one, since a
  // failed load skips the drive, and the throw waits until every file has had its line.
  int bad = 0;
  for (const std::string& file : files) {
    std::shared_ptr<const Redirar::Track> track;
    try {
      track = Redirar::LoadTrack(file);
    } catch (const std::exception& e) {
      std::cout << e.what() << "\n";
      ++bad;
      continue;
    }
    const auto lap = Redirar::DriveLap(track, {.skill = 0.5f});
    // The last checkpoint is the finish, so it is taken off the split count: 4 checkpoints print
    // as 3 splits and the finish.
    std::cout << fmt::format("{} ({}, {}): {:.0f} m, race {:.0f} m, {} split checkpoints and the finish, {} penalty zones; "
                             "autopilot at 0.5: {}\n",
                             file, track->definition.title, track->definition.difficulty, track->line.Length(),
                             track->RaceDistance(), track->definition.checkpoints.size() - 1,
                             track->definition.penaltyZones.size(), LapText(lap));
    if (!lap.finished) ++bad;
  }
  if (bad > 0) throw tools::CommandError(fmt::format("{} of {} track files failed", bad, files.size()));
}

void Drive(const std::string& name, float skill) {
  // "01" and "track-01" both become "track-01". The prefix is 6 characters long, so the length
  // test below refuses an empty name or the prefix alone.
  const std::string scene = name.starts_with("track-") ? name : "track-" + name;
  // A name, not a path: it only ever picks a file in the tracks folder.
  if (scene.size() <= 6 || scene.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") != std::string::npos)
    throw tools::CommandError(fmt::format("\"{}\" is not a track name (letters, digits, '-' and '_')", name));
  // The name now holds no slash or dot, so the path cannot leave the folder; "../x" was refused
  // above.
  const auto file = Redirar::DefaultTracksFolder() / (scene + ".json");
  std::shared_ptr<const Redirar::Track> track;
  try {
    track = Redirar::LoadTrack(file);
  } catch (const std::exception& e) {
    throw tools::CommandError(e.what());
  }
  const auto lap = Redirar::DriveLap(track, {.skill = skill});
  std::cout << fmt::format("{} at skill {:.2f}: {}", track->SceneName(), skill, LapText(lap));
  for (std::size_t i = 0; i < lap.splits.size(); ++i) std::cout << fmt::format(", split {} {:.3f} s", i + 1, lap.splits[i]);
  // Metres per second become km/h by 3.6, so 50 prints as 180. Contact is counted in steps of 0.02
  // s: 150 steps are about 3 s.
  std::cout << fmt::format(", top speed {:.0f} km/h, {} s touching barriers, {} penalty zone entries\n",
                           lap.topSpeed * 3.6f, lap.costlyContactSteps * 0.02f, lap.penaltyZoneEntries);
  if (!lap.finished) throw tools::CommandError(fmt::format("{}: the autopilot did not finish", track->SceneName()));
}

// Registration happens while this static is initialised; the flag itself is never read.
[[maybe_unused]] const bool registered = tools::RegisterCommand([](CLI::App& app) {
  CLI::App* track = app.add_subcommand("track", "Validate track files and drive tracks headless");
  track->require_subcommand(1);
  // Filled during parsing, after this lambda has ended, so the callback shares ownership instead
  // of referring to a local.
  auto files = std::make_shared<std::vector<std::string>>();
  CLI::App* check = track->add_subcommand("check", "Validate track files; print length, checkpoints and a lap at skill 0.5");
  check->add_option("FILE", *files, "track files")->required();
  check->callback([files] { Check(*files); });

  struct DriveOptions {
    std::string name;
    float skill = 0.5f;
  };
  auto options = std::make_shared<DriveOptions>();
  CLI::App* drive = track->add_subcommand("drive", "Drive a shipped track with the autopilot and print the time");
  drive->add_option("--track", options->name, "track name, e.g. 01 or track-01")->required();
  // Values outside 0 to 1 are rejected while parsing, before the drive starts.
  drive->add_option("--skill", options->skill, "0 (careful) to 1 (on the limit)")->check(CLI::Range(0.0f, 1.0f));
  drive->callback([options] { Drive(options->name, options->skill); });
});

}  // namespace
