#pragma once
// The local object store: one file per object under the signed-in player's directory,
// persistent data directory / profile id / object id with the extension ".dat".
//
// Binary records (object_record.h) are written atomically, so a crash mid-write leaves
// the old object. A record that cannot be parsed is deleted on the first read and then
// treated as missing; the caller falls back to its default. JSON text objects are softer
// still: any fault reads as missing, and a failed write is only logged.
//
// Profile and object ids end up in file paths and a profile id comes from outside (the
// games service or the server), so both must be one plain path component; anything else
// is refused before the file system sees it.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <spdlog/spdlog.h>
#include <string>

#include "saves/object_record.h"
#include "model/saveable.h"

namespace Kestrix::Saves {

class ObjectStore {
 public:
  // An empty data directory means the device's (engine::DataDirectory()), looked up at
  // each use so the command line can still set it; an empty profile id means the device
  // account (engine::DeviceId()).
  explicit ObjectStore(std::filesystem::path dataDirectory = {}, std::string profileId = {})
      : dataDirectory_(std::move(dataDirectory)), profileId_(std::move(profileId)) {}

  void SetDataDirectory(std::filesystem::path directory) { dataDirectory_ = std::move(directory); }
  // Throws std::invalid_argument for an id that is not one plain path component.
  void SetProfileId(std::string profileId);
  std::string ProfileId() const;
  std::filesystem::path DataDirectory() const;

  // Each creates the directory when missing.
  std::filesystem::path getProfileDirectoryPath(const std::string& profileId) const;
  std::filesystem::path getProfilePath() const { return getProfileDirectoryPath(ProfileId()); }
  std::filesystem::path getDeviceAccountProfilePath() const;
  // Throws std::invalid_argument for an id that is not one plain path component.
  std::filesystem::path getFilePath(const std::string& objectId) const;
  template <Saveable T>
  std::filesystem::path getFilePath(const T& object) const {
    return getFilePath(std::string(object.GetObjectId()));
  }
  // The device account's directory with everything in it; fine when it never existed.
  void DeleteDeviceAccountProfile() const;

  // Creates or replaces the object's file. Write errors reach the caller as
  // std::runtime_error; the old file is then untouched.
  template <Saveable T>
  void save(const T& object) const {
    WriteRecord(getFilePath(object), WriteObjectRecord(object));
  }

  // Nothing when no file is there, or when the file was damaged (it is then deleted).
  // A sound record of another class throws InvalidObjectType; read errors other than
  // damage propagate.
  template <class T>
  std::optional<T> load(const std::string& objectId) const {
    const std::filesystem::path path = getFilePath(objectId);
    std::optional<Bytes> bytes = ReadRecord(path);
    if (!bytes) return std::nullopt;
    try {
      return ReadObjectRecord<T>(*bytes);
    } catch (const DamagedObjectRecord& damaged) {
      Discard(path, damaged.what());
      return std::nullopt;
    }
  }
  template <Saveable T>
  std::optional<T> load(const T& object) const {
    return load<T>(std::string(object.GetObjectId()));
  }

  void Delete(const std::string& objectId) const;
  template <Saveable T>
  void Delete(const T& object) const {
    Delete(std::string(object.GetObjectId()));
  }

  // The object's fields as one UTF-8 JSON object (its to_json). Failures are logged only.
  template <Saveable T>
  void saveAsJson(const T& object) const {
    try {
      const nlohmann::json json = object;
      WriteText(getFilePath(object), json.dump());
    } catch (const std::exception& e) {
      spdlog::warn("Could not write {}: {}", object.GetObjectId(), e.what());
    }
  }
  // Nothing on any fault, a missing file included; the file is kept either way.
  template <class T>
  std::optional<T> loadFromJson(const std::string& objectId) const {
    try {
      std::optional<std::string> text = ReadText(getFilePath(objectId));
      if (!text) return std::nullopt;
      return nlohmann::json::parse(*text).get<T>();
    } catch (const std::exception& e) {
      spdlog::warn("Could not read {}: {}", objectId, e.what());
      return std::nullopt;
    }
  }

 private:
  static void WriteRecord(const std::filesystem::path& path, const Bytes& bytes);
  static std::optional<Bytes> ReadRecord(const std::filesystem::path& path);
  static void Discard(const std::filesystem::path& path, const std::string& reason);
  static void WriteText(const std::filesystem::path& path, const std::string& text);
  // Without a UTF-8 byte-order mark.
  static std::optional<std::string> ReadText(const std::filesystem::path& path);

  std::filesystem::path dataDirectory_;
  std::string profileId_;
};

}  // namespace Kestrix::Saves
