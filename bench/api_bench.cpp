// Cost of the server client on the game's main thread.
//
// Records: reading the two largest replies the game gets (the intro of a player with
// 40 tracks, a leaderboard page of 100 rows) and writing the largest body it sends (a
// finished race with a 150 kB Base64 ghost).
// Transport: requests answered per second by a local HTTPS server over loopback with N
// requests in flight, pumped as a frame loop would (curl_multi_poll between pumps), and
// the time one Pump() takes on the main thread while 32 requests are in flight.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <string>

#include "api/api.h"
#include "api/https_test_server.h"

namespace {

using namespace Redirar;

std::string IntroText() {
  UserIntroResponseData intro;
  intro.game_version = "0.1.0";
  intro.coins = 12345;
  for (std::uint32_t id = 1; id <= 40; ++id) {
    UserIntroTracksResponseData track;
    track.id = id;
    track.world_record = 58000 + id;
    track.national_record = 59000 + id;
    track.player = {id * 10, id, 61000 + id, {20000, 40000, 50000}};
    track.unlocked = id % 2 == 0;
    intro.tracks.push_back(track);
  }
  intro.customizations.decals = {1, 2, 3, 4, 5};
  return Json::ToText(intro);
}

void BM_ReadIntro(benchmark::State& state) {
  const std::string text = IntroText();
  for (auto _ : state) benchmark::DoNotOptimize(Json::Read<UserIntroResponseData>(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadIntro);

void BM_ReadLeaderboardPage(benchmark::State& state) {
  std::string text = "[";
  for (int rank = 1; rank <= 100; ++rank) {
    if (rank > 1) text += ",";
    text += Json::ToText(LeaderboardsRowResponseData{"Player" + std::to_string(rank), 44,
                                                     static_cast<std::uint32_t>(rank), 58000 + rank, 5});
  }
  text += "]";
  for (auto _ : state) benchmark::DoNotOptimize(Json::ReadWrapped<LeaderboardsResponseData>("items", text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLeaderboardPage);

void BM_WriteFinishedRace(benchmark::State& state) {
  FinishedRaceRequestData race;
  race.user = 12;
  race.track = 5;
  race.time = 61234;
  race.split_times = {20100, 40200, 50300};
  race.trophies = {"Bronze", "Silver"};
  race.coins = {CoinsData::ForTrophy("Bronze", 100), CoinsData::ForTrophy("Silver", 200)};
  race.ghost = std::string(150'000, 'Q');
  for (auto _ : state) benchmark::DoNotOptimize(Json::ToText(race));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * race.ghost.size()));
}
BENCHMARK(BM_WriteFinishedRace);

struct Loopback {
  Testing::HttpsTestServer server;
  Loopback() {
    server.On("GET", "/rooms/.*", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"id":8,"max_players":4,"length":300,"users":[],"track":5})", "application/json");
    });
    server.Start();
  }
  ApiSettings Settings() const {
    ApiSettings s;
    s.server = {"https://127.0.0.1", static_cast<std::uint32_t>(server.port()), "Bench"};
    s.User = "bench";
    s.Password = "bench-password";
    s.CaFile = server.caFile();
    return s;
  }
};

Loopback& Server() {
  static Loopback loopback;
  return loopback;
}

void BM_RequestsInFlight(benchmark::State& state) {
  const int inFlight = static_cast<int>(state.range(0));
  Api api(Server().Settings());
  std::int64_t answered = 0;
  for (auto _ : state) {
    for (int i = 0; i < inFlight; ++i) api.RoomTick(8, [&](const Response& r) { answered += r.ok(); });
    while (api.InFlight() > 0) {
      api.Wait(std::chrono::milliseconds(5));
      api.Pump();
    }
  }
  if (answered != state.iterations() * inFlight) state.SkipWithError("a request failed");
  state.SetItemsProcessed(answered);
}
BENCHMARK(BM_RequestsInFlight)->Arg(1)->Arg(8)->Arg(32)->UseRealTime()->Unit(benchmark::kMillisecond);

// What a frame pays for the client while the replies are still on their way.
void BM_PumpWithRequestsInFlight(benchmark::State& state) {
  Api api(Server().Settings());
  std::int64_t pumps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 32; ++i) api.RoomTick(8, [](const Response&) {});
    state.ResumeTiming();
    while (api.InFlight() > 0) {
      api.Pump();
      ++pumps;
    }
  }
  state.counters["pumps"] = benchmark::Counter(static_cast<double>(pumps));
  state.counters["per_pump"] = benchmark::Counter(static_cast<double>(pumps), benchmark::Counter::kIsRate |
                                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_PumpWithRequestsInFlight)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  spdlog::set_level(spdlog::level::warn);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
