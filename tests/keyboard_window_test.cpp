// A lap of track 01 in the game's window with real key presses: the game runs as a
// player starts it (`redirar --track 01`), and the keyboard test driver watches the
// car through the race's telemetry file and presses the arrow keys through the X server
// (xdotool), as a person at the keyboard would. Runs under a virtual X server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "keyboard_driver.h"
#include "model/track_time.h"
#include "track/track.h"
#include "scenes/track_scene.h"

// The game inherits this environment, so it opens its window on the same DISPLAY that xdotool,
// started through the shell, sends its keys to.
extern char** environ;

namespace Redirar::Testing {
namespace {

using Clock = std::chrono::steady_clock;

// The game, started in the background with its output in `log`.
class Game {
 public:
  // The argv pointers borrow the characters of args, which must outlive the spawn call. args[0] is
  // both the program's path and its first argument; posix_spawn does not search PATH for it.
  Game(const std::vector<std::string>& args, const std::filesystem::path& log) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open: the actions run in the order added, so stderr becomes a copy of the
    // already redirected stdout and both write through one file offset.
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    // A failed spawn leaves the pid unspecified, so it is set back to -1, which the other methods
    // read as no process.
    if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  ~Game() { Stop(); }
  bool Started() const { return pid_ > 0; }
  // Also reaps the game once it has ended and forgets its pid, so that Stop never signals a number
  // the system may have given to another process. That is why it is not const.
  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    return true;
  }
  // Asks it to quit (SDL turns the signal into a quit), and makes sure after 15 s.
  void Stop() {
    if (!Running()) return;
    kill(pid_, SIGTERM);
    // 150 rounds of 100 ms make the 15 s; the loop ends early as soon as Running has reaped the
    // game.
    for (int i = 0; i < 150 && Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (Running()) {
      kill(pid_, SIGKILL);
      // SIGKILL cannot be caught, so a blocking wait is enough here and leaves no zombie.
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
};

// Follows a file another process appends lines to.
class LineFollower {
 public:
  explicit LineFollower(std::filesystem::path file) : file_(std::move(file)) {}
  // Returns finished lines only, without their newline. If "car 1.0 2" arrives first and ".5\n"
  // later, the first call returns nothing and the later one "car 1.0 2.5". While the file does not
  // exist the list is empty, and the next call tries to open it again.
  std::vector<std::string> NewLines() {
    std::vector<std::string> lines;
    if (!in_.is_open()) {
      in_.open(file_);
      if (!in_.is_open()) return lines;
    }
    // A stream that has met the end of the file refuses further reads until its flags are cleared;
    // its position stays, so reading goes on where it stopped.
    in_.clear();
    std::string chunk(4096, '\0');
    // The last, short read sets the fail flag although it delivered bytes; the gcount test keeps
    // them.
    while (in_.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in_.gcount() > 0) {
      partial_.append(chunk.data(), static_cast<std::size_t>(in_.gcount()));
      if (in_.eof()) break;
    }
    in_.clear();
    for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
      lines.push_back(partial_.substr(0, end));
      partial_.erase(0, end + 1);
    }
    return lines;
  }

 private:
  std::filesystem::path file_;
  std::ifstream in_;
  std::string partial_;
};

// Captures standard output only and drops the exit status, so callers judge by the text; it is
// empty when the command could not be started.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The X server's key presses for the keys that went down or up, in one call.
void SendKeys(const ArrowKeys& was, const ArrowKeys& now) {
  // Going from Up alone to Up and Left builds " keydown Left"; from Up to Down, " keyup Up keydown
  // Down". With no change it stays empty and no process is started.
  std::string command;
  auto key = [&](bool before, bool after, const char* name) {
    if (before != after) command += fmt::format(" {} {}", after ? "keydown" : "keyup", name);
  };
  key(was.up, now.up, "Up");
  key(was.down, now.down, "Down");
  key(was.left, now.left, "Left");
  key(was.right, now.right, "Right");
  if (!command.empty()) std::system(("xdotool" + command).c_str());
}

struct Finish {
  float raceTime = 0, penalties = 0;
  bool valid = false;
};

// Skips when the display, xdotool or the keyboard controller is absent; fails when no window
// appears, no finish line arrives or the lap is not valid.
TEST(KeyboardWindow, RealArrowKeysDriveAValidLapOfTrack01) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: this test runs under xvfb-run";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xdotool is missing: install it (scripts/bootstrap) to press real keys in the window";
  const std::filesystem::path dir = std::filesystem::path(REDIRAR_TEST_BINARY_DIR) / "keyboard_window";
  // Telemetry left by an earlier run could hold a finish line, which the follower would take for
  // this lap's, so the folder is emptied before the game starts.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path telemetry = dir / "telemetry.txt", log = dir / "game.log";
  const auto track = LoadTrack(DefaultTracksFolder() / "track-01.json");

  Game game({REDIRAR_GAME_BINARY, "--track", "01", "--driver", "player", "--seed", "3", "--data-dir",
             (dir / "data").string(), "--telemetry", telemetry.string(), "--frames", "40000", "--screenshot",
             (dir / "last-frame.png").string()},
            log);
  ASSERT_TRUE(game.Started());
  // Waits up to 120 s for the window and takes the first id found. The id keeps its trailing
  // newline, so it has to stay at the end of the command below.
  const std::string window = Output("timeout 120 xdotool search --sync --name Redirar | head -1");
  ASSERT_FALSE(window.empty()) << ReadAll(log);
  Output("xdotool windowfocus --sync " + window);

  KeyboardDriver driver(track->line);
  LineFollower follower(telemetry);
  ArrowKeys held;
  std::optional<Finish> finish;
  std::string mode;
  bool lightsOut = false;
  // Set a second back so that the first Return is not held up by the 300 ms spacing.
  auto lastReturn = Clock::now() - std::chrono::seconds(1);
  const auto giveUp = Clock::now() + std::chrono::seconds(400);
  while (!finish && game.Running() && Clock::now() < giveUp) {
    // Only the newest sighting of a batch reaches the driver; steering by older ones would answer
    // positions the car has already left.
    std::optional<CarSighting> latest;
    for (const std::string& line : follower.NewLines()) {
      std::istringstream in(line);
      std::string kind;
      in >> kind;
      if (kind == "finish") {
        Finish f;
        int valid = 0;
        in >> f.raceTime >> f.penalties >> valid;
        f.valid = valid == 1;
        finish = f;
      } else if (kind == "car") {
        CarSighting s;
        int out = 0;
        in >> s.time >> s.position.x >> s.position.y >> s.position.z >> s.forward.x >> s.forward.y >> s.forward.z >>
            s.speed >> out >> mode;
        s.lightsOut = out == 1;
        // Stays true once set, so no further Return is pressed during the race.
        lightsOut = lightsOut || s.lightsOut;
        latest = s;
      }
    }
    // The mode is the last field of a car line, so it is empty until the first one has been read.
    if (!mode.empty() && mode != "axis") {
      game.Stop();
      GTEST_SKIP() << "the game raced with its \"" << mode
                   << "\" controller, not the keyboard scheme's (\"axis\"): this build does not start the desktop "
                      "with the keyboard and gamepad controls";
    }
    // The first-lap tutorial's pages wait for Return, page by page, until the lights go out.
    if (!lightsOut && Clock::now() - lastReturn > std::chrono::milliseconds(300)) {
      std::system("xdotool key Return");
      lastReturn = Clock::now();
    }
    if (latest) {
      const ArrowKeys keys = driver.Drive(*latest);
      SendKeys(held, keys);
      held = keys;
    } else {
      // Pauses only when there was no new sighting, so the loop neither spins nor delays a
      // reaction.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // The X server would go on holding the keys down after the game has gone, so they are released
  // on every way out of the loop.
  SendKeys(held, {});
  game.Stop();
  ASSERT_TRUE(finish) << "no finish line crossed\n" << ReadAll(log);
  EXPECT_TRUE(finish->valid) << ReadAll(log);
  std::cout << fmt::format("| Track | Lap time | Penalty |\n|---|---|---|\n| 01, in the window | {} | {:.0f} s |\n",
                           TrackTime(finish->raceTime).ToString(), finish->penalties)
            << std::flush;
}

}  // namespace
}  // namespace Redirar::Testing
