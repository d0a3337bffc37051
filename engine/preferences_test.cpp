/*
 * Checks that saved preferences come back with their types, that damaged files are set aside, and
 * that file replacement holds up when a process is killed midway. Crashes are real: a forked child
 * installs a hook that runs when the temporary file is written but not yet renamed, and exits
 * there with a code the parent checks. Each test works in its own temporary directory, so counting
 * the files left in it shows whether a temporary remained.
 */
#include "engine/preferences.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/test_support.h"

namespace engine {
namespace {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

TEST(Preferences, TypedValuesSurviveASaveAndReload) {
  TempDir dir;
  const auto file = dir / "preferences.json";
  {
    // Lives in its own scope, so the values checked below can come only from the file.
    Preferences prefs(file);
    prefs.SetInt("coins", -7);
    prefs.SetFloat("volume", 1.0f);  // whole, and still a float after reloading
    prefs.SetString("nickname", "Zoë \"the\" driver");
    prefs.SetString("gone", "x");
    prefs.DeleteKey("gone");
    ASSERT_TRUE(prefs.Save());
  }
  Preferences prefs(file);
  EXPECT_EQ(prefs.GetInt("coins"), -7);
  // The default of 5 differs from the stored 1, so a lost value or a changed type would show.
  EXPECT_FLOAT_EQ(prefs.GetFloat("volume", 5), 1.0f);
  EXPECT_EQ(prefs.GetString("nickname"), "Zoë \"the\" driver");
  EXPECT_FALSE(prefs.HasKey("gone"));
  // A key read as another type gives the default, like a missing one.
  EXPECT_EQ(prefs.GetInt("volume", 3), 3);
  EXPECT_EQ(prefs.GetString("coins", "none"), "none");
  EXPECT_EQ(prefs.GetInt("missing", 42), 42);
}

TEST(Preferences, RefusesValuesItCouldNotStore) {
  TempDir dir;
  Preferences prefs(dir / "preferences.json");
  prefs.SetFloat("sensitivity", 0.5f);
  // Both refused calls follow a good one, so 0.5 must outlast them in memory and in the file.
  prefs.SetFloat("sensitivity", std::nanf(""));
  prefs.SetFloat("sensitivity", INFINITY);
  EXPECT_FLOAT_EQ(prefs.GetFloat("sensitivity"), 0.5f);
  // The byte 0xFF never occurs in valid UTF-8. The save must still succeed and the file must load
  // again; only the key's presence is checked, not its text.
  prefs.SetString("raw", std::string("bad \xff bytes"));
  ASSERT_TRUE(prefs.Save());
  Preferences reloaded(dir / "preferences.json");
  EXPECT_FLOAT_EQ(reloaded.GetFloat("sensitivity"), 0.5f);
  EXPECT_TRUE(reloaded.HasKey("raw"));
}

TEST(Preferences, SaveReportsAFailure) {
  TempDir dir;
  LogCapture capture;
  // The parent folder does not exist, so loading finds no file and saving has nowhere to write.
  Preferences nowhere(dir / "missing-folder" / "preferences.json");
  nowhere.SetInt("a", 1);
  EXPECT_FALSE(nowhere.Save());
  EXPECT_EQ(capture.Matching("Preferences not saved").size(), 1u);
}

TEST(Preferences, ADamagedFileLoadsEmptyAndIsKeptAside) {
  // Each entry breaks a different rule: complete JSON, a known version, a number where an int is
  // declared, a value within float range (1e300 is far above the limit of about 3.4e38), one type
  // per value, and a numeric version.
  const char* damaged[] = {
      "{\"version\": 1, \"values\": {\"coins\": {\"int\": 5}",  // cut short
      "not json at all",
      R"({"version": 2, "values": {}})",
      R"({"version": 1, "values": {"coins": {"int": "five"}}})",
      R"({"version": 1, "values": {"volume": {"float": 1e300}}})",
      R"({"version": 1, "values": {"coins": {"int": 1, "text": "x"}}})",
      R"({"version": "1", "values": {}})",
  };
  for (const char* bytes : damaged) {
    SCOPED_TRACE(bytes);
    TempDir dir;
    const auto file = dir / "preferences.json";
    WriteFile(file, bytes);
    LogCapture capture;
    Preferences prefs(file);
    // The first entry holds a readable coins value before the cut, so this also shows that nothing
    // is loaded from part of a file.
    EXPECT_FALSE(prefs.HasKey("coins"));
    EXPECT_EQ(capture.Matching("is damaged").size(), 1u);
    EXPECT_EQ(ReadFile(dir / "preferences.json.corrupt"), bytes);
    // The store must stay usable after a damaged load: a new value is saved under the original
    // name and read back by a fresh object.
    prefs.SetInt("coins", 1);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(ReadFile(dir / "preferences.json.corrupt"), bytes);  // saving does not touch it
    EXPECT_EQ(Preferences(file).GetInt("coins"), 1);
  }
}

TEST(Preferences, SurviveACrashBetweenWriteAndRename) {
  TempDir dir;
  const auto file = dir / "preferences.json";
  {
    Preferences prefs(file);
    prefs.SetInt("coins", 10);
    prefs.SetString("nickname", "old");
    ASSERT_TRUE(prefs.Save());
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, which skips destructors and exit handlers, so the directory
  // and the test run stay in the parent's hands.
  if (child == 0) {
    // The new values are on disk in the temporary file when the process dies.
    SetAtomicWriteHookForTests([](const std::filesystem::path&) { ::_exit(42); });
    Preferences prefs(file);
    prefs.SetInt("coins", 99);
    prefs.SetString("nickname", "new");
    prefs.Save();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // 42 comes only from the hook. A 0 would mean that Save finished without reaching it, and the
  // checks below would prove nothing.
  ASSERT_EQ(WEXITSTATUS(status), 42) << "the child did not die at the hook";

  Preferences after(file);
  EXPECT_EQ(after.GetInt("coins"), 10);
  EXPECT_EQ(after.GetString("nickname"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir / "preferences.json.corrupt"));
  // The half-done write sits beside it under another name.
  int temporaries = 0;
  // The temporary's name is the target's with a dot in front and .tmp. plus a suffix behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().starts_with(".preferences.json.tmp.")) ++temporaries;
  EXPECT_EQ(temporaries, 1);
}

TEST(AtomicFile, ReplacesContentAndLeavesNoTemporary) {
  TempDir dir;
  const auto file = dir / "object.dat";
  // The explicit length of 11 (5 + 1 + 5) keeps the zero byte and what follows it; a plain literal
  // would end at the zero.
  WriteFileAtomically(file, std::string("first\0bytes", 11));
  // Shorter than the first content, so leftover bytes from it would show up in the comparison.
  WriteFileAtomically(file, "second");
  EXPECT_EQ(ReadFile(file), "second");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
  try {
    WriteFileAtomically(dir / "no" / "such" / "dir.dat", "x");
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("dir.dat"));
  }
}

// Namespace scope lets the writer's hook, a lambda without captures, reach both pipes. readyPipe
// tells the parent that the writer is at the hook; holdPipe lets the writer go on. Index 0 is the
// reading end and 1 the writing end.
int holdPipe[2] = {-1, -1};
int readyPipe[2] = {-1, -1};

TEST(AtomicFile, CreatesExclusivelyOnce) {
  TempDir dir;
  EXPECT_TRUE(CreateFileExclusively(dir / "device-id", "first"));
  // Losing to an existing file is an ordinary false, not an error, and the first content stays.
  EXPECT_FALSE(CreateFileExclusively(dir / "device-id", "second"));
  EXPECT_EQ(ReadFile(dir / "device-id"), "first");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

// A killed write leaves its temporary; the next start removes it, but not the temporary
// of a write that another running game is in the middle of, nor a file that is not ours.
TEST(AtomicFile, NextStartRemovesWhatKilledWritesLeftOnly) {
  TempDir dir;
  const auto profile = dir / "profile";
  std::filesystem::create_directories(profile);
  // Looks like one of our temporaries, yet belongs to no file written here, so the cleanup must
  // leave it.
  WriteFile(dir / ".notes.txt.tmp.abcdef", "someone else's");
  // Forks a child that is killed at the hook, leaving its temporary behind. Returns the child's
  // exit code, or -1 if it ended in another way.
  auto die = [](const std::filesystem::path& file) {
    const pid_t child = ::fork();
    if (child == 0) {
      SetAtomicWriteHookForTests([](const std::filesystem::path&) { ::_exit(42); });
      WriteFileAtomically(file, "lost");
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(die(profile / "playerStats-track-01.dat"), 42);
  ASSERT_EQ(die(dir / "preferences.json"), 42);

  // A writer that stops just before its rename until told to go on.
  ASSERT_EQ(::pipe(holdPipe), 0);
  ASSERT_EQ(::pipe(readyPipe), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    // Reports that the temporary exists, then blocks until the parent sends a byte. Exit code 3
    // marks a broken pipe, so it cannot pass for a finished write.
    SetAtomicWriteHookForTests([](const std::filesystem::path&) {
      char c = 'r';
      if (::write(readyPipe[1], &c, 1) != 1 || ::read(holdPipe[0], &c, 1) != 1) ::_exit(3);
    });
    WriteFileAtomically(profile / "track-01-playerBest.dat", "kept");
    ::_exit(0);
  }
  char c = 0;
  // Waits for the writer to reach its hook; without this the cleanup could run before the third
  // temporary exists.
  ASSERT_EQ(::read(readyPipe[0], &c, 1), 1);

  // The two are the killed writes, one in the profile folder and one above it, so the search must
  // descend into folders. The waiting writer's temporary is not counted.
  EXPECT_EQ(RemoveAbandonedTemporaries(dir.path()), 2);
  c = 'g';
  ASSERT_EQ(::write(holdPipe[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  // Exit code 0 shows that the rename still found its temporary after the cleanup had run.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int* p : {holdPipe, readyPipe}) ::close(p[0]), ::close(p[1]);

  EXPECT_EQ(ReadFile(profile / "track-01-playerBest.dat"), "kept");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    if (entry.is_regular_file()) left.push_back(std::filesystem::relative(entry.path(), dir.path()).string());
  EXPECT_THAT(left, ::testing::UnorderedElementsAre(".notes.txt.tmp.abcdef", "profile/track-01-playerBest.dat"));
}

// A race's records in one batch: each file is in place at once, whole, and a process
// killed before the batch ends loses none of them; the directories wait for the
// outermost batch to flush them, each once.
TEST(AtomicFile, BatchedWritesAreInPlaceAtOnceAndSurviveAKillBeforeTheBatchEnds) {
  TempDir dir;
  const auto profile = dir / "profile";
  std::filesystem::create_directories(profile);
  WriteFile(profile / "playerStats-track-01.dat", "old stats");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // On the heap, so that no scope ends it; the child exits with its flushes still waiting.
    DirectorySyncBatch* batch = new DirectorySyncBatch;  // never ended: the process dies first
    WriteFileAtomically(profile / "playerStats-track-01.dat", "new stats");
    WriteFileAtomically(profile / "track-01-playerBest.dat", "new ghost");
    WriteFileAtomically(dir / "preferences.json", "{}");
    ::_exit(DirectorySyncBatch::Pending() == 2 && batch ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // Three files were written, but two of them share the profile folder, so only two directories
  // are pending.
  EXPECT_EQ(WEXITSTATUS(status), 0) << "two directories should wait for the batch";
  // Written data outlives the process that wrote it because the kernel holds it. Loss of power,
  // which the flushes are for, is not tested here.
  EXPECT_EQ(ReadFile(profile / "playerStats-track-01.dat"), "new stats");
  EXPECT_EQ(ReadFile(profile / "track-01-playerBest.dat"), "new ghost");
  EXPECT_EQ(ReadFile(dir / "preferences.json"), "{}");

  {
    DirectorySyncBatch outer;
    {
      DirectorySyncBatch inner;
      WriteFileAtomically(profile / "pendingUploads.dat", "pending");
      EXPECT_TRUE(CreateFileExclusively(dir / "device-id", "id"));
    }
    // The inner batch has ended, yet the profile folder and its parent are both still waiting, the
    // second through CreateFileExclusively.
    EXPECT_EQ(DirectorySyncBatch::Pending(), 2u) << "an inner batch leaves the flush to the outer";
    EXPECT_EQ(ReadFile(profile / "pendingUploads.dat"), "pending");
  }
  EXPECT_EQ(DirectorySyncBatch::Pending(), 0u);
  // With no batch open, a write leaves no directory waiting.
  WriteFileAtomically(profile / "pendingUploads.dat", "unbatched");
  EXPECT_EQ(DirectorySyncBatch::Pending(), 0u);
}

}  // namespace
}  // namespace engine
