#pragma once
// Local preferences: a small persisted store of typed key-value pairs (integer, float,
// text). Changes live in memory until Save(), which replaces the file atomically, so a
// crash keeps the last saved values. A damaged file never stops the game: it loads as
// empty, is logged, and is kept aside as <file>.corrupt instead of being overwritten.
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace engine {

class Preferences {
 public:
  // Reads `file` when it exists.
  explicit Preferences(std::filesystem::path file);

  // The process's one store, in the data directory, opened on first use.
  static Preferences& Local();

  // A key stored with another type reads as the default.
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  void SetInt(const std::string& key, int value);
  // Not-a-number and infinities are refused (logged), the old value stays.
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, std::string value);

  bool HasKey(const std::string& key) const { return values_.contains(key); }
  void DeleteKey(const std::string& key) { values_.erase(key); }
  void DeleteAll() { values_.clear(); }

  // Writes every value. Returns false, with the reason logged, when the file could not
  // be written; the file on disk then still holds the last saved values.
  bool Save();

  const std::filesystem::path& File() const { return file_; }

 private:
  using Value = std::variant<int, float, std::string>;
  void Load();

  std::filesystem::path file_;
  std::map<std::string, Value> values_;
};

}  // namespace engine
