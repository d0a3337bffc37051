#pragma once
// A line of text the player types (a nickname). A press focuses it; typed text is
// filtered by the content type and cut at the character limit (counted in characters,
// not bytes, so accented names fit as they look). The text shows in its text graphic;
// the placeholder shows while it is empty.
#include <string>

#include "engine/ui/selectable.h"

namespace engine {

class Text;
class Graphic;

enum class InputContentType { Standard, IntegerNumber, Alphanumeric };

class InputField : public Selectable {
 public:
  Text* textComponent = nullptr;
  Graphic* placeholder = nullptr;
  int characterLimit = 0;  // 0: no limit
  InputContentType contentType = InputContentType::Standard;

  EventList<const std::string&> onValueChanged;
  EventList<const std::string&> onEndEdit;

  const std::string& GetText() const { return text_; }
  // Filtered and cut like typed text; notifies only on a change.
  void SetText(const std::string& text);

  bool IsFocused() const { return focused_; }
  // As a press would; a popup focuses its field when it opens so the player can type at once.
  void Focus() { focused_ = true; }
  // Typed text (UTF-8) and the backspace key; ignored unless focused.
  void Type(const std::string& utf8);
  void Backspace();
  // Return or leaving the field: ends the edit and reports the text.
  void EndEdit();

 protected:
  void OnCreate() override;
  void OnDisable() override;
  void OnClick() override { focused_ = true; }
  // While focused, takes the frame's typed text and backspace from the current input.
  void OnFrame() override;

 private:
  std::string Filter(const std::string& text) const;
  void Show();
  std::string text_;
  bool focused_ = false;
};

}  // namespace engine
