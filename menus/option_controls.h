#pragma once
// The options screen's controls. Each shows a value and raises its value event when the
// player changes it (or code sets it), so the screen's handlers are the one place a value
// reaches the working options record.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "options/option_values.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace Redirar {

// A left-right selector over authored (label, value) pairs; the arrows stop at both ends.
class HorizontalSelectBehaviour : public engine::BaseBehaviour {
 public:
  HorizontalSelectBehaviour(std::vector<std::pair<std::string, float>> options, engine::Text* label,
                            engine::Button* prev, engine::Button* next, std::size_t initialIndex = 0)
      : options(std::move(options)), label(label), prev(prev), next(next), index(initialIndex) {}

  // Selects the first pair with `value`; false (nothing changes) when no pair carries it.
  bool SetValue(float value);
  float Value() const { return options.empty() ? 0 : options[index].second; }
  void Previous();
  void Next();

  std::vector<std::pair<std::string, float>> options;
  engine::Text* label;
  engine::Button* prev;
  engine::Button* next;
  std::size_t index;
  engine::EventList<float> onValueChanged;

 protected:
  void OnCreate() override;
  std::vector<Dependency> Dependencies() const override { return {{"label", label != nullptr}}; }

 private:
  void Show();
};

// A stepper over a signed 8-bit number of hundredths; its value is number / 100.
class IncrementalSelectBehaviour : public engine::BaseBehaviour {
 public:
  IncrementalSelectBehaviour(engine::Text* field, engine::Button* prev, engine::Button* next, std::int8_t minimal,
                             std::int8_t maximal, std::int8_t increment, std::string format = "{0:0.00}")
      : field(field), prev(prev), next(next), minimal(minimal), maximal(maximal), increment(increment),
        format(std::move(format)) {}

  float Value() const { return static_cast<float>(number) / 100; }
  void SetValue(float value);
  void NextValue();
  void PrevValue();

  engine::Text* field;
  engine::Button* prev;
  engine::Button* next;
  std::int8_t minimal;
  std::int8_t maximal;
  std::int8_t increment;
  std::string format;  // "{0:0.00}": the value with two decimals
  std::int8_t number = 0;
  engine::EventList<float> onValueChanged;

 protected:
  void OnCreate() override;

 private:
  void Show();
};

// One button per control scheme: the chosen one shows its check mark and a white outline.
class ControlsSchemeSelectBehaviour : public engine::BaseBehaviour {
 public:
  struct Choice {
    ControlsScheme scheme;
    engine::Button* button;
    engine::Text* check;
  };
  explicit ControlsSchemeSelectBehaviour(std::vector<Choice> choices) : choices(std::move(choices)) {}
  void SetValue(ControlsScheme scheme);
  ControlsScheme Value() const { return value_; }

  std::vector<Choice> choices;
  engine::Color oddRowColor{0.3f, 0.34f, 0.42f, 1};
  engine::EventList<ControlsScheme> onValueChanged;

 protected:
  void OnCreate() override;

 private:
  ControlsScheme value_ = ControlsScheme::Tilt;
};

}  // namespace Redirar
