/*
 * Copies the framebuffer bound for reading back from OpenGL, turns it upright and opaque, and
 * writes it as a PNG, so it needs a current context and a finished frame.
 */
#include "render/screenshot.h"

#include <spdlog/spdlog.h>
#include <stb_image_write.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "render/gl.h"

namespace render {

bool SaveScreenshot(const std::filesystem::path& file, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  std::vector<std::uint8_t> pixels(w * h * 4);
  // Rows must be packed tight to fit the buffer: an alignment of 8 would pad rows of an odd width
  // past its end.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // OpenGL's rows run bottom up, PNG's top down.
  std::vector<std::uint8_t> flipped(pixels.size());
  // With h = 3, row 0 takes row 2, row 1 stays and row 2 takes row 0.
  for (std::size_t y = 0; y < h; ++y) std::memcpy(&flipped[y * w * 4], &pixels[(h - 1 - y) * w * 4], w * 4);
  // The window's alpha is whatever blending left there; a picture is opaque.
  for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  std::error_code ec;
  // A failure here is not reported through ec; it shows when the write below fails.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!stbi_write_png(file.string().c_str(), width, height, 4, flipped.data(), width * 4)) {
    spdlog::error("Could not write the screenshot {}", file.string());
    return false;
  }
  spdlog::info("Screenshot written to {}", file.string());
  return true;
}

}  // namespace render
