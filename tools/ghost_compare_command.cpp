// redirar-tool ghost compare A B [-o FILE.png] [--csv FILE] [--track NAME]: where lap A
// lost its time against lap B, as the game's lap analysis page shows it.
//
// A and B are ghost files, their Base64 text or stored ghost records. The track comes
// from --track, else from a record's object id (track-03-gold), else from the shipped
// track whose centre line the laps follow.
#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "commands.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "ghosts/lap_analysis_page.h"
#include "ghosts/lap_comparison.h"
#include "model/track_time.h"
#include "saves/byte_files.h"
#include "track/track.h"
#include "scenes/track_scene.h"
#include "tools/ghost_input.h"
#include "tools/page_picture.h"

namespace {

using Redirar::Track;

// Loads each shipped track in full; the order of TrackFiles also settles ties in FindTrack.
std::vector<std::shared_ptr<const Track>> ShippedTracks() {
  std::vector<std::shared_ptr<const Track>> tracks;
  for (const auto& file : Redirar::TrackFiles(Redirar::DefaultTracksFolder())) tracks.push_back(Redirar::LoadTrack(file));
  return tracks;
}

// Wider than any road with its run-off: a lap this far from the line is not on the track.
constexpr float kOffTrack = 25;

// How far, on average, a lap runs from a track's centre line; a lap of another track
// runs hundreds of metres off it, or off its end.
float MeanOffset(const CarDataCollection& lap, const Track& track) {
  // Looks at about sixty samples spread over the lap: 600 samples give a step of 10. Below 60 the
  // division gives 0, and the lower bound of 1 keeps the loop advancing.
  const std::size_t every = std::max<std::size_t>(1, lap.list.size() / 60);
  float sum = 0;
  int n = 0;
  for (std::size_t i = 0; i < lap.list.size(); i += every, ++n) {
    const engine::Vector3 p = lap.list[i].GetPostion();
    const auto projected = track.line.Project(p);
    const engine::Vector3 on = track.line.At(projected.distance).position;
    // Only x and z count, so a difference in height does not add to the offset.
    sum += std::hypot(p.x - on.x, p.z - on.z);
  }
  // A lap without samples gets a huge offset, so it fails the distance limits instead of matching
  // a track perfectly with 0.
  return n == 0 ? 1e9f : sum / static_cast<float>(n);
}

// Tries the given name first, then the object id of A, then that of B, and only then measures
// which track the laps follow. A name that matches no shipped track is an error and does not fall
// back to measuring.
std::shared_ptr<const Track> FindTrack(const std::string& name, const tools::GhostInput& a, const tools::GhostInput& b) {
  const auto tracks = ShippedTracks();
  std::string wanted = name;
  for (const tools::GhostInput* input : {&a, &b}) {
    if (!wanted.empty()) break;
    // Tests whether the id starts with the scene name and a dash: track-03-gold matches track-03.
    // The dash keeps a scene name from matching a longer one that begins the same way, and an
    // empty id matches nothing.
    for (const auto& t : tracks)
      if (input->ghost.objectId.rfind(t->SceneName() + "-", 0) == 0) wanted = t->SceneName();
  }
  if (!wanted.empty()) {
    for (const auto& t : tracks)
      if (t->Name() == wanted || t->SceneName() == wanted) return t;
    throw tools::CommandError("Unknown track " + wanted);
  }
  std::shared_ptr<const Track> best;
  float bestOffset = 0;
  for (const auto& t : tracks) {
    const float offset = MeanOffset(a.ghost, *t) + MeanOffset(b.ghost, *t);
    // Both laps are added up so that they choose one track together. The first track is taken as
    // it comes, and a later one has to be strictly closer to replace it.
    if (!best || offset < bestOffset) best = t, bestOffset = offset;
  }
  // The limit is doubled because bestOffset is the sum of two means. Offsets of 20 and 28 make 48
  // and pass here, but Compare then refuses the lap at 28. With no tracks at all, best stays null
  // and ends here too.
  if (!best || bestOffset > 2 * kOffTrack) throw tools::CommandError("The laps follow no shipped track; name it with --track");
  return best;
}

// A record is labelled by what follows the last dash of its id, so track-03-gold gives gold. Other
// inputs, and records without a dash, use the file name without its extension: bronze.kxt gives
// bronze.
std::string Label(const std::string& path, const tools::GhostInput& input) {
  const std::string& id = input.ghost.objectId;
  if (const auto dash = id.rfind('-'); input.kind == tools::GhostKind::Record && dash != std::string::npos) return id.substr(dash + 1);
  return std::filesystem::path(path).stem().string();
}

// Writes one row per entry of distance and indexes the other series with the same position, so
// they must be at least as long. The braking columns hold 1 inside a zone, both ends included, and
// 0 elsewhere.
void WriteCsv(const Redirar::LapComparison& c, const std::string& path) {
  auto braking = [](const std::vector<Redirar::BrakingZone>& zones, float d) {
    for (const auto& z : zones)
      if (d >= z.from && d <= z.to) return 1;
    return 0;
  };
  std::string text = "distance_m,difference_s,lap_time_s,reference_time_s,lap_speed_kmh,reference_speed_kmh,lap_braking,reference_braking\n";
  for (std::size_t i = 0; i < c.distance.size(); ++i)
    text += fmt::format("{:.1f},{:.4f},{:.4f},{:.4f},{:.1f},{:.1f},{},{}\n", c.distance[i], c.difference[i], c.lap.time[i],
                        c.reference.time[i], c.lap.speed[i], c.reference.speed[i], braking(c.lap.braking, c.distance[i]),
                        braking(c.reference.braking, c.distance[i]));
  Kestrix::Saves::WriteBytesFileAtomically(path, Kestrix::Saves::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

struct Options {
  std::string a, b, picture, csv, track;
};

void Compare(const Options& o) {
  const tools::GhostInput a = tools::ReadGhostInput(o.a), b = tools::ReadGhostInput(o.b);
  const auto track = FindTrack(o.track, a, b);
  for (const auto& [path, input] : {std::pair{o.a, &a}, std::pair{o.b, &b}})
    if (const float offset = MeanOffset(input->ghost, *track); offset > kOffTrack)
      throw tools::CommandError(fmt::format("{} is not a lap of {}: it runs {:.0f} m from the centre line on average",
                                            path, track->SceneName(), offset));
  Redirar::LapComparison c;
  try {
    c = Redirar::CompareLaps(a.ghost, b.ghost, *track);
  } catch (const std::invalid_argument& e) {
    throw tools::CommandError(fmt::format("Cannot compare the laps on {}: {}", track->SceneName(), e.what()));
  }
  const Redirar::LapAnalysisLabels labels{Label(o.a, a), Label(o.b, b)};
  std::cout << fmt::format("{}: {} {} against {} {}: {:+.3f} s\n", track->SceneName(), labels.lap,
                           TrackTime(c.lap.raceTime).ToString(), labels.reference, TrackTime(c.reference.raceTime).ToString(),
                           c.finalDifference);
  for (const auto& split : c.splits)
    std::cout << fmt::format("Split {} at {:.0f} m: {:+.3f} s\n", split.position, split.distance, split.difference);
  if (c.costliest.empty()) std::cout << "No corner cost time\n";
  else std::cout << "The corners that cost the most:\n";
  for (std::size_t k = 0; k < c.costliest.size(); ++k)
    std::cout << fmt::format("{}. Corner at {:.0f} m ({:.0f} to {:.0f} m): {:+.3f} s\n", k + 1, c.costliest[k].apex,
                             c.costliest[k].from, c.costliest[k].to, c.costliest[k].timeLost);
  if (!o.csv.empty()) WriteCsv(c, o.csv);
  if (!o.picture.empty()) {
    engine::Engine engine;
    Redirar::LapAnalysisPage& page = Redirar::BuildLapAnalysisPage(engine.ActiveScene(), c, *track, labels);
    // A picture has nothing to press: the game's own way on from the page stays out of it.
    if (page.continueButton) page.continueButton->gameObject().SetActive(false);
    tools::WritePagePicture(page.gameObject(), 1600, 900, o.picture);
  }
}

}  // namespace

namespace tools {

void AddGhostCompare(CLI::App& ghost) {
  // The callback outlives this function, so it shares ownership of the options CLI11 writes into.
  auto options = std::make_shared<Options>();
  CLI::App* compare = ghost.add_subcommand("compare", "Where lap A lost its time against lap B, and a picture of it");
  compare->add_option("A", options->a, "the lap to analyse: ghost file, its Base64 text or a stored ghost record")->required();
  compare->add_option("B", options->b, "the lap to measure it against")->required();
  compare->add_option("-o,--output", options->picture, "write the analysis page as a PNG");
  compare->add_option("--csv", options->csv, "write the comparison point by point");
  compare->add_option("--track", options->track, "the track, e.g. 03 (default: from the laps)");
  compare->callback([options] { Compare(*options); });
}

}  // namespace tools
