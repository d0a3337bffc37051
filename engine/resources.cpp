/*
 * Turns a relative resource name into a file under the content directory, and reads or lists what
 * is there. Every public lookup passes through SafeFullPath, which checks the name before joining
 * it, so a new entry point must use it too. Loading resolves the name first and then reads the
 * whole file; a refused, missing or unreadable one gives an empty optional and a logged line.
 */
#include "engine/resources.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

// A relative path of plain names: no root, no "..", no empty or NUL-bearing parts.
bool IsSafeResourcePath(const std::string& path) {
  // Where a backslash is not a separator, "a\..\b" is one single part and would slip past the ".."
  // comparison below.
  if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) return false;
  const std::filesystem::path p(path);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  // Whole parts are compared: "a..b" passes, while "Shadows/../Hints/a.txt" is refused although it
  // would end inside.
  return std::none_of(p.begin(), p.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

std::optional<std::filesystem::path> SafeFullPath(const std::string& path) {
  if (!IsSafeResourcePath(path)) {
    spdlog::error("Refused resource path \"{}\": it must stay inside the content directory", path);
    return std::nullopt;
  }
  // Joining an absolute path would drop the content directory altogether, so the check has to come
  // first.
  return ContentDirectory() / path;
}

template <class Bytes>
std::optional<Bytes> ReadWhole(const std::string& path) {
  auto file = ResolveResource(path);
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) {
    spdlog::error("Cannot read resource \"{}\"", path);
    return std::nullopt;
  }
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::filesystem::path ContentDirectory() {
  // Read on every call; a variable that is set but empty falls through to the built-in directory.
  if (const char* dir = std::getenv("REDIRAR_CONTENT_DIR"); dir && *dir) return dir;
  return REDIRAR_DEFAULT_CONTENT_DIR;
}

std::optional<std::filesystem::path> ResolveResource(const std::string& path) {
  auto full = SafeFullPath(path);
  if (!full) return std::nullopt;
  std::error_code error;
  if (std::filesystem::is_regular_file(*full, error)) return full;
  // Without an extension: the first file of that stem in the folder.
  std::vector<std::filesystem::path> matches;
  for (std::filesystem::directory_iterator it(full->parent_path(), error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file(error) && it->path().stem() == full->filename()) matches.push_back(it->path());
  if (matches.empty()) {
    spdlog::warn("No resource \"{}\"", path);
    return std::nullopt;
  }
  // Directory order is unspecified, so the smallest path is taken: of "x.png" and "x.jpg", "x"
  // always gives "x.jpg".
  return *std::min_element(matches.begin(), matches.end());
}

std::optional<std::string> LoadResourceText(const std::string& path) { return ReadWhole<std::string>(path); }

std::optional<std::vector<std::uint8_t>> LoadResourceBytes(const std::string& path) {
  return ReadWhole<std::vector<std::uint8_t>>(path);
}

std::vector<std::string> ListResources(const std::string& folder) {
  std::vector<std::string> out;
  auto full = SafeFullPath(folder);
  if (!full) return out;
  std::error_code error;
  const std::filesystem::path prefix(folder);
  for (std::filesystem::directory_iterator it(*full, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file(error)) out.push_back((prefix / it->path().filename()).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace engine
