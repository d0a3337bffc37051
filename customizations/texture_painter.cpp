/*
 * Paints RGBA pictures from a JSON description and encodes pictures as PNG. PaintTextures parses
 * the text and hands each entry to Paint, which visits every texel and blends the layers in their
 * listed order. Coverage gives a layer's weight there, from Shape and the optional clip. Faults in
 * the description come out as std::runtime_error, those of the JSON library included.
 */
#include "customizations/texture_painter.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace Kestrix::Customizations {

namespace {

using nlohmann::json;
constexpr float kPi = 3.14159265f;

// Distance is negative inside a shape and positive outside. The border itself gives 0.5, and the
// ramp is one `edge` wide: with edge 0.01, a distance of 0.0025 gives 0.25 and 0.005 gives 0.
float Smooth(float edge, float distance) {
  // About one texel of soft edge, so the masks do not shimmer when scaled down.
  return std::clamp(0.5f - distance / edge, 0.0f, 1.0f);
}

// Stays in 0 to 1 below zero too, -0.25 giving 0.75, so patterns repeat evenly when a slant makes
// the coordinate negative.
float Fract(float x) { return x - std::floor(x); }

float Shape(const json& s, float u, float v, float texel, float aspect);

// How much of a layer covers texel centre (u, v), 0 to 1: its shape, cut to its clip
// rectangle [u0, v0, u1, v1] where it has one. `aspect` is the picture's width over its
// height, so a circle stays round on a wide picture.
float Coverage(const json& s, float u, float v, float texel, float aspect) {
  float c = Shape(s, u, v, texel, aspect);
  if (c > 0 && s.contains("clip")) {
    const auto r = s.at("clip").get<std::vector<float>>();
    if (r.size() != 4) throw std::runtime_error("A layer's clip is four numbers");
    // The largest of the four signed distances is positive as soon as the texel lies beyond one
    // side, so the clip needs no separate corner case.
    c *= Smooth(texel, std::max({r[0] - u, u - r[2], r[1] - v, v - r[3]}));
  }
  return c;
}

float Shape(const json& s, float u, float v, float texel, float aspect) {
  const std::string shape = s.at("shape").get<std::string>();
  const bool alongV = s.value("axis", "u") == "v";
  const float a = alongV ? v : u, b = alongV ? u : v;  // a: the axis the shape runs across
  if (shape == "band") {
    const float from = s.at("from").get<float>(), to = s.at("to").get<float>();
    // Inside the band both differences are negative: from 0.2 to 0.4 at 0.25 gives max(-0.05,
    // -0.15), 0.05 inside the nearer border.
    const float d = std::max(from - a, a - to);
    return Smooth(texel, d);
  }
  if (shape == "stripes") {
    const float period = s.at("period").get<float>(), duty = s.value("duty", 0.5f);
    const float slant = s.value("slant", 0.0f);
    const float t = Fract((a + b * slant) / period);
    // Measures from the stripe's middle, then multiplies by the period to return to texture units,
    // which Smooth expects. With period 0.2 and duty 0.5, t = 0.6 gives (0.35 - 0.25) * 0.2 =
    // 0.02, outside the stripe.
    const float d = (std::abs(t - duty / 2) - duty / 2) * period;
    return Smooth(texel, d);
  }
  if (shape == "chevrons") {
    const float period = s.at("period").get<float>(), width = s.value("width", 0.3f);
    // The distance from the middle line bends each stripe into a symmetric V; at the default slope
    // its ends lie 0.3 lower along a than its tip.
    const float t = Fract((a + std::abs(b - 0.5f) * s.value("slope", 0.6f)) / period);
    const float d = (std::abs(t - width / 2) - width / 2) * period;
    const float from = s.value("from", 0.0f), to = s.value("to", 1.0f);
    return Smooth(texel, d) * Smooth(texel, std::max(from - a, a - to));
  }
  if (shape == "checker") {
    const float cells = s.at("cells").get<float>();
    const float from = s.value("from", 0.0f), to = s.value("to", 1.0f);
    // There are half as many cells along b as along a. With 8 cells, a = 0.3 and b = 0.6 give 2
    // and 2, an even sum, so the cell is filled.
    const int i = static_cast<int>(std::floor(a * cells)), j = static_cast<int>(std::floor(b * cells / 2));
    return ((i + j) % 2 == 0 ? 1.0f : 0.0f) * Smooth(texel, std::max(from - a, a - to));
  }
  if (shape == "box") {
    const float u0 = s.at("u0").get<float>(), v0 = s.at("v0").get<float>(), u1 = s.at("u1").get<float>(),
                v1 = s.at("v1").get<float>();
    return Smooth(texel, std::max({u0 - u, u - u1, v0 - v, v - v1}));
  }
  if (shape == "circle") {
    // r in units of the picture's height.
    const float cu = s.at("u").get<float>(), cv = s.at("v").get<float>(), r = s.at("r").get<float>();
    const float d = std::hypot((u - cu) * aspect, v - cv) - r;
    const float ring = s.value("ring", 0.0f);
    // A ring grows inward from r: distances between -ring and 0 are covered, so r stays the outer
    // radius.
    return ring > 0 ? Smooth(texel, std::abs(d + ring / 2) - ring / 2) : Smooth(texel, d);
  }
  if (shape == "wave") {
    const float centre = s.at("centre").get<float>(), amplitude = s.at("amplitude").get<float>();
    const float period = s.at("period").get<float>(), thickness = s.at("thickness").get<float>();
    const float line = centre + amplitude * std::sin(2 * kPi * a / period);
    // Thickness is measured along b, not square to the line, so steep stretches look thinner.
    return Smooth(texel, std::abs(b - line) - thickness / 2);
  }
  if (shape == "flames") {
    // Tongues licking back from the nose: a jagged edge along u.
    const float reach = s.at("reach").get<float>(), tongues = s.at("tongues").get<float>();
    // The edge moves between 65% and 100% of reach, 0.325 to 0.5 for a reach of 0.5; the absolute
    // sine makes one tongue per half wave.
    const float edge = reach * (0.65f + 0.35f * std::abs(std::sin(kPi * b * tongues)));
    return Smooth(texel, a - edge);
  }
  if (shape == "spokes") {
    // Radial spokes about the picture's centre, for wheels.
    const float count = s.at("count").get<float>(), width = s.value("width", 0.3f);
    // Turns the angle into a fraction of a full turn, 0 to 1, so that multiplying by count numbers
    // the spokes.
    const float angle = std::atan2(v - 0.5f, u - 0.5f) / (2 * kPi) + 0.5f;
    const float t = Fract(angle * count);
    const float r = std::hypot(u - 0.5f, v - 0.5f);
    const float inner = s.value("inner", 0.1f), outer = s.value("outer", 0.45f);
    // The spoke's sides are measured in fractions of the spacing between spokes, so their softness
    // depends on count rather than on texel size; the inner and outer ends use texels.
    return Smooth(1.0f / count / 8, std::abs(t - 0.5f) - width / 2) * Smooth(texel, std::max(inner - r, r - outer));
  }
  if (shape == "dots") {
    const float period = s.at("period").get<float>(), r = s.at("r").get<float>();
    const float du = Fract(a / period) - 0.5f, dv = Fract(b / period) - 0.5f;
    return Smooth(texel, std::hypot(du, dv) * period - r);
  }
  throw std::runtime_error("Unknown shape \"" + shape + "\"");
}

int ChannelOf(const std::string& name) {
  if (name == "R") return 0;
  if (name == "G") return 1;
  if (name == "B") return 2;
  throw std::runtime_error("Unknown mask channel \"" + name + "\"");
}

Redirar::Texture Paint(const json& t, int size) {
  Redirar::Texture tex;
  // A picture shown larger than the textures (a trophy, a promotion) is painted at its
  // own size.
  tex.width = t.value("width", size);
  tex.height = t.value("height", size);
  // Checked before the buffer is allocated, since an entry's own width and height replace the size
  // PaintTextures has checked.
  if (tex.width < 8 || tex.width > 2048 || tex.height < 8 || tex.height > 2048)
    throw std::runtime_error("Texture size must be 8 to 2048");
  const bool overlay = t.value("kind", "decal") == "addon";
  // A decal's texels start as bare main colour; an add-on starts transparent.
  tex.rgba.assign(static_cast<std::size_t>(tex.width) * static_cast<std::size_t>(tex.height) * 4, 0);
  // Uses the longer side, so a 256 by 128 picture has an edge width of 1/256.
  const float texel = 1.0f / static_cast<float>(std::max(tex.width, tex.height));
  const float aspect = static_cast<float>(tex.width) / static_cast<float>(tex.height);
  for (int y = 0; y < tex.height; ++y)
    for (int x = 0; x < tex.width; ++x) {
      // Samples texel centres: in a picture 8 wide the first u is 0.0625, not 0.
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(tex.width),
                  v = (static_cast<float>(y) + 0.5f) / static_cast<float>(tex.height);
      float px[4] = {0, 0, 0, overlay ? 0.0f : 1.0f};
      for (const json& layer : t.at("layers")) {
        const float c = Coverage(layer, u, v, texel, aspect);
        if (c <= 0) continue;
        if (overlay) {
          const auto rgba = layer.at("rgba").get<std::vector<float>>();
          if (rgba.size() != 4) throw std::runtime_error("An add-on layer's rgba is four numbers");
          const float alpha = rgba[3] * c;
          for (int k = 0; k < 3; ++k) px[k] = px[k] * (1 - alpha) + rgba[static_cast<std::size_t>(k)] * alpha;
          // Alpha builds up without passing 1: a layer of 0.5 over 0.5 gives 0.75.
          px[3] = px[3] + alpha * (1 - px[3]);
        } else {
          // Later layers paint over earlier ones: their channel takes the texel.
          const int ch = ChannelOf(layer.at("channel").get<std::string>());
          // Fading all three channels before adding c keeps their sum at 1 or less: a quarter of
          // green over full red leaves 0.75 red and 0.25 green.
          for (int k = 0; k < 3; ++k) px[k] *= (1 - c);
          px[ch] += c;
        }
      }
      std::uint8_t* out =
          &tex.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(tex.width) + static_cast<std::size_t>(x)) * 4];
      for (int k = 0; k < 4; ++k) out[k] = static_cast<std::uint8_t>(std::lround(std::clamp(px[k], 0.0f, 1.0f) * 255));
    }
  return tex;
}

}  // namespace

std::vector<PaintedTexture> PaintTextures(const std::string& descriptionJson) {
  std::vector<PaintedTexture> out;
  // Only JSON errors are reworded here; the painter's own runtime errors pass through with their
  // message unchanged.
  try {
    const json d = json::parse(descriptionJson);
    const int size = d.value("size", 128);
    if (size < 8 || size > 1024) throw std::runtime_error("Texture size must be 8 to 1024");
    for (const json& t : d.at("textures")) out.push_back({t.at("path").get<std::string>(), Paint(t, size)});
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("Invalid texture description: ") + e.what());
  }
  return out;
}

std::vector<std::uint8_t> EncodePng(const Redirar::Texture& t) {
  std::vector<std::uint8_t> bytes;
  // The library takes a plain function pointer, so the lambda captures nothing and receives the
  // vector through context. Appending suits output that arrives in one piece or several.
  auto sink = [](void* context, void* data, int size) {
    auto* b = static_cast<std::vector<std::uint8_t>*>(context);
    b->insert(b->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  };
  if (!stbi_write_png_to_func(sink, &bytes, t.width, t.height, 4, t.rgba.data(), t.width * 4))
    throw std::runtime_error("The texture could not be written as PNG");
  return bytes;
}

}  // namespace Kestrix::Customizations
