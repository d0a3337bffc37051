// What a public leaderboard page costs the server when its copy has run out: the
// track's map is drawn once per process, the record lap once per new record (its
// ghost decoded, placed on the road and coloured), and the page's HTML on every
// uncached request. Measured on track-03 with its shipped gold lap (~4 000 samples).
//
// Two picked laps (gold against silver) cost their ghosts decoded, the comparison
// along the track, both lines on the map and the charts (BM_CompareTwoLaps, in
// process); and over TLS on loopback the whole page from a real server whose copies
// last no time at all (BM_ComparisonPage/0: every request computes it, as the first
// one does) or a minute (BM_ComparisonPage/1: served from the copy).
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <tuple>

#include "progress/trophy_ghosts.h"
#include "model/track_time.h"
#include "saves/base64.h"
#include "saves/ghost_file.h"
#include "track/track.h"
#include "scenes/track_scene.h"
#include "store/store.h"
#include "store/test_database.h"
#include "testing/server_process.h"
#include "web/lap_compare_view.h"
#include "web/page_views.h"
#include "web/track_map.h"

namespace {

using Redirar::Server::Web::TrackMap;

struct Shipped {
  std::shared_ptr<const Redirar::Track> track = Redirar::LoadTrack(Redirar::DefaultTracksFolder() / "track-03.json");
  CarDataCollection gold = Load(ShadowType::Gold);
  CarDataCollection silver = Load(ShadowType::Silver);
  std::string ghostText = Encode(gold);
  std::string silverText = Encode(silver);

  static CarDataCollection Load(ShadowType type) {
    auto ghost = LoadShippedTrophyGhost("track-03", type);
    if (!ghost || ghost->list.empty()) throw std::runtime_error("a shipped trophy ghost of track-03 is missing");
    return *ghost;
  }
  static std::string Encode(const CarDataCollection& lap) {
    Kestrix::Saves::GhostFile file(lap, Kestrix::Saves::GhostFileCompression::LZ4);
    return Kestrix::Saves::EncodeBase64(Kestrix::Saves::GhostFileSerializer::Default().serialize(file));
  }
};

const Shipped& Data() {
  // Built on the first call. Each benchmark calls Data() before its timed loop, so loading is
  // never measured.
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
  // Built outside the loop because a process draws the map once; each iteration then pays for
  // decoding, deserialising and Svg() only.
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
  // Ranks run from 1 to 25 and times rise by 137 a row, from 76959 to 80247. The angle brackets in
  // the names are characters that HTML text has to escape.
  for (int i = 0; i < 25; ++i)
    board.rows.push_back({i + 1, "Driver <" + std::to_string(i) + ">", {5, "CA", "Canada"}, 76959 + 137 * i});
  // Needs the filled rows: front() on an empty vector is undefined.
  board.leader = board.rows.front();
  // Rendered before timing starts, so the loop measures page building around a finished SVG.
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

CarDataCollection Decode(const std::string& text) {
  return Kestrix::Saves::GhostFileSerializer::Default().deserialize(Kestrix::Saves::DecodeBase64(text)).ghost;
}

void BM_CompareTwoLaps(benchmark::State& state) {
  const Shipped& d = Data();
  const TrackMap map(*d.track);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const CarDataCollection lap = Decode(d.silverText), reference = Decode(d.ghostText);
    std::string html = map.PairSvg(lap, reference, "Map");
    html += Redirar::Server::Web::ComparisonPanel(Redirar::CompareLaps(lap, reference, *d.track), {"Silver", "Gold"});
    bytes = html.size();
    benchmark::DoNotOptimize(html);
  }
  state.counters["html_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CompareTwoLaps)->Unit(benchmark::kMillisecond);

// A server on a store holding the two laps at ranks 1 and 2 of track 3.
struct ComparingServer {
  std::unique_ptr<Redirar::Server::Store::TestDatabase> db =
      Redirar::Server::Store::TestDatabase::Create(Redirar::Server::Store::TestDatabase::Kind::SQLite);
  std::unique_ptr<Redirar::Server::Testing::ServerProcess> server;

  explicit ComparingServer(bool cached) {
    namespace Store = Redirar::Server::Store;
    auto store = Store::Store::Open(db->url(), 1);
    store->Migrate();
    const Shipped& d = Data();
    store->Write([&](Store::StoreTx& tx) {
      for (const auto& [name, lap, text] : {std::tuple{"Gold", &d.gold, &d.ghostText}, {"Silver", &d.silver, &d.silverText}}) {
        const std::int64_t user = tx.InsertUser({"", std::string("bench-device-") + name, name, 5, "", 0, 0, 0});
        tx.ReplaceBest({0, user, 3, 5, TrackTime(lap->list.back().raceTime).ToMilliseconds(), "[]", *text, 0});
      }
    });
    server = std::make_unique<Redirar::Server::Testing::ServerProcess>(
        REDIRAR_SERVER_BINARY, db->url(), REDIRAR_CONTENT_DIR,
        std::vector<std::string>{"--rate-limit", "0", "--web-cache-seconds", cached ? "60" : "0"});
  }
};

void BM_ComparisonPage(benchmark::State& state) {
  ComparingServer s(state.range(0) != 0);
  httplib::SSLClient c("127.0.0.1", s.server->port());
  c.set_ca_cert_path(Redirar::Server::Testing::Secrets().cert.c_str());
  c.enable_server_certificate_verification(true);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto r = c.Get("/boards/3?lap=1&lap=2");
    if (!r || r->status != 200 || r->body.find(R"(id="compare")") == std::string::npos) {
      state.SkipWithError("the comparison page did not come");
      break;
    }
    bytes = r->body.size();
  }
  state.counters["html_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ComparisonPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
