// `redirar race` as a player or a script runs it: a whole process from exec to exit,
// loading the content, racing one track with the autopilot and storing the result in a
// fresh data directory. The counter realtime_multiple is race seconds (the printed race
// time, lights out to the finish) per wall-clock second of the process; cpu_multiple is
// race seconds per second of the process's CPU time (user and system), which a busy
// machine disturbs less.
//
// Beside each track's process runs the same track's lap inside this process, as
// physics_bench drives it (the scene built, the car driven to the finish, nothing
// loaded or stored), and its sim_per_wall. The process's of_in_process is its
// realtime_multiple over that figure, both measured in this one run: what starting a
// process, loading and storing cost, whatever the machine's load. The process keeps
// the data directory's collision trees from an earlier race (as a player's second
// race does); the "cold" runs start from an empty directory every time.
//
// Every stored file is flushed to disk (fsync) before it replaces the old one, a few
// milliseconds each on a busy disk: REDIRAR_BENCH_DATA_DIR puts the data directories
// elsewhere (a tmpfs, say) to leave the disk out. REDIRAR_BENCH_GAME names another
// binary to measure (an older build, to compare).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "scenes/track_drive.h"
#include "scenes/track_scene.h"

extern char** environ;

namespace {

// Each track's in-process race seconds per wall second, from this run.
std::map<std::string, double> inProcess;

void BM_InProcessLap(benchmark::State& state, const char* track) {
  const auto built = Redirar::LoadTrack(Redirar::DefaultTracksFolder() / ("track-" + std::string(track) + ".json"));
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const Redirar::LapResult lap = Redirar::DriveLap(built, {.skill = 0.5f});
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    simulated += static_cast<double>(lap.physicsSteps) * 0.02;
    benchmark::DoNotOptimize(lap.time);
  }
  inProcess[track] = wall > 0 ? simulated / wall : 0;
  state.counters["lap_s"] = simulated / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["sim_per_wall"] = inProcess[track];
}

std::string GameBinary() {
  if (const char* game = std::getenv("REDIRAR_BENCH_GAME"); game && *game) return game;
  return REDIRAR_GAME_BINARY;
}

// Runs the game to its exit and returns what it printed; adds its CPU seconds to `cpu`.
std::string Run(const std::vector<std::string>& args, double& cpu) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    throw std::runtime_error("cannot run " + args[0]);
  }
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  cpu += seconds(usage.ru_utime) + seconds(usage.ru_stime);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed:\n" + text);
  return text;
}

double RaceSeconds(const std::string& output) {
  std::smatch m;
  if (!std::regex_search(output, m, std::regex("Race time: ([0-9]+):([0-9]+\\.[0-9]+)")))
    throw std::runtime_error("no race time in:\n" + output);
  return std::stod(m[1]) * 60 + std::stod(m[2]);
}

// Empties the data directory but for what `keep` names.
void Clear(const std::filesystem::path& data, const char* keep) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(data, error))
    if (!keep || entry.path().filename() != keep) std::filesystem::remove_all(entry.path());
}

void BM_RaceProcess(benchmark::State& state, const char* track, bool cold) {
  const char* base = std::getenv("REDIRAR_BENCH_DATA_DIR");
  const std::filesystem::path data = (base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
                                     ("redirar-race-bench-" + std::to_string(::getpid()));
  // Options in the places (and the flag) that older builds accept too, to compare.
  const std::vector<std::string> race{GameBinary(), "--log-level", "warning", "--data-dir", data.string(), "race",
                                      "--autopilot", "--track", track, "--seed", "1"};
  const char* keep = cold ? nullptr : "collision-trees";
  double raced = 0, wall = 0, cpu = 0, unused = 0;
  std::filesystem::remove_all(data);
  try {
    if (!cold) Run(race, unused);  // the first race on the track, which writes its trees
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  for (auto _ : state) {
    state.PauseTiming();
    Clear(data, keep);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    std::string output;
    try {
      output = Run(race, cpu);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    raced += RaceSeconds(output);
  }
  std::filesystem::remove_all(data);
  state.counters["race_s"] = raced / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["realtime_multiple"] = wall > 0 ? raced / wall : 0;
  state.counters["cpu_multiple"] = cpu > 0 ? raced / cpu : 0;
  if (const double lap = inProcess[track]; lap > 0 && wall > 0) state.counters["of_in_process"] = raced / wall / lap;
}

// The median of several short runs: on a shared machine one slow run says little.
void Runs(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(7)->ReportAggregatesOnly(true);
}
// Each track's lap in this process first: its process's ratio is taken against it.
#define REDIRAR_TRACK(name)                                                                            \
  BENCHMARK_CAPTURE(BM_InProcessLap, track_##name, #name)->Unit(benchmark::kMillisecond)->MinTime(1.0); \
  BENCHMARK_CAPTURE(BM_RaceProcess, track_##name, #name, false)->Apply(Runs);                           \
  BENCHMARK_CAPTURE(BM_RaceProcess, track_##name##_cold, #name, true)->Apply(Runs)
REDIRAR_TRACK(01);
REDIRAR_TRACK(05);
REDIRAR_TRACK(09);

}  // namespace

BENCHMARK_MAIN();
