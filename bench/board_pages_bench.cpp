// What a public leaderboard page costs the server when its copy has run out: the
// track's map is drawn once per process, the record lap once per new record (its
// ghost decoded, placed on the road and coloured), and the page's HTML on every
// uncached request. Measured on track-03 with its shipped gold lap (~4 000 samples).
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "progress/trophy_ghosts.h"
#include "model/track_time.h"
#include "saves/base64.h"
#include "saves/ghost_file.h"
#include "track/track.h"
#include "scenes/track_scene.h"
#include "web/page_views.h"
#include "web/track_map.h"

namespace {

using Redirar::Server::Web::TrackMap;

struct Shipped {
  std::shared_ptr<const Redirar::Track> track = Redirar::LoadTrack(Redirar::DefaultTracksFolder() / "track-03.json");
  CarDataCollection gold = Load();
  std::string ghostText = Encode(gold);

  static CarDataCollection Load() {
    auto ghost = LoadShippedTrophyGhost("track-03", ShadowType::Gold);
    if (!ghost || ghost->list.empty()) throw std::runtime_error("the shipped gold ghost of track-03 is missing");
    return *ghost;
  }
  static std::string Encode(const CarDataCollection& lap) {
    Kestrix::Saves::GhostFile file(lap, Kestrix::Saves::GhostFileCompression::LZ4);
    return Kestrix::Saves::EncodeBase64(Kestrix::Saves::GhostFileSerializer::Default().serialize(file));
  }
};

const Shipped& Data() {
  static const Shipped data;
  return data;
}

void BM_DrawTrackMap(benchmark::State& state) {
  const Shipped& d = Data();
  for (auto _ : state) benchmark::DoNotOptimize(TrackMap(*d.track));
}
BENCHMARK(BM_DrawTrackMap)->Unit(benchmark::kMillisecond);

void BM_DrawRecordLap(benchmark::State& state) {
  const Shipped& d = Data();
  const TrackMap map(*d.track);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto ghost = Kestrix::Saves::GhostFileSerializer::Default().deserialize(Kestrix::Saves::DecodeBase64(d.ghostText));
    std::string svg = map.Svg(&ghost.ghost, "Map of Lakeside Sweep with the record lap");
    bytes = svg.size();
    benchmark::DoNotOptimize(svg);
  }
  state.counters["svg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DrawRecordLap)->Unit(benchmark::kMillisecond);

void BM_BoardPageHtml(benchmark::State& state) {
  const Shipped& d = Data();
  Redirar::Server::Web::TrackBoard board;
  board.id = 3;
  board.name = "Lakeside Sweep";
  board.difficulty = "Rookie";
  board.trophies = {88.197f, 81.298f, 76.959f, 73.26f};
  board.has_next = true;
  for (int i = 0; i < 25; ++i)
    board.rows.push_back({i + 1, "Driver <" + std::to_string(i) + ">", {5, "CA", "Canada"}, 76959 + 137 * i});
  board.leader = board.rows.front();
  board.map = TrackMap(*d.track).Svg(&d.gold, "Map");
  for (int c = 1; c <= 24; ++c) board.countries.push_back({c, "C" + std::to_string(c), "Country " + std::to_string(c)});
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string html = Redirar::Server::Web::TrackBoardPage(board, 10);
    bytes = html.size();
    benchmark::DoNotOptimize(html);
  }
  state.counters["html_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BoardPageHtml)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
