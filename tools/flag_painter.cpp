/*
 * Turns a JSON description into RGBA pictures, all of one size. PaintFlags reads the size,
 * ParseShape turns each JSON shape into colours with point tests, and Paint asks those tests about
 * 16 sample points in each pixel. Some tests measure lengths in flag heights and capture the
 * aspect ratio, so the size has to be known before a shape is parsed. List order matters, because
 * a later shape covers an earlier one. A fault in one flag throws, and no pictures are returned.
 */
#include "tools/flag_painter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace tools {

namespace {

using Json = nlohmann::json;
using Rgb = std::array<float, 4>;  // red, green, blue, alpha
// Does a point of the flag (x, y in fractions of width and height) lie in the shape?
using Inside = std::function<bool(float x, float y)>;

constexpr int kSamples = 4;  // per pixel and axis

Rgb ParseColor(const Json& value) {
  const std::string text = value.get<std::string>();
  // The length is tested first, so text[0] exists, and the digit test leaves stoi below two hex
  // digits to read each time.
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#' ||
      text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    throw std::runtime_error("colour \"" + text + "\" is not #rrggbb or #rrggbbaa");
  Rgb rgb{0, 0, 0, 1};
  // The text #ff8000 runs for i = 0 to 2 and gives 1, 0.502 and 0 with alpha left at 1; nine
  // characters add i = 3, the alpha.
  for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i)
    rgb[i] = static_cast<float>(std::stoi(text.substr(1 + 2 * i, 2), nullptr, 16)) / 255.0f;
  return rgb;
}

bool InPolygon(const std::vector<std::array<float, 2>>& p, float x, float y) {
  bool in = false;
  // Each edge that a ray towards greater x crosses flips the answer, so a region the outline
  // covers twice counts as outside. A level edge fails the first test, which keeps the divisor
  // from being zero.
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    if ((p[i][1] > y) != (p[j][1] > y) && x < (p[j][0] - p[i][0]) * (y - p[i][1]) / (p[j][1] - p[i][1]) + p[i][0]) in = !in;
  return in;
}

std::vector<float> Numbers(const Json& value, std::size_t count, const char* what) {
  if (!value.is_array() || value.size() != count) throw std::runtime_error(std::string(what) + " needs " + std::to_string(count) + " numbers");
  std::vector<float> out;
  for (const Json& v : value) out.push_back(v.get<float>());
  return out;
}

// One shape as a test in flag units; `aspect` is width over height.
struct Shape {
  Rgb color;
  Inside inside;
};

std::vector<Shape> ParseShape(const Json& s, float aspect) {
  if (s.contains("stripes")) {
    const bool vertical = s.at("stripes").get<std::string>() == "vertical";
    const Json& colors = s.at("colors");
    std::vector<float> weights(colors.size(), 1.0f);
    if (s.contains("weights")) weights = Numbers(s.at("weights"), colors.size(), "weights");
    float total = 0;
    for (const float w : weights) total += w;
    if (colors.empty() || total <= 0) throw std::runtime_error("stripes need colours");
    std::vector<Shape> out;
    float from = 0;
    for (std::size_t i = 0; i < colors.size(); ++i) {
      // Weights 1, 2, 1 give bounds 0, 0.25, 0.75 and 1. A stripe takes its lower bound and leaves
      // out its upper one, so a sample on a shared bound belongs to one stripe.
      const float to = from + weights[i] / total;
      out.push_back({ParseColor(colors[i]), [vertical, from, to](float x, float y) {
                       const float t = vertical ? x : y;
                       return t >= from && t < to;
                     }});
      from = to;
    }
    return out;
  }
  const Rgb color = ParseColor(s.at("color"));
  if (s.contains("rect")) {
    const auto r = Numbers(s.at("rect"), 4, "rect");
    return {{color, [r](float x, float y) { return x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3]; }}};
  }
  if (s.contains("polygon")) {
    std::vector<std::array<float, 2>> points;
    for (const Json& p : s.at("polygon")) {
      const auto xy = Numbers(p, 2, "polygon point");
      points.push_back({xy[0], xy[1]});
    }
    if (points.size() < 3) throw std::runtime_error("a polygon needs three points");
    return {{color, [points](float x, float y) { return InPolygon(points, x, y); }}};
  }
  if (s.contains("disc")) {
    const auto d = Numbers(s.at("disc"), 3, "disc");
    return {{color, [d, aspect](float x, float y) {
               // On a 60 x 40 flag aspect is 1.5, so 0.2 of the width counts as 0.3 heights, the
               // unit of the radius.
               const float dx = (x - d[0]) * aspect, dy = y - d[1];
               return dx * dx + dy * dy <= d[2] * d[2];
             }}};
  }
  if (s.contains("star")) {
    const auto d = Numbers(s.at("star"), 3, "star");
    const int n = s.value("points", 5);
    if (n < 3 || n > 24) throw std::runtime_error("a star has 3 to 24 points");
    std::vector<std::array<float, 2>> points;
    for (int k = 0; k < 2 * n; ++k) {
      // Starts straight up, as y grows downwards, and steps by pi / n, which is 36 degrees for
      // five points. Outer corners fall on even k, inner ones on odd k.
      const float angle = -1.5707963f + 3.14159265f * static_cast<float>(k) / static_cast<float>(n);
      const float r = d[2] * (k % 2 == 0 ? 1.0f : 0.4f);
      // Dividing by aspect turns heights back into fractions of the width, so the star is not
      // stretched.
      points.push_back({d[0] + r * std::cos(angle) / aspect, d[1] + r * std::sin(angle)});
    }
    return {{color, [points](float x, float y) { return InPolygon(points, x, y); }}};
  }
  if (s.contains("cross")) {
    const auto c = Numbers(s.at("cross"), 2, "cross");
    const float half = s.at("width").get<float>() / 2;
    return {{color, [c, half, aspect](float x, float y) {
               return std::abs((x - c[0]) * aspect) <= half || std::abs(y - c[1]) <= half;
             }}};
  }
  if (s.contains("saltire")) {
    const float half = s.at("saltire").get<float>() / 2;
    return {{color, [half, aspect](float x, float y) {
               // Distance, in heights, from each diagonal of the flag.
               const float length = std::sqrt(aspect * aspect + 1);
               // With aspect 1.5 the length is 1.803, so the point (0.5, 0.6) lies 0.15 / 1.803 =
               // 0.083 from both diagonals: inside for a width of 0.2, outside for 0.1.
               const float down = std::abs(y * aspect - x * aspect) / length;
               const float up = std::abs((1 - y) * aspect - x * aspect) / length;
               return down <= half || up <= half;
             }}};
  }
  throw std::runtime_error("unknown shape " + s.dump());
}

Redirar::Texture Paint(const std::vector<Shape>& shapes, int width, int height) {
  Redirar::Texture t;
  t.width = width;
  t.height = height;
  // PaintFlags has limited both sides to 512, so the int product is at most 1,048,576.
  t.rgba.assign(static_cast<std::size_t>(width * height * 4), 0);
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      Rgb sum{0, 0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) / static_cast<float>(width);
          const float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) / static_cast<float>(height);
          Rgb c{0, 0, 0, 0};  // clear where no shape paints
          // The last shape that holds the point wins outright. A translucent colour replaces what
          // lies below it, alpha included, and is not blended with it.
          for (const Shape& s : shapes)
            if (s.inside(x, y)) c = s.color;
          // Colours weighted by their cover, so a clear sample does not darken an edge.
          for (std::size_t i = 0; i < 3; ++i) sum[i] += c[i] * c[3];
          sum[3] += c[3];
        }
      std::uint8_t* out = &t.rgba[static_cast<std::size_t>((py * width + px) * 4)];
      // Dividing by the summed alpha undoes the weighting. A pixel half opaque red and half clear
      // sums to 8 and 8, which gives red 255 and alpha 128. A fully clear pixel has no alpha to
      // divide by and stays black.
      for (std::size_t i = 0; i < 3; ++i)
        out[i] = static_cast<std::uint8_t>(sum[3] > 0 ? std::lround(sum[i] / sum[3] * 255) : 0);
      out[3] = static_cast<std::uint8_t>(std::lround(sum[3] / (kSamples * kSamples) * 255));
    }
  return t;
}

}  // namespace

std::vector<PaintedFlag> PaintFlags(const std::string& descriptionJson) {
  const Json description = Json::parse(descriptionJson);
  const auto size = Numbers(description.at("size"), 2, "size");
  const int width = static_cast<int>(size[0]), height = static_cast<int>(size[1]);
  if (width < 4 || height < 4 || width > 512 || height > 512) throw std::runtime_error("a flag is 4 to 512 pixels a side");
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  std::vector<PaintedFlag> out;
  for (const Json& flag : description.at("flags")) {
    const std::string path = flag.at("path").get<std::string>();
    try {
      std::vector<Shape> shapes;
      for (const Json& s : flag.at("shapes"))
        for (Shape& shape : ParseShape(s, aspect)) shapes.push_back(std::move(shape));
      out.push_back({path, Paint(shapes, width, height)});
    } catch (const std::exception& e) {
      throw std::runtime_error("flag " + path + ": " + e.what());
    }
  }
  return out;
}

}  // namespace tools
