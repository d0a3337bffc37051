#pragma once
// The frame just drawn, read back from OpenGL and written as a PNG: for the smoke test
// and for players who want a picture of their lap.
#include <filesystem>

namespace render {

// Reads the current framebuffer (`width` x `height` pixels). False, with the reason
// logged, when the file cannot be written.
bool SaveScreenshot(const std::filesystem::path& file, int width, int height);

}  // namespace render
