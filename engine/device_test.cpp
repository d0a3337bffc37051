/*
 * Exercises the device functions against real temporary directories, environment variables and
 * child processes. The directory override and the cached device id are globals of the process, so
 * a test that sets the override in the parent clears it again at its end. The last test forks, and
 * its children set their own copies.
 */
#include "engine/device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/test_support.h"

namespace engine {
namespace {

using test_support::ReadFile;
using test_support::ScopedEnv;
using test_support::TempDir;
using test_support::WriteFile;

TEST(Device, DataDirectoryComesFromTheFlagThenTheEnvironmentThenXdg) {
  TempDir dir;
  ScopedEnv home("HOME", dir.path().string());
  // A relative XDG_DATA_HOME is skipped and REDIRAR_DATA_DIR is unset, which leaves HOME to
  // decide.
  ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
  ScopedEnv data("REDIRAR_DATA_DIR", std::nullopt);
  EXPECT_EQ(DataDirectory(), dir.path() / ".local" / "share" / "redirar");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / ".local" / "share" / "redirar"));
  {
    ScopedEnv absolute("XDG_DATA_HOME", (dir / "xdg").string());
    EXPECT_EQ(DataDirectory(), dir / "xdg" / "redirar");
    // Each source is added while the weaker ones stay set, so every check also proves which one
    // outranks the others.
    ScopedEnv env("REDIRAR_DATA_DIR", (dir / "env").string());
    EXPECT_EQ(DataDirectory(), dir / "env");
    SetDataDirectory(dir / "flag");
    EXPECT_EQ(DataDirectory(), dir / "flag");
    struct stat info {};
    ASSERT_EQ(::stat((dir / "flag").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);  // the player's own files
    SetDataDirectory({});
    EXPECT_EQ(DataDirectory(), dir / "env");
  }
}

TEST(Device, DeviceIdIsMadeOnceAndStableAfterwards) {
  TempDir dir;
  SetDataDirectory(dir.path());
  const std::string id = DeviceId();
  EXPECT_THAT(id, ::testing::MatchesRegex("[0-9a-f]{32}"));
  EXPECT_EQ(DeviceId(), id);
  EXPECT_EQ(ReadFile(dir / "device-id"), id + "\n");

  // Another launch on another data directory reads what is stored there.
  TempDir other;
  WriteFile(other / "device-id", "0123456789abcdef0123456789abcdef\n");
  SetDataDirectory(other.path());
  EXPECT_EQ(DeviceId(), "0123456789abcdef0123456789abcdef");
  // The cache holds the id of one directory only, so coming back here reads the file again.
  SetDataDirectory(dir.path());
  EXPECT_EQ(DeviceId(), id);

  TempDir damaged;
  // Seven characters fail the 32-digit check, so the file is renamed and a new id made.
  WriteFile(damaged / "device-id", "garbage");
  SetDataDirectory(damaged.path());
  const std::string fresh = DeviceId();
  EXPECT_THAT(fresh, ::testing::MatchesRegex("[0-9a-f]{32}"));
  EXPECT_NE(fresh, id);
  EXPECT_EQ(ReadFile(damaged / "device-id.corrupt"), "garbage");
  SetDataDirectory({});
}

TEST(Device, VersionTextAndQuit) {
  EXPECT_EQ(ApplicationVersion(), REDIRAR_VERSION_TEXT);
  EXPECT_FALSE(ApplicationVersion().empty());
  Engine engine;
  Quit();
  EXPECT_TRUE(engine.QuitRequested());
}

TEST(Device, OpenUrlRefusesAnythingButWebPages) {
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com", "http://", "",
                          "https://example.com/\nrm -rf", "-https://example.com", "example.com"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(OpenUrl(url));
  }
}

TEST(Device, OpenUrlHandsTheAddressOverAsOneArgumentWithoutAShell) {
  TempDir dir;
  const auto out = dir / "opened";
  // The stub records its argument count and first argument, then renames the result into place, so
  // the wait below cannot see a half-written file.
  WriteFile(dir / "bin" / "xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + out.string() + ".part\" && mv \"" +
                                          out.string() + ".part\" \"" + out.string() + "\"\n");
  std::filesystem::permissions(dir / "bin" / "xdg-open", std::filesystem::perms::owner_all);
  // The stub's directory comes first so that it is found before a real xdg-open; the others supply
  // mv.
  ScopedEnv path("PATH", (dir / "bin").string() + ":/usr/bin:/bin");
  const std::string url = "HTTPS://example.com/a b?x=$(touch " + (dir / "pwned").string() + ");y='1'&z=`id`";
  ASSERT_TRUE(OpenUrl(url));
  // OpenUrl waits only for the intermediate child, not for the program itself, so poll for up to
  // 500 x 10 ms, or 5 seconds.
  for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadFile(out), "1|" + url);
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

// Four games started together on a fresh data directory: each asks for the device id
// at the same moment, and all must get the same one, or the records split into several
// profile directories.
TEST(Device, FirstStartsAtOnceAgreeOnOneId) {
  TempDir dir;
  int go[2], ids[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(ids), 0);
  constexpr int kGames = 4;
  std::vector<pid_t> games;
  for (int i = 0; i < kGames; ++i) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      char c;
      ::close(go[1]);
      // The read returns 0 only once all copies of the write end are closed, which is why each
      // child closes its own. None proceeds before the parent has forked all four.
      if (::read(go[0], &c, 1) != 0) ::_exit(3);  // the start signal: the parent closes its end
      SetDataDirectory(dir.path());
      // Sent in a single small write, which a pipe keeps whole, so lines from different children
      // cannot mix.
      const std::string line = DeviceId() + "\n";
      ::_exit(::write(ids[1], line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 4);
    }
    games.push_back(child);
  }
  ::close(go[0]);
  ::close(go[1]);
  ::close(ids[1]);
  for (pid_t game : games) {
    int status = 0;
    ASSERT_EQ(::waitpid(game, &status, 0), game);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Four lines of 32 digits and a line break make 132 bytes; the one spare byte would reveal extra
  // output.
  std::string all(kGames * 33 + 1, '\0');
  const ssize_t got = ::read(ids[0], all.data(), all.size());
  ::close(ids[0]);
  ASSERT_EQ(got, kGames * 33);
  const std::string first = all.substr(0, 33);
  for (int i = 1; i < kGames; ++i) EXPECT_EQ(all.substr(i * 33, 33), first);
  EXPECT_EQ(ReadFile(dir / "device-id"), first);
  // Only device-id may remain: no temporary file, and no device-id.corrupt from a child that
  // misjudged another's file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace engine
