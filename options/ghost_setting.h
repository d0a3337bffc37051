#pragma once
// Which solo shadow cars the player wants, as one byte of flags in the gameplay options.
#include <cstdint>

class GhostSetting {
 public:
  static constexpr std::uint8_t off = 0;
  static constexpr std::uint8_t personalBest = 1;
  static constexpr std::uint8_t nationalRank = 2;
  static constexpr std::uint8_t worldRank = 4;
  static constexpr std::uint8_t nextTrophy = 8;
  static constexpr std::uint8_t initial = personalBest | nationalRank | worldRank | nextTrophy;

  explicit GhostSetting(std::uint8_t value) : value_(value) {}
  std::uint8_t value() const { return value_; }

  // True when every bit of `flags` is set.
  bool IsSet(std::uint8_t flags) const { return (value_ & flags) == flags; }
  void Set(std::uint8_t flags, bool on) { value_ = on ? (value_ | flags) : (value_ & ~flags); }

  bool PersonalBest() const { return IsSet(personalBest); }
  void SetPersonalBest(bool on) { Set(personalBest, on); }
  bool NationalRecord() const { return IsSet(nationalRank); }
  void SetNationalRecord(bool on) { Set(nationalRank, on); }
  bool WorldRecord() const { return IsSet(worldRank); }
  void SetWorldRecord(bool on) { Set(worldRank, on); }
  bool NextTrophy() const { return IsSet(nextTrophy); }
  void SetNextTrophy(bool on) { Set(nextTrophy, on); }

 private:
  std::uint8_t value_;
};
