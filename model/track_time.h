#pragma once
// Race time values. Inside the race every time is seconds in a 32-bit float; whole
// milliseconds appear only where a time leaves the race (server, leaderboards, save
// file, multiplayer results), and they cross that boundary through the two conversions
// of TrackTime so that every caller rounds the same way.
//
// All texts are written with a fixed "." decimal point and no grouping, so a time never
// looks different on a device set to another language.
#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TrackTime {
 public:
  TrackTime() = default;
  // A negative value is kept as it is; it simply counts as empty.
  explicit TrackTime(float seconds) : seconds_(seconds) {}

  static TrackTime createEmpty() { return TrackTime(0.0f); }
  // The milliseconds narrowed to a float, then divided by 1000 in single precision.
  static TrackTime createFromMilliseconds(std::int64_t milliseconds);
  static TrackTime createFromTimeSpan(std::chrono::duration<double> span);

  float seconds() const { return seconds_; }
  void seconds(float value) { seconds_ = value; }

  // seconds × 1000 in single precision, rounded to nearest with ties to even.
  // Values beyond the 64-bit range saturate; NaN gives 0.
  std::int64_t ToMilliseconds() const;
  bool IsEmpty() const { return seconds_ <= 0.0f; }

  std::string ToString() const;       // "--:--.---" when empty, else DefaultFormat
  std::string DefaultFormat() const;  // "mm:ss.fff", also for an empty time
  static std::string EmptyFormat() { return "--:--.---"; }

  // Non-empty times sort before empty ones; otherwise the floats decide (-1, 0, 1).
  int CompareTo(const TrackTime& other) const;
  bool Equals(const TrackTime& other) const { return seconds_ == other.seconds_; }
  std::size_t GetHashCode() const;

  friend bool operator==(const TrackTime& a, const TrackTime& b) { return a.Equals(b); }
  // Strict ordering for sorting; a better time is the smaller one.
  friend bool operator<(const TrackTime& a, const TrackTime& b) { return a.CompareTo(b) < 0; }

 private:
  float seconds_ = 0.0f;
};

// "{sign} {number}": the absolute difference with three decimals below 60 s, as a race
// time text from 60 s on. The caller picks the sign ("+" slower, "-" faster).
std::string FormatTimeDifference(std::string_view sign, float differenceSeconds);
// The whole milliseconds a race-time text shows for `seconds` (the text rounds the exact
// value to the nearest, ties to even).
std::int64_t DisplayedMilliseconds(float seconds);
// `seconds` − `reference` as a player works it out from the two texts on screen: the
// difference of their displayed milliseconds, so "00:52.128" against "00:52.107" is
// always "+ 0.021", never 1 ms off.
float DisplayedDifference(float seconds, float reference);
// Results screen: "+ 0.215 sec".
std::string FormatReactionTime(float seconds);
// Start lights: the remaining countdown rounded to the millisecond; its seconds
// component plus one ("3" for 2.3 s).
std::string FormatCountdownDigit(float remainingSeconds);

namespace Penalty {

class PenaltyTime {
 public:
  explicit PenaltyTime(float seconds = 0.0f) : seconds_(seconds) {}
  float getSeconds() const { return seconds_; }
  float getWholeSeconds() const;  // ceiling
  bool isEmpty() const;
  std::string ToString() const;   // "+ 3 sec", "- 2 sec"

 private:
  float seconds_;
};

class Milliseconds {
 public:
  explicit Milliseconds(std::uint32_t count = 0) : count_(count) {}
  // seconds × 1000 in single precision, truncated toward zero.
  static Milliseconds fromFloat(float seconds);
  static Milliseconds zero() { return Milliseconds(0); }
  std::uint32_t count() const { return count_; }
  void count(std::uint32_t value) { count_ = value; }
  friend bool operator==(const Milliseconds&, const Milliseconds&) = default;

 private:
  std::uint32_t count_;
};

}  // namespace Penalty
