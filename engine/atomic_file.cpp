#include "engine/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

namespace {

AtomicWriteHook writeHook = nullptr;
constexpr std::string_view kTemporaryMark = ".tmp.";
constexpr std::size_t kRandomPart = 6;  // mkostemp's XXXXXX

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw std::runtime_error("Cannot " + what + " \"" + path.string() + "\": " + std::strerror(error));
}

// Closes the descriptor and removes the temporary unless the write got through.
struct Temporary {
  std::string path;
  int fd = -1;
  bool published = false;
  ~Temporary() {
    if (!published && !path.empty()) ::unlink(path.c_str());
    if (fd >= 0) ::close(fd);
  }
};

// ".<target>.tmp.XXXXXX" for a target the game writes (object records, preferences,
// the device id): a data directory pointed at a shared folder loses nothing else.
bool IsTemporaryName(const std::string& name) {
  const std::string_view n(name);
  if (n.size() < 1 + 1 + kTemporaryMark.size() + kRandomPart || n.front() != '.') return false;
  if (n.substr(n.size() - kRandomPart - kTemporaryMark.size(), kTemporaryMark.size()) != kTemporaryMark) return false;
  const std::string_view target = n.substr(1, n.size() - 1 - kTemporaryMark.size() - kRandomPart);
  return target.ends_with(".dat") || target.ends_with(".json") || target == "device-id";
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("write", path, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::filesystem::path DirectoryOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : ".";
}

// A locked temporary beside `path` holding `bytes`, flushed to disk; the lock stays
// until the Temporary is destroyed.
void WriteTemporary(Temporary& temp, const std::filesystem::path& path, std::string_view bytes,
                    Flush flush = Flush::ToDisk) {
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + string at -O3.
  std::string name = ".";
  name.append(path.filename().string()).append(kTemporaryMark).append(kRandomPart, 'X');
  temp.path = (DirectoryOf(path) / name).string();
  temp.fd = ::mkostemp(temp.path.data(), O_CLOEXEC);
  if (temp.fd < 0) {
    const int error = errno;
    temp.path.clear();
    Fail("create a temporary file for", path, error);
  }
  while (::flock(temp.fd, LOCK_EX) != 0)
    if (errno != EINTR) Fail("lock a temporary file for", path, errno);
  WriteAll(temp.fd, bytes, path);
  if (flush == Flush::ToDisk && ::fsync(temp.fd) != 0) Fail("flush", path, errno);
}

void SyncDirectory(const std::filesystem::path& path) {
  const std::filesystem::path directory = DirectoryOf(path);
  const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) Fail("open the directory of", path, errno);
  const int synced = ::fsync(dirFd);
  const int error = errno;
  ::close(dirFd);
  if (synced != 0) Fail("flush the directory of", path, error);
}

// The open batches of this thread and the directories they owe a flush.
thread_local int batches = 0;
thread_local std::set<std::filesystem::path> unsynced;

void SyncDirectoryNowOrLater(const std::filesystem::path& path) {
  if (batches > 0)
    unsynced.insert(DirectoryOf(path));
  else
    SyncDirectory(path);
}

}  // namespace

DirectorySyncBatch::DirectorySyncBatch() { ++batches; }

DirectorySyncBatch::~DirectorySyncBatch() {
  if (--batches > 0) return;
  for (const std::filesystem::path& directory : std::exchange(unsynced, {})) {
    try {
      SyncDirectory(directory / ".");
    } catch (const std::exception& e) {
      spdlog::error("{}", e.what());
    }
  }
}

std::size_t DirectorySyncBatch::Pending() { return unsynced.size(); }

void SetAtomicWriteHookForTests(AtomicWriteHook hook) { writeHook = hook; }

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, Flush flush) {
  // A start-up clean-up may take a temporary in the instant between its creation and its
  // lock; the rename then finds it gone and the write starts over.
  for (int attempt = 0;; ++attempt) {
    Temporary temp;
    WriteTemporary(temp, path, bytes, flush);
    if (writeHook) writeHook(temp.path);
    if (::rename(temp.path.c_str(), path.c_str()) != 0) {
      if (errno == ENOENT && attempt < 3 && std::filesystem::exists(DirectoryOf(path))) continue;
      Fail("replace", path, errno);
    }
    temp.published = true;
    break;
  }
  if (flush == Flush::ToDisk) SyncDirectoryNowOrLater(path);
}

bool CreateFileExclusively(const std::filesystem::path& path, std::string_view bytes) {
  for (int attempt = 0;; ++attempt) {
    Temporary temp;
    WriteTemporary(temp, path, bytes);
    if (writeHook) writeHook(temp.path);
    // A hard link, unlike a rename, refuses to replace what is there.
    if (::link(temp.path.c_str(), path.c_str()) != 0) {
      if (errno == EEXIST) return false;
      if (errno == ENOENT && attempt < 3 && std::filesystem::exists(DirectoryOf(path))) continue;
      Fail("create", path, errno);
    }
    break;  // the temporary's own name goes with it
  }
  SyncDirectoryNowOrLater(path);
  return true;
}

int RemoveAbandonedTemporaries(const std::filesystem::path& directory) {
  int removed = 0;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    // The data directory and the profile directories in it; nothing deeper is ours.
    if (it.depth() >= 1) it.disable_recursion_pending();
    if (!it->is_regular_file(error) || !IsTemporaryName(it->path().filename().string())) continue;
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // Held: a writer is still at work on it.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(it->path().c_str()) == 0) ++removed;
    ::close(fd);
  }
  return removed;
}

}  // namespace engine
