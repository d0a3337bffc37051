// What each check of an uploaded lap costs, one upload at a time, through the functions
// the upload route runs before it takes the store's writer: reading the ghost file, the
// track check with the split crossings, the car check, the fingerprint, and the look-up
// of copies among the laps already on the board, with 1,000 and 100,000 of them stored
// on the track (the look-up must cost the same at both sizes).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "domain/car_check.h"
#include "domain/catalogue.h"
#include "domain/copy_index.h"
#include "domain/lap_check.h"
#include "domain/lap_fingerprint.h"
#include "domain/upload_checks.h"
#include "saves/base64.h"
#include "saves/ghost_file.h"
#include "store/store.h"
#include "store/test_database.h"
#include "testing/lap_ghost.h"
#include "testing/shipped_catalogue.h"

namespace {

using namespace Redirar::Server;

const Domain::Catalogue& Shipped() { return Testing::ShippedCatalogue(); }

// A minute on track 1, as a player's lap arrives.
const Testing::Lap& Upload() {
  static const Testing::Lap lap = Testing::MakeLap(1, 60000);
  return lap;
}

const CarDataCollection& Decoded() {
  static const CarDataCollection lap =
      Kestrix::Saves::GhostFileSerializer::Default().deserialize(Kestrix::Saves::DecodeBase64(Upload().ghost)).ghost;
  return lap;
}

void BM_ReadGhostFile(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        Kestrix::Saves::GhostFileSerializer::Default().deserialize(Kestrix::Saves::DecodeBase64(Upload().ghost)));
}
BENCHMARK(BM_ReadGhostFile)->Unit(benchmark::kMicrosecond);

void BM_TrackCheckWithCrossings(benchmark::State& state) {
  const auto& layout = *Shipped().FindTrack(1)->layout;
  std::vector<float> crossings;
  for (auto _ : state) benchmark::DoNotOptimize(Domain::CheckLap(layout, Decoded(), 60000, &crossings));
}
BENCHMARK(BM_TrackCheckWithCrossings)->Unit(benchmark::kMicrosecond);

void BM_CarCheck(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Domain::CheckAgainstCar(*Shipped().carLimits(), Decoded()));
}
BENCHMARK(BM_CarCheck)->Unit(benchmark::kMicrosecond);

// All of the above and the splits, as the upload runs them.
void BM_WholeGhostCheck(benchmark::State& state) {
  const Domain::UploadChecks checks(Shipped());
  const auto& layout = *Shipped().FindTrack(1)->layout;
  for (auto _ : state) benchmark::DoNotOptimize(checks.CheckGhost(Upload().ghost, 60000, layout, Upload().splits));
}
BENCHMARK(BM_WholeGhostCheck)->Unit(benchmark::kMicrosecond);

void BM_Fingerprint(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Domain::FingerprintOf(Decoded()));
}
BENCHMARK(BM_Fingerprint)->Unit(benchmark::kMicrosecond);

// The copy look-up against the shipped trophy laps and `range(0)` stored laps of other
// players on the same track, on SQLite.
void BM_CopyLookup(benchmark::State& state) {
  auto db = Store::TestDatabase::Create(Store::TestDatabase::Kind::SQLite);
  auto store = Store::Store::Open(db->url(), 1);
  store->Migrate();
  Domain::CopyIndex index;
  index.LoadShipped(Shipped(), Shipped().shadowsDirectory());
  std::int64_t owner = 0;
  store->Write([&](Store::StoreTx& tx) {
    Store::NewUser u;
    u.nickname = "Owner";
    u.registered = 1;
    owner = tx.InsertUser(u);
    // Other players' laps: at the same share of their laps they are up to 100 m from this
    // one, ahead or behind as their pace differs by a few per cent, and across the road.
    Domain::LapFingerprint print = Domain::FingerprintOf(Decoded());
    std::mt19937 random(7);
    std::uniform_real_distribution<float> offset(-100.0f, 100.0f);
    for (std::int64_t i = 0; i < state.range(0); ++i) {
      Domain::LapFingerprint other = print;
      for (float& c : other.line) c += offset(random);
      index.Remember(tx, 1, owner, other);
    }
  });
  const Domain::LapFingerprint print = Domain::FingerprintOf(Decoded());
  for (auto _ : state)
    store->Read([&](Store::StoreTx& tx) { benchmark::DoNotOptimize(index.IsCopy(tx, 1, owner + 1, print)); });
}
BENCHMARK(BM_CopyLookup)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
