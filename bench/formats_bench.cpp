// Speed of the ghost formats on one lap, beside bare LZ4 on the same bytes, in MB/s of
// sample bytes (32 per sample, the plain encoding). The file's bytes per sample are
// reported as a counter.
//
// The file's floor is what its format cannot do without: LZ4 and MD5 over the same bytes
// (BM_FloorWrite: compress the delta block, hash the result; BM_FloorRead: hash the file,
// decompress its block). BM_GhostFileWrite and BM_GhostFileRead are held to 1.5 times those.
//
// The lap is a real autopilot recording: the gold trophy ghost shipped for track-03
// (a medium track), one sample per 0.02 s physics step.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <openssl/evp.h>

#include "saves/ghost_file.h"
#include "saves/ghost_serializers.h"
#include "progress/trophy_ghosts.h"

namespace {

using namespace Kestrix::Saves;

const CarDataCollection& Lap() {
  static const CarDataCollection lap = [] {
    auto ghost = LoadShippedTrophyGhost("track-03", ShadowType::Gold);
    if (!ghost || ghost->list.empty()) throw std::runtime_error("the shipped ghost track-03-gold is missing");
    return *ghost;
  }();
  return lap;
}

std::int64_t SampleBytes() { return static_cast<std::int64_t>(Lap().list.size() * kCarDataSize); }

const Bytes& DeltaBlock() {
  static const Bytes block = [] {
    CarDataCollection lap = Lap();
    return GhostDeltaSerializer().serialize(lap);
  }();
  return block;
}

const Bytes& LapFile() {
  static const Bytes file = [] {
    GhostFile ghost(Lap(), GhostFileCompression::LZ4);
    return GhostFileSerializer::Default().serialize(ghost);
  }();
  return file;
}

void BM_DeltaEncode(benchmark::State& state) {
  CarDataCollection lap = Lap();
  for (auto _ : state) benchmark::DoNotOptimize(GhostDeltaSerializer().serialize(lap));
  state.SetBytesProcessed(state.iterations() * SampleBytes());
}

void BM_DeltaDecode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GhostDeltaSerializer().deserialize(DeltaBlock(), 0));
  state.SetBytesProcessed(state.iterations() * SampleBytes());
}

void BM_GhostFileWrite(benchmark::State& state) {
  const GhostFileSerializer serializer = GhostFileSerializer::Default();
  GhostFile file(Lap(), GhostFileCompression::LZ4);
  for (auto _ : state) benchmark::DoNotOptimize(serializer.serialize(file));
  state.SetBytesProcessed(state.iterations() * SampleBytes());
  state.counters["file_bytes_per_sample"] = static_cast<double>(LapFile().size()) / static_cast<double>(Lap().list.size());
  state.counters["plain_bytes_per_sample"] = 32;
}

void BM_GhostFileRead(benchmark::State& state) {
  const GhostFileSerializer serializer = GhostFileSerializer::Default();
  for (auto _ : state) benchmark::DoNotOptimize(serializer.deserialize(LapFile()));
  state.SetBytesProcessed(state.iterations() * SampleBytes());
}

// Bare LZ4 over the same delta block the file compresses.
void BM_Lz4Compress(benchmark::State& state) {
  const Bytes& block = DeltaBlock();
  Bytes out(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(block.size()))));
  int size = 0;
  for (auto _ : state) {
    size = LZ4_compress_default(reinterpret_cast<const char*>(block.data()), reinterpret_cast<char*>(out.data()),
                                static_cast<int>(block.size()), static_cast<int>(out.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * SampleBytes());
  state.counters["lz4_bytes_per_sample"] = static_cast<double>(size) / static_cast<double>(Lap().list.size());
}

void BM_Lz4Decompress(benchmark::State& state) {
  const Bytes& block = DeltaBlock();
  Bytes compressed(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(block.size()))));
  const int size = LZ4_compress_default(reinterpret_cast<const char*>(block.data()),
                                        reinterpret_cast<char*>(compressed.data()), static_cast<int>(block.size()),
                                        static_cast<int>(compressed.size()));
  Bytes out(block.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(LZ4_decompress_safe(reinterpret_cast<const char*>(compressed.data()),
                                                 reinterpret_cast<char*>(out.data()), size,
                                                 static_cast<int>(out.size())));
  }
  state.SetBytesProcessed(state.iterations() * SampleBytes());
}

void Md5(const std::uint8_t* data, std::size_t size, std::uint8_t* digest) {
  unsigned int length = 0;
  EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr);
}

void BM_FloorWrite(benchmark::State& state) {
  const Bytes& block = DeltaBlock();
  Bytes out(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(block.size()))));
  std::uint8_t digest[16];
  for (auto _ : state) {
    const int size = LZ4_compress_default(reinterpret_cast<const char*>(block.data()),
                                          reinterpret_cast<char*>(out.data()), static_cast<int>(block.size()),
                                          static_cast<int>(out.size()));
    Md5(out.data(), static_cast<std::size_t>(size), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * SampleBytes());
}

void BM_FloorRead(benchmark::State& state) {
  const Bytes& file = LapFile();
  const Bytes& block = DeltaBlock();
  // The file's own LZ4 block: after the header and the wrapper's two sizes, before the MD5.
  const std::size_t stored = file.size() - kGhostFileHeaderSize - 8 - 16;
  Bytes out(block.size());
  std::uint8_t digest[16];
  for (auto _ : state) {
    Md5(file.data(), file.size() - 16, digest);
    benchmark::DoNotOptimize(digest);
    benchmark::DoNotOptimize(LZ4_decompress_safe(reinterpret_cast<const char*>(file.data() + kGhostFileHeaderSize + 8),
                                                 reinterpret_cast<char*>(out.data()), static_cast<int>(stored),
                                                 static_cast<int>(out.size())));
  }
  state.SetBytesProcessed(state.iterations() * SampleBytes());
}

// LZ4 over the plain encoding, to show what the delta planes buy.
void BM_Lz4PlainSize(benchmark::State& state) {
  CarDataCollection lap = Lap();
  const Bytes plain = CarDataCollectionSerializer().serialize(lap);
  Bytes out(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(plain.size()))));
  int size = 0;
  for (auto _ : state) {
    size = LZ4_compress_default(reinterpret_cast<const char*>(plain.data()), reinterpret_cast<char*>(out.data()),
                                static_cast<int>(plain.size()), static_cast<int>(out.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * SampleBytes());
  state.counters["lz4_plain_bytes_per_sample"] = static_cast<double>(size) / static_cast<double>(Lap().list.size());
}

BENCHMARK(BM_DeltaEncode);
BENCHMARK(BM_DeltaDecode);
BENCHMARK(BM_GhostFileWrite);
BENCHMARK(BM_FloorWrite);
BENCHMARK(BM_GhostFileRead);
BENCHMARK(BM_FloorRead);
BENCHMARK(BM_Lz4Compress);
BENCHMARK(BM_Lz4Decompress);
BENCHMARK(BM_Lz4PlainSize);

}  // namespace

BENCHMARK_MAIN();
