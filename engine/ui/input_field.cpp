/*
 * Holds one line of typed text and mirrors it into a text graphic and a placeholder. Typing,
 * backspace and direct sets all end in SetText, which filters the whole string again, stores it,
 * redraws and then notifies. The caret is never part of the stored text; Show appends it only to
 * what is displayed.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cctype>

#include "engine/input.h"
#include "engine/engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_metrics.h"

namespace engine {

namespace {
// The byte length of the UTF-8 sequence that starts with `lead`; stray bytes count as one.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xf0 && lead < 0xf8) return 4;
  if (lead >= 0xe0) return lead < 0xf0 ? 3 : 1;
  if (lead >= 0xc0) return 2;
  return 1;
}
}  // namespace

void InputField::OnCreate() {
  Selectable::OnCreate();
  Show();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  focused_ = false;
  Show();
}

// Walks the text one UTF-8 sequence at a time, so the limit counts characters and a kept character
// is never split. Only acceptsCharacter and the limit report a refusal; characters dropped by the
// content type or as control codes go silently.
std::string InputField::Filter(const std::string& text, std::vector<InputRefusal>* refused) const {
  std::string out;
  int characters = 0;
  for (std::size_t i = 0; i < text.size();) {
    // A sequence cut off at the end of the text is clamped to the bytes that are left.
    const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    const std::string character = text.substr(i, length);
    i += length;
    const unsigned char c = static_cast<unsigned char>(character[0]);
    bool keep = c >= 0x20 && c != 0x7f;  // no line breaks or control codes in a one-line field
    if (contentType == InputContentType::IntegerNumber)
      keep = (c >= '0' && c <= '9') || (c == '-' && out.empty());
    else if (contentType == InputContentType::Alphanumeric)
      keep = length == 1 && std::isalnum(c);
    if (keep && acceptsCharacter) {
      const std::u32string points = DecodeUtf8(character);
      keep = points.size() == 1 && acceptsCharacter(points[0]);
      if (!keep && refused) refused->push_back(InputRefusal::Character);
    }
    if (!keep) continue;
    // Tested only for a character that would otherwise be kept, so reaching the limit exactly
    // reports nothing, and the break means one Limit refusal at most per call.
    if (characterLimit > 0 && characters == characterLimit) {
      if (refused) refused->push_back(InputRefusal::Limit);
      break;
    }
    out += character;
    ++characters;
  }
  return out;
}

void InputField::SetText(const std::string& text) {
  // Refusals are collected first and sent last, so listeners already find the new text in place.
  // They are sent even when the text did not change, as when a key is pressed in a full field.
  std::vector<InputRefusal> refused;
  std::string filtered = Filter(text, &refused);
  const bool changed = filtered != text_;
  text_ = std::move(filtered);
  Show();
  if (changed) onValueChanged.Invoke(text_);
  for (const InputRefusal why : refused) onRefused.Invoke(why);
}

void InputField::Type(const std::string& utf8) {
  if (!focused_ || !IsInteractable()) return;
  SetText(text_ + utf8);
}

void InputField::Backspace() {
  if (!focused_ || !IsInteractable() || text_.empty()) return;
  // Steps back over continuation bytes (10xxxxxx) to the lead byte: for a final "é", bytes c3 a9,
  // both go.
  std::size_t end = text_.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xc0) == 0x80) --end;
  SetText(text_.substr(0, end));
}

void InputField::OnFrame() {
  if (CaretOn() != caretShown_) Show();
  const Input* input = Input::Current();
  if (!focused_ || !input) return;
  if (!input->TypedText().empty()) Type(input->TypedText());
  if (input->GetKeyDown(Key::Backspace)) Backspace();
}

void InputField::EndEdit() {
  if (!focused_) return;
  // Cleared before the listeners run, so a nested EndEdit returns at once.
  focused_ = false;
  Show();
  onEndEdit.Invoke(text_);
}

bool InputField::CaretOn() const {
  if (!focused_ || caret.empty()) return false;
  const double now = engine().time().realtimeSinceStartup;
  // Real time keeps the caret blinking while the game is paused: 3.2 s gives 6, even, shown; 3.7 s
  // gives 7, odd, hidden.
  return static_cast<long long>(now * 2) % 2 == 0;
}

void InputField::Show() {
  caretShown_ = CaretOn();
  if (textComponent) textComponent->text = caretShown_ ? text_ + caret : text_;
  if (placeholder) placeholder->SetEnabled(text_.empty() && !caretShown_);
}

}  // namespace engine
