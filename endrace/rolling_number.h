#pragma once
// The small number widgets of the results screens: a number that counts up (or down) to
// its new value over a given time, in one of a few formats, and the rank-change badge.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base_behaviour.h"
#include "engine/math.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class RollingNumberFormat {
 public:
  virtual ~RollingNumberFormat() = default;
  virtual std::string Format(std::int64_t n) const { return std::to_string(n); }
};

// "12 345" with the game's grouping; `format` holds one "{0}".
class RollingSeparatedNumber : public RollingNumberFormat {
 public:
  explicit RollingSeparatedNumber(std::string format = "{0}") : format(std::move(format)) {}
  std::string Format(std::int64_t n) const override;
  std::string format;
};

// The plain number in its own format text ("{0}" stands for it).
class RollingFormattedNumber : public RollingNumberFormat {
 public:
  explicit RollingFormattedNumber(std::string format) : format(std::move(format)) {}
  std::string Format(std::int64_t n) const override;
  std::string format;
};

// A placement: "12th", "---" for none.
class RollingTrackRank : public RollingNumberFormat {
 public:
  std::string Format(std::int64_t n) const override;
};

class RollingNumber : public engine::BaseBehaviour {
 public:
  RollingNumber(engine::Text* text, std::shared_ptr<const RollingNumberFormat> format)
      : text(text), format(std::move(format)) {}

  void SetImmediateNumber(std::int64_t n);
  void PrepareAnimation(std::int64_t from, std::int64_t to);
  void SetNumber(std::int64_t n, float seconds);
  void Animate(float seconds);
  std::string FormatNumber(std::int64_t n) const { return format ? format->Format(n) : std::to_string(n); }

  std::int64_t Target() const { return number; }
  std::int64_t Shown() const { return rollingNumber; }
  bool Counting() const { return animate; }

  engine::Text* text;
  std::shared_ptr<const RollingNumberFormat> format;
  bool alwaysAnimate = false;  // count in real time, through a pause

 protected:
  void OnFrame() override;

 private:
  void Show();
  std::int64_t number = 0;
  std::int64_t rollingNumber = 0;
  bool animate = false;
  float tick = 0;
  float passedTime = 0;
};

// A badge with a signed number: hidden at 0, the positive colour for gains.
class SplashAddition : public engine::BaseBehaviour {
 public:
  SplashAddition(engine::Text* number, engine::Image* background) : number(number), background(background) {}
  void SetNumber(std::int64_t value, const std::string& format);

  engine::Text* number;
  engine::Image* background;
  engine::Color positive{0.16f, 0.62f, 0.3f, 1};
  engine::Color negative{0.78f, 0.2f, 0.18f, 1};
};

// `format` with each "{0}" replaced by `value`.
std::string FormatWith(const std::string& format, const std::string& value);
