/*
 * Keeps typed settings in memory by key and stores them as JSON. The constructor reads the file;
 * setters change only the map, and nothing reaches the disk until Save is called. A damaged file
 * is moved aside and the store starts empty, so a load takes either every entry or none.
 */
#include "engine/preferences.h"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

#include "engine/atomic_file.h"
#include "engine/device.h"

namespace engine {

// On disk: {"version": 1, "values": {"key": {"int": 3}, "other": {"text": "abc"}}}.
// The type travels with each value, so a float that happens to be whole stays a float.

namespace {
constexpr int kFormatVersion = 1;
}

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) { Load(); }

// Created, and its file read, on the first call; later calls return the same object.
Preferences& Preferences::Local() {
  static std::unique_ptr<Preferences> local;
  if (!local) local = std::make_unique<Preferences>(DataDirectory() / "preferences.json");
  return *local;
}

void Preferences::Load() {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;  // nothing saved yet
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Closed before the rename further down, because Windows may refuse to rename a file that is
  // open.
  in.close();
  // Entries collect here and reach values_ only at the end, so one bad entry cannot leave half a
  // file loaded.
  std::map<std::string, Value> loaded;
  std::string fault;
  try {
    const auto doc = nlohmann::json::parse(text);
    // A missing version reads as 0 and is refused like any other mismatch.
    if (!doc.is_object() || doc.value("version", 0) != kFormatVersion || !doc.contains("values") ||
        !doc["values"].is_object()) {
      fault = "not a preferences file of this version";
    } else {
      for (const auto& [key, entry] : doc["values"].items()) {
        // Exactly one type name per entry: {"int": 3, "text": "x"} is refused.
        if (!entry.is_object() || entry.size() != 1) throw std::runtime_error("bad entry \"" + key + "\"");
        const std::string& type = entry.begin().key();
        const auto& value = entry.begin().value();
        if (type == "int" && value.is_number_integer())
          loaded[key] = value.get<int>();
        else if (type == "float" && value.is_number() && std::abs(value.get<double>()) <= std::numeric_limits<float>::max())
          loaded[key] = value.get<float>();
        else if (type == "text" && value.is_string())
          loaded[key] = value.get<std::string>();
        else
          throw std::runtime_error("bad entry \"" + key + "\"");
      }
    }
  } catch (const std::exception& e) {
    fault = e.what();
  }
  if (!fault.empty()) {
    std::filesystem::path aside = file_;
    aside += ".corrupt";
    // With an error code, a failed rename does not throw out of the constructor.
    std::error_code error;
    std::filesystem::rename(file_, aside, error);
    spdlog::warn("Preferences file \"{}\" is damaged ({}); starting empty, the file is kept as \"{}\"", file_.string(),
                 fault, aside.string());
    return;
  }
  values_ = std::move(loaded);
}

int Preferences::GetInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // No conversion between types: a key stored as the float 3.0 gives the default here. The other
  // getters work alike.
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : defaultValue;
}

void Preferences::SetInt(const std::string& key, int value) { values_[key] = value; }

void Preferences::SetFloat(const std::string& key, float value) {
  // JSON has no NaN or infinity. The library would write null, and the next Load would then set
  // the whole file aside. The old value stays.
  if (!std::isfinite(value)) {
    spdlog::warn("Preference \"{}\" not set: {} is not a finite number", key, value);
    return;
  }
  values_[key] = value;
}

void Preferences::SetString(const std::string& key, std::string value) { values_[key] = std::move(value); }

bool Preferences::Save() {
  nlohmann::json values = nlohmann::json::object();
  for (const auto& [key, value] : values_) {
    // The nested braces build an object with one member, such as {"int": 3}, the form Load
    // demands. A new value type needs a branch here and in Load.
    if (const int* i = std::get_if<int>(&value))
      values[key] = {{"int", *i}};
    else if (const float* f = std::get_if<float>(&value))
      values[key] = {{"float", *f}};
    else
      values[key] = {{"text", std::get<std::string>(value)}};
  }
  const nlohmann::json doc = {{"version", kFormatVersion}, {"values", values}};
  try {
    // Text that is not UTF-8 is written with replacement characters rather than lost.
    WriteFileAtomically(file_, doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace));
  } catch (const std::exception& e) {
    spdlog::error("Preferences not saved: {}", e.what());
    // The values stay in memory, so a caller can try Save again.
    return false;
  }
  return true;
}

}  // namespace engine
