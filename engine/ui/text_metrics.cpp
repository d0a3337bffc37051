#include "engine/ui/text_metrics.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

// Compiled in as static functions, most of which the advance widths never call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {
// DejaVu Sans's mean advance over mixed text, in font heights: what a missing font is
// taken to set, so a layout checked without it errs the way the real face would.
constexpr float kAverageAdvance = 0.55f;

constexpr char32_t kRanges[][2] = {{0x0020, 0x00FF}, {0x2010, 0x2027}, {0x20AC, 0x20AC}, {0x2190, 0x21FF},
                                   {0x2200, 0x22FF}, {0x25A0, 0x25FF}, {0x2600, 0x26FF}, {0x2700, 0x27BF}};
}  // namespace

bool InUiGlyphRanges(char32_t c) {
  for (const auto& range : kRanges)
    if (c >= range[0] && c <= range[1]) return true;
  return false;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 && lead < 0xf8 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    if (length == 0 || i + length > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t c = length == 1 ? lead : lead & (0x7f >> length);
    bool valid = true;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      valid = valid && (next & 0xc0) == 0x80;
      c = (c << 6) | (next & 0x3f);
    }
    out.push_back(valid ? c : 0xFFFD);
    i += valid ? length : 1;
  }
  return out;
}

std::filesystem::path UiFontDirectory() {
  if (const char* dir = std::getenv("REDIRAR_FONT_DIR"); dir && *dir) return dir;
  return "/usr/share/fonts/truetype/dejavu";
}

struct TextMetrics::Face {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
  // stb's scale for a face `pixels` high is linear in pixels; this is it for one pixel,
  // the size the atlas bakes by (ascent to descent).
  float scalePerPixel = 0;

  static std::unique_ptr<Face> Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    auto face = std::make_unique<Face>();
    face->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (face->bytes.empty() || !stbtt_InitFont(&face->info, face->bytes.data(), stbtt_GetFontOffsetForIndex(face->bytes.data(), 0)))
      return nullptr;
    face->scalePerPixel = stbtt_ScaleForPixelHeight(&face->info, 1);
    return face;
  }
  bool Has(char32_t c) const { return stbtt_FindGlyphIndex(&info, static_cast<int>(c)) != 0; }
  float Advance(char32_t c) const {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info, static_cast<int>(c), &advance, &bearing);
    return static_cast<float>(advance) * scalePerPixel;
  }
};

TextMetrics::TextMetrics(const std::filesystem::path& dir)
    : regular_(Face::Load(dir / "DejaVuSans.ttf")), bold_(Face::Load(dir / "DejaVuSans-Bold.ttf")) {}

TextMetrics::~TextMetrics() = default;

const TextMetrics& TextMetrics::Ui() {
  static const TextMetrics metrics(UiFontDirectory());
  return metrics;
}

bool TextMetrics::HasFaces() const { return regular_ && bold_; }

bool TextMetrics::CanDraw(char32_t c) const {
  if (!InUiGlyphRanges(c)) return false;
  return !regular_ || regular_->Has(c);
}

float TextMetrics::LineWidth(std::string_view utf8, float pixels, bool bold) const {
  const Face* face = bold && bold_ ? bold_.get() : regular_.get();
  float width = 0;
  for (const char32_t c : DecodeUtf8(utf8)) {
    const char32_t drawn = CanDraw(c) ? c : U'?';
    width += face ? face->Advance(drawn) : kAverageAdvance;
  }
  return width * pixels;
}

}  // namespace engine
