#pragma once
// A line of text the player types (a nickname). A press focuses it; typed text is
// filtered by the content type and by what the field accepts (a character the font
// cannot draw), and cut at the character limit (counted in characters, not bytes, so
// accented names fit as they look); each refusal is reported, so the screen can say why
// a key did nothing. The text shows in its text graphic with a blinking caret at its end
// while focused; the placeholder shows while it is empty.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/selectable.h"

namespace engine {

class Text;
class Graphic;

enum class InputContentType { Standard, IntegerNumber, Alphanumeric };
// Why typed text was not all taken: the field was full, or a character was not accepted.
enum class InputRefusal { Limit, Character };

class InputField : public Selectable {
 public:
  Text* textComponent = nullptr;
  Graphic* placeholder = nullptr;
  int characterLimit = 0;  // 0: no limit
  InputContentType contentType = InputContentType::Standard;
  // Further characters the field takes (code points); empty takes all.
  std::function<bool(char32_t)> acceptsCharacter;
  // Drawn after the text while focused, half a second on, half off.
  std::string caret = "|";
  EventList<InputRefusal> onRefused;

  EventList<const std::string&> onValueChanged;
  EventList<const std::string&> onEndEdit;

  const std::string& GetText() const { return text_; }
  // Filtered and cut like typed text; notifies only on a change.
  void SetText(const std::string& text);

  bool IsFocused() const { return focused_; }
  // As a press would; a popup focuses its field when it opens so the player can type at once.
  void Focus() {
    focused_ = true;
    Show();
  }
  // Typed text (UTF-8) and the backspace key; ignored unless focused.
  void Type(const std::string& utf8);
  void Backspace();
  // Return or leaving the field: ends the edit and reports the text.
  void EndEdit();

 protected:
  void OnCreate() override;
  void OnDisable() override;
  void OnClick() override { Focus(); }
  // While focused, takes the frame's typed text and backspace from the current input.
  void OnFrame() override;

 private:
  std::string Filter(const std::string& text, std::vector<InputRefusal>* refused = nullptr) const;
  void Show();
  bool CaretOn() const;
  std::string text_;
  bool focused_ = false;
  bool caretShown_ = false;
};

}  // namespace engine
