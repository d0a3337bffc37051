#pragma once
// How wide the UI's face sets a line of text, measured without a window, so the layout
// can be checked headless and a text field can tell which characters it can show. The
// faces are the windowed game's (DejaVu Sans, regular and bold, under
// $REDIRAR_FONT_DIR or the Debian fonts-dejavu-core folder), read for their advance
// widths only; the painter sets glyphs at those advances, so a width measured here is the
// width drawn. Without the font files an average advance stands in and every character
// of the atlas's ranges counts as drawable.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// The code points the UI's font atlas is baked with: Latin-1 and the punctuation, the
// euro, arrows, maths signs, shapes and marks the menus use.
bool InUiGlyphRanges(char32_t c);
// The code points of UTF-8 text; a malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);

std::filesystem::path UiFontDirectory();

class TextMetrics {
 public:
  explicit TextMetrics(const std::filesystem::path& fontDirectory);
  ~TextMetrics();
  TextMetrics(const TextMetrics&) = delete;
  TextMetrics& operator=(const TextMetrics&) = delete;
  // One for the process, over UiFontDirectory().
  static const TextMetrics& Ui();

  // The width of one line at `pixels` font size, in the same units as `pixels`. A
  // character the face lacks is drawn, and measured, as "?".
  float LineWidth(std::string_view utf8, float pixels, bool bold = false) const;
  // Whether the UI draws this character as itself (not as the "?" of a missing glyph).
  bool CanDraw(char32_t c) const;
  bool HasFaces() const;

 private:
  struct Face;
  std::unique_ptr<Face> regular_, bold_;
};

}  // namespace engine
