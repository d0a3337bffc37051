#include "engine/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

AtomicWriteHook writeHook = nullptr;

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw std::runtime_error("Cannot " + what + " \"" + path.string() + "\": " + std::strerror(error));
}

// Closes the descriptor and removes the temporary unless the write got through.
struct Temporary {
  std::string path;
  int fd = -1;
  bool renamed = false;
  ~Temporary() {
    if (fd >= 0) ::close(fd);
    if (!renamed && !path.empty()) ::unlink(path.c_str());
  }
};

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

}  // namespace

void SetAtomicWriteHookForTests(AtomicWriteHook hook) { writeHook = hook; }

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
  Temporary temp;
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + string at -O3.
  std::string name = ".";
  name.append(path.filename().string()).append(".tmp.XXXXXX");
  temp.path = (directory / name).string();
  temp.fd = ::mkostemp(temp.path.data(), O_CLOEXEC);
  if (temp.fd < 0) {
    const int error = errno;
    temp.path.clear();
    Fail("create a temporary file for", path, error);
  }
  WriteAll(temp.fd, bytes, path);
  if (::fsync(temp.fd) != 0) Fail("flush", path, errno);
  if (::close(temp.fd) != 0) {
    temp.fd = -1;
    Fail("close", path, errno);
  }
  temp.fd = -1;

  if (writeHook) writeHook(temp.path);

  if (::rename(temp.path.c_str(), path.c_str()) != 0) Fail("replace", path, errno);
  temp.renamed = true;

  const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) Fail("open the directory of", path, errno);
  const int synced = ::fsync(dirFd);
  const int error = errno;
  ::close(dirFd);
  if (synced != 0) Fail("flush the directory of", path, error);
}

}  // namespace engine
