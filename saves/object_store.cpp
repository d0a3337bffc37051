/*
 * Maps ids to files and moves whole files in and out for the ObjectStore templates. A path is
 * built from the data directory, a checked profile id and a checked object id, and building it
 * creates the profile directory, even for a load or a delete. The state is just the two members,
 * where empty means a default looked up at use. Failed creates and deletes become
 * std::runtime_error, except in Discard, which only logs them.
 */
#include "saves/object_store.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "engine/atomic_file.h"
#include "engine/device.h"

namespace Kestrix::Saves {

namespace {

void RequirePlainName(const std::string& name, const char* what) {
  // The explicit length 3 keeps the NUL in the set of refused characters; without it the view
  // would end before it. Dots are refused only as the whole name, so "a..b" passes.
  const bool plain = !name.empty() && name != "." && name != ".." &&
                     name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
  if (!plain) throw std::invalid_argument(std::string("Invalid ") + what + " \"" + name + "\"");
}

std::filesystem::path MakeDirectory(const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) throw std::runtime_error("Cannot create \"" + directory.string() + "\": " + error.message());
  return directory;
}

}  // namespace

void ObjectStore::SetProfileId(std::string profileId) {
  // Empty stands for the device account and skips the check. A refused id throws before the
  // assignment, so the former one stays in force.
  if (!profileId.empty()) RequirePlainName(profileId, "profile id");
  profileId_ = std::move(profileId);
}

std::string ObjectStore::ProfileId() const { return profileId_.empty() ? engine::DeviceId() : profileId_; }

std::filesystem::path ObjectStore::DataDirectory() const {
  return dataDirectory_.empty() ? engine::DataDirectory() : dataDirectory_;
}

std::filesystem::path ObjectStore::getProfileDirectoryPath(const std::string& profileId) const {
  // Must come before the join: operator/ drops the left side when the right one is an absolute
  // path.
  RequirePlainName(profileId, "profile id");
  return MakeDirectory(DataDirectory() / profileId);
}

std::filesystem::path ObjectStore::getDeviceAccountProfilePath() const {
  return getProfileDirectoryPath(engine::DeviceId());
}

std::filesystem::path ObjectStore::getFilePath(const std::string& objectId) const {
  RequirePlainName(objectId, "object id");
  std::filesystem::path file = getProfilePath() / objectId;
  // Replaces whatever follows the last dot, so "benchmarks" and "benchmarks.json" name the same
  // file.
  file.replace_extension("dat");
  return file;
}

void ObjectStore::DeleteDeviceAccountProfile() const {
  // Asking for the path creates the directory, so a profile that never existed is made empty and
  // then removed.
  const std::filesystem::path directory = getDeviceAccountProfilePath();
  std::error_code error;
  std::filesystem::remove_all(directory, error);
  if (error) throw std::runtime_error("Cannot delete \"" + directory.string() + "\": " + error.message());
}

void ObjectStore::Delete(const std::string& objectId) const {
  const std::filesystem::path path = getFilePath(objectId);
  std::error_code error;
  std::filesystem::remove(path, error);
  if (error) throw std::runtime_error("Cannot delete \"" + path.string() + "\": " + error.message());
}

void ObjectStore::WriteRecord(const std::filesystem::path& path, const Bytes& bytes) {
  engine::WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<Bytes> ObjectStore::ReadRecord(const std::filesystem::path& path) {
  std::error_code error;
  // A missing file and a directory in its place both count as no record. A regular file that will
  // not open throws instead, so load does not take it for damaged and delete it.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read \"" + path.string() + "\"");
  // The extra parentheses make this a variable; without them the line would declare a function.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("Cannot read \"" + path.string() + "\"");
  return bytes;
}

// Throws no file-system error, so load can still return nothing when the deletion fails; the file
// then stays and is judged again on the next load.
void ObjectStore::Discard(const std::filesystem::path& path, const std::string& reason) {
  spdlog::warn("Deleting damaged object file \"{}\": {}", path.string(), reason);
  std::error_code error;
  std::filesystem::remove(path, error);
  if (error) spdlog::warn("Could not delete \"{}\": {}", path.string(), error.message());
}

void ObjectStore::WriteText(const std::filesystem::path& path, const std::string& text) {
  engine::WriteFileAtomically(path, text);
}

std::optional<std::string> ObjectStore::ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}

}  // namespace Kestrix::Saves
