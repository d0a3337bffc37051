/*
 * Rasterises a tree of UI objects on the CPU into an RGB buffer and saves it as a PNG.
 * WritePagePicture sizes the canvas and the buffer alike, Paint walks the tree and turns each
 * visible graphic into rectangles, segments or glyphs, and all of these reach the buffer through
 * Picture::Blend. Later calls blend over earlier ones, so the order of the walk decides what
 * covers what. UI coordinates have y growing upwards from the bottom left, the buffer has row 0 at
 * the top, and each drawing method does that flip itself.
 */
#include "tools/page_picture.h"

#include <stb_image_write.h>
#include <stb_truetype.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace tools {
namespace {

// `info` keeps a pointer into `data`, so a Font may be moved, which keeps the vector's heap
// buffer, but a copy would still point into the buffer of the original.
struct Font {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

std::optional<Font> LoadFont() {
  for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    Font font;
    font.data.assign(std::istreambuf_iterator<char>(in), {});
    // A file that opens but does not parse as a font falls through to the next path, just like a
    // missing one.
    if (stbtt_InitFont(&font.info, font.data.data(), stbtt_GetFontOffsetForIndex(font.data.data(), 0))) return font;
  }
  spdlog::warn("DejaVu Sans is not installed (fonts-dejavu-core): the picture has no texts");
  return std::nullopt;
}

// Code points of UTF-8 text; a broken sequence reads as '?'.
std::vector<int> CodePoints(const std::string& text) {
  std::vector<int> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length, and 0 marks a byte that cannot start one. A
    // sequence cut off by the end of the text yields one '?' and moves on by a single byte, so
    // decoding picks up again at the next one.
    const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
      out.push_back('?');
      ++i;
      continue;
    }
    // The mask drops the length bits of the lead byte, then each further byte adds six bits. For
    // C3 A9 the length is 2, C3 & 1F gives 3, and (3 << 6) | 29 gives E9, the code point of é.
    int cp = length == 1 ? c : c & (0x7f >> length);
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3f);
    out.push_back(cp);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

// An opaque RGB image that starts out black. Rows are stored top to bottom, three bytes a pixel
// with no padding, which is the layout Write hands over with a stride of width * 3.
class Picture {
 public:
  Picture(int width, int height) : width_(width), height_(height), rgb_(static_cast<std::size_t>(width * height) * 3, 0) {}

  // `coverage` scales the colour's alpha.
  void Blend(int x, int y, engine::Color c, float coverage = 1) {
    // Pixels outside the picture are dropped here, so FillRect and DrawText can pass shapes that
    // hang over an edge without clipping them first.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // The colour is mixed over what is there by its effective alpha: white at alpha 0.5 over a
    // channel of 200 gives 100 + 127.5, rounded to 228.
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    unsigned char* p = &rgb_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3];
    const float rgb[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k)
      p[k] = static_cast<unsigned char>(std::lround(p[k] * (1 - a) + std::clamp(rgb[k], 0.0f, 1.0f) * 255 * a));
  }

  // A rect in screen pixels with the origin at the bottom left; partly covered edge
  // pixels are blended by how much of them the rect covers, so thin lines stay even.
  void FillRect(const engine::Rect& r, engine::Color c) {
    const float top = static_cast<float>(height_) - r.y - r.height, bottom = static_cast<float>(height_) - r.y;
    // With a height of 100, a rect at y 10.5 and 2 high spans 87.5 to 89.5 from the top, so rows
    // 87, 88 and 89 are visited with covers of 0.5, 1 and 0.5.
    for (int y = static_cast<int>(std::floor(top)); y < static_cast<int>(std::ceil(bottom)); ++y) {
      const float cy = std::min(bottom, static_cast<float>(y + 1)) - std::max(top, static_cast<float>(y));
      for (int x = static_cast<int>(std::floor(r.x)); x < static_cast<int>(std::ceil(r.x + r.width)); ++x) {
        const float cx = std::min(r.x + r.width, static_cast<float>(x + 1)) - std::max(r.x, static_cast<float>(x));
        Blend(x, y, c, cx * cy);
      }
    }
  }

  // A line of `width` pixels with round ends from a to b, screen pixels, origin bottom left.
  void DrawSegment(engine::Vector2 a, engine::Vector2 b, float width, engine::Color c) {
    const float h = static_cast<float>(height_);
    a.y = h - a.y, b.y = h - b.y;
    const float half = width / 2;
    // The box is one pixel wider than the line on every side, to take in the soft edge that
    // reaches half a pixel beyond it.
    const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x) - half - 1)), x1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + half + 1));
    const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y) - half - 1)), y1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + half + 1));
    const float dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    for (int y = std::max(0, y0); y <= std::min(height_ - 1, y1); ++y)
      for (int x = std::max(0, x0); x <= std::min(width_ - 1, x1); ++x) {
        const float px = static_cast<float>(x) + 0.5f - a.x, py = static_cast<float>(y) + 0.5f - a.y;
        // t is the nearest point on the segment as a fraction of its length. Clamping it to 0..1
        // makes the ends round, and a segment of zero length uses t = 0, which draws a dot instead
        // of dividing by zero.
        const float t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0f, 1.0f) : 0;
        const float distance = std::hypot(px - t * dx, py - t * dy);
        // Cover fades over one pixel around the edge: at width 4 a pixel centre 1.5 from the line
        // gets 1, at 2 it gets 0.5 and at 2.5 nothing.
        const float cover = std::clamp(half + 0.5f - distance, 0.0f, 1.0f);
        if (cover > 0) Blend(x, y, c, cover);
      }
  }

  void DrawText(const Font& font, const std::string& text, float pixels, const engine::Rect& r, engine::TextAnchor anchor,
                engine::Color c) {
    const float scale = stbtt_ScaleForPixelHeight(&font.info, pixels);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font.info, &ascent, &descent, &gap);
    const std::vector<int> points = CodePoints(text);
    // The width is summed up before drawing because centred and right-aligned text needs it to
    // find its start. The drawing loop must advance by the same widths and kerning, or the
    // alignment drifts.
    float width = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&font.info, points[i], &advance, &bearing);
      width += static_cast<float>(advance) * scale;
      if (i + 1 < points.size()) width += static_cast<float>(stbtt_GetCodepointKernAdvance(&font.info, points[i], points[i + 1])) * scale;
    }
    // The anchor's number is read as a 3 by 3 grid, row by row from the top left. Value 4 gives
    // column 0.5 and row 0.5, the centre; value 2 gives column 1 and row 0, the top right.
    const int a = static_cast<int>(anchor);
    const float column = static_cast<float>(a % 3) / 2, row = static_cast<float>(a / 3) / 2;
    // stb_truetype reports descent as a negative number below the baseline, so subtracting it adds
    // to the height.
    const float lineHeight = static_cast<float>(ascent - descent) * scale;
    const float rectTop = static_cast<float>(height_) - r.y - r.height;
    float x = r.x + (r.width - width) * column;
    const float baseline = rectTop + (r.height - lineHeight) * row + static_cast<float>(ascent) * scale;
    for (std::size_t i = 0; i < points.size(); ++i) {
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      stbtt_GetCodepointBitmapBox(&font.info, points[i], scale, scale, &x0, &y0, &x1, &y1);
      const int w = x1 - x0, h = y1 - y0;
      // A space has an empty box: nothing is drawn, but the pen still advances below.
      if (w > 0 && h > 0) {
        std::vector<unsigned char> glyph(static_cast<std::size_t>(w * h));
        stbtt_MakeCodepointBitmap(&font.info, glyph.data(), w, h, w, scale, scale, points[i]);
        // Only the glyph's place is rounded to whole pixels; x itself keeps its fraction, so
        // rounding errors do not add up along the text.
        const int left = static_cast<int>(std::lround(x)) + x0, top = static_cast<int>(std::lround(baseline)) + y0;
        for (int gy = 0; gy < h; ++gy)
          for (int gx = 0; gx < w; ++gx)
            if (const unsigned char cover = glyph[static_cast<std::size_t>(gy * w + gx)]) Blend(left + gx, top + gy, c, cover / 255.0f);
      }
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&font.info, points[i], &advance, &bearing);
      x += static_cast<float>(advance) * scale;
      if (i + 1 < points.size()) x += static_cast<float>(stbtt_GetCodepointKernAdvance(&font.info, points[i], points[i + 1])) * scale;
    }
  }

  void Write(const std::string& path) const {
    // The PNG goes to a neighbouring ".part" file and is renamed when complete, so a failed write
    // leaves an earlier picture at `path` as it was.
    const std::filesystem::path target(path), temporary = target.string() + ".part";
    if (!stbi_write_png(temporary.string().c_str(), width_, height_, 3, rgb_.data(), width_ * 3)) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      throw std::runtime_error("Cannot write " + path);
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) {
      std::filesystem::remove(temporary, error);
      throw std::runtime_error("Cannot write " + path);
    }
  }

 private:
  int width_, height_;
  std::vector<unsigned char> rgb_;
};

void Paint(const engine::GameObject& object, Picture& picture, const std::optional<Font>& font) {
  // Returning before the loop over the children hides the whole subtree. An object without a
  // RectTransform draws nothing itself, yet its children are still visited.
  if (!object.ActiveInHierarchy()) return;
  if (const auto* rect = object.GetComponent<engine::RectTransform>()) {
    for (const engine::Graphic* g : object.GetComponents<engine::Graphic>()) {
      if (!g->Enabled()) continue;
      const engine::Color color = g->DisplayedColor();
      if (color.a <= 0) continue;
      if (const auto* text = dynamic_cast<const engine::Text*>(g)) {
        const engine::Canvas* canvas = rect->GetCanvas();
        if (font && !text->text.empty())
          picture.DrawText(*font, text->text, static_cast<float>(text->fontSize) * (canvas ? canvas->ScaleFactor() : 1.0f),
                           rect->ScreenRect(), text->alignment, color);
      } else if (const auto* image = dynamic_cast<const engine::Image*>(g)) {
        engine::Rect r = rect->ScreenRect();
        // The fill shrinks from the right: an image 200 pixels wide at 0.25 paints its left 50.
        r.width *= image->FillAmount();
        picture.FillRect(r, color);
      } else if (const auto* line = dynamic_cast<const engine::Polyline*>(g)) {
        const engine::Rect r = rect->ScreenRect();
        const engine::Canvas* canvas = rect->GetCanvas();
        const float width = line->width * (canvas ? canvas->ScaleFactor() : 1.0f);
        // Line points are fractions of the rect, so (0.5, 0) is the middle of its bottom edge.
        auto at = [&](engine::Vector2 p) { return engine::Vector2{r.x + p.x * r.width, r.y + p.y * r.height}; };
        const std::size_t n = line->points.size();
        // A closed line gets one more segment, which the modulo leads back to the first point:
        // three points give segments 0-1, 1-2 and 2-0, or just the first two when open. Fewer than
        // two points draw nothing.
        for (std::size_t k = 0; n > 1 && k + 1 < n + (line->closed ? 1 : 0); ++k)
          picture.DrawSegment(at(line->points[k]), at(line->points[(k + 1) % n]), width, color);
      }
    }
  }
  for (const engine::GameObject* child : object.Children()) Paint(*child, picture, font);
}

}  // namespace

void WritePagePicture(engine::GameObject& root, int width, int height, const std::string& path) {
  // Set before painting, since Paint works from screen rects and the canvas scale. The canvas
  // keeps this size afterwards.
  if (auto* canvas = root.GetComponent<engine::Canvas>())
    canvas->SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
  Picture picture(width, height);
  // Loaded on the first call and kept for the life of the process. A failed search is kept too, so
  // the warning is logged once and later pictures also lack their texts.
  static const std::optional<Font> font = LoadFont();
  Paint(root, picture, font);
  picture.Write(path);
}

}  // namespace tools
