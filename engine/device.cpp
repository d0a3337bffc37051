#include "engine/device.h"

#include <spdlog/spdlog.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <cerrno>
#include <stdexcept>

#include "engine/atomic_file.h"
#include "engine/engine.h"

namespace engine {

namespace {

std::filesystem::path dataDirectoryOverride;
bool accelerometer = false;
std::string cachedDeviceId;
std::filesystem::path cachedDeviceIdDirectory;

std::filesystem::path EnvironmentDataDirectory() {
  if (const char* dir = std::getenv("REDIRAR_DATA_DIR"); dir && *dir) return dir;
  // The XDG rules ignore a relative XDG_DATA_HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "redirar";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "redirar";
  throw std::runtime_error("No data directory: neither REDIRAR_DATA_DIR, XDG_DATA_HOME nor HOME is set");
}

bool IsDeviceId(const std::string& text) {
  return text.size() == 32 &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(static_cast<unsigned char>(c)); });
}

std::string NewDeviceId() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("No random bytes for a device id");
    }
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return id;
}

// An exclusive lock on a directory for as long as it lives; without one (a file system
// that has no locks) it goes on unlocked, the exclusive create still deciding.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::filesystem::path& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~DirectoryLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int fd_;
};

}  // namespace

std::filesystem::path DataDirectory() {
  std::filesystem::path dir = dataDirectoryOverride.empty() ? EnvironmentDataDirectory() : dataDirectoryOverride;
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error)) {
    std::filesystem::create_directories(dir, error);
    if (error) throw std::runtime_error("Cannot create the data directory \"" + dir.string() + "\": " + error.message());
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, error);
  }
  return dir;
}

void SetDataDirectory(const std::filesystem::path& directory) { dataDirectoryOverride = directory; }

std::string DeviceId() {
  const std::filesystem::path dir = DataDirectory();
  if (!cachedDeviceId.empty() && cachedDeviceIdDirectory == dir) return cachedDeviceId;
  const std::filesystem::path file = dir / "device-id";
  // Several games starting at once on a fresh directory must settle on one id, or their
  // records split across profiles: the first to create the file wins and the others read
  // its id. The directory lock also keeps two of them from both setting a damaged file
  // aside, the second taking the first one's fresh id with it.
  DirectoryLock lock(dir);
  std::string id;
  for (int attempt = 0; id.empty() && attempt < 3; ++attempt) {
    if (std::ifstream in(file); in) {
      std::getline(in, id);
      if (!IsDeviceId(id)) {
        // Keep what was there: support may still be able to match it to an account.
        spdlog::warn("Device id file \"{}\" is damaged; kept as device-id.corrupt, making a new id", file.string());
        std::error_code ignored;
        std::filesystem::rename(file, dir / "device-id.corrupt", ignored);
        id.clear();
      }
    }
    if (id.empty()) {
      const std::string fresh = NewDeviceId();
      if (CreateFileExclusively(file, fresh + "\n")) id = fresh;
    }
  }
  if (id.empty()) throw std::runtime_error("Cannot settle on a device id in \"" + dir.string() + "\"");
  cachedDeviceId = id;
  cachedDeviceIdDirectory = dir;
  return id;
}

std::string ApplicationVersion() { return REDIRAR_VERSION_TEXT; }

bool OpenUrl(const std::string& url) {
  const auto scheme = url.find("://");
  std::string lowered = url.substr(0, scheme == std::string::npos ? 0 : scheme);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  const bool controlFree = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
  if ((lowered != "http" && lowered != "https") || url.size() <= scheme + 3 || !controlFree) {
    spdlog::warn("Not opening \"{}\": only http and https pages can be opened", url);
    return false;
  }
  // Everything the child needs is made before the fork.
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  const pid_t child = ::fork();
  if (child < 0) {
    spdlog::error("Cannot open \"{}\": fork failed", url);
    return false;
  }
  if (child == 0) {
    // A grandchild runs the browser, so the game never has to reap it.
    if (::fork() == 0) {
      ::execvp(argv[0], argv);
      ::_exit(127);
    }
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

void Quit() {
  if (Engine* engine = Engine::Current()) engine->Quit();
}

namespace {
bool screenKeptOn = false;
}
void KeepScreenOn(bool on) { screenKeptOn = on; }

Event<bool>& ApplicationPause() {
  static Event<bool> pause;
  return pause;
}
bool ScreenKeptOn() { return screenKeptOn; }

bool HasAccelerometer() { return accelerometer; }
void SetHasAccelerometer(bool has) { accelerometer = has; }

}  // namespace engine
