/*
 * Bakes the UI's faces into ImGui's atlas and picks among them by pixel size. LoadUiFonts rebuilds
 * the atlas and the `baked` list together, and UiFont searches that list, which relies on its
 * ascending order. FontScaleFor gives the scale to load with.
 */
#include "render/ui_fonts.h"

#include <imgui.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace render {
namespace {

// Pixel sizes for a 720-pixel-high window; the HUD's smallest labels to the menu's titles.
constexpr std::array<float, 8> kLadder{13, 17, 22, 28, 36, 48, 64, 88};

struct Baked {
  float pixels;
  ImFont* regular;
  ImFont* bold;
};
// The fonts belong to ImGui's atlas, so these pointers die when it is cleared; the list is emptied
// in the same step.
std::vector<Baked> baked;

// Latin-1 plus the punctuation, the euro of the store's prices, arrows, maths signs, shapes and
// marks the menus use (— … € ◀ ▶ − ★ ✓ ✗).
const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x20AC, 0x20AC, 0x2190, 0x21FF, 0x2200, 0x22FF, 0x25A0, 0x25FF,
                           0x2600, 0x26FF, 0x2700, 0x27BF, 0};

}  // namespace

std::filesystem::path FontDirectory() {
  if (const char* dir = std::getenv("REDIRAR_FONT_DIR"); dir && *dir) return dir;
  return "/usr/share/fonts/truetype/dejavu";
}

bool LoadUiFonts(float scale) {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  baked.clear();
  const std::filesystem::path regular = FontDirectory() / "DejaVuSans.ttf";
  const std::filesystem::path bold = FontDirectory() / "DejaVuSans-Bold.ttf";
  // The error_code overload keeps a failed lookup from throwing; it just counts as not found.
  std::error_code ignored;
  if (!std::filesystem::exists(regular, ignored) || !std::filesystem::exists(bold, ignored)) {
    spdlog::warn("No DejaVu fonts in {} (install fonts-dejavu-core): the UI uses a plain built-in face",
                 FontDirectory().string());
    ImFont* fallback = io.Fonts->AddFontDefault();
    // This single entry answers requests of every size, in both weights.
    baked.push_back({13, fallback, fallback});
    return false;
  }
  ImFontConfig config;
  config.OversampleH = 2;
  config.OversampleV = 1;
  for (const float size : kLadder) {
    const float pixels = std::round(size * scale);
    ImFont* r = io.Fonts->AddFontFromFileTTF(regular.c_str(), pixels, &config, kRanges);
    ImFont* b = io.Fonts->AddFontFromFileTTF(bold.c_str(), pixels, &config, kRanges);
    baked.push_back({pixels, r, b});
  }
  io.FontDefault = baked[1].regular;
  return true;
}

float FontScaleFor(float drawableHeight) {
  // A height of 800 gives 1.11, which rounds to 1.0; 1080 gives exactly 1.5.
  const float scale = std::round(drawableHeight / 720.0f * 4) / 4;
  return std::clamp(scale, 0.5f, 4.0f);
}

ImFont* UiFont(float pixels, bool bold) {
  if (baked.empty()) return nullptr;
  // The 5% slack accepts a slightly small face: at scale 1, 17.5 pixels still uses the 17 face,
  // while 18 moves up to 22. Requests beyond the ladder get the largest.
  for (const Baked& b : baked)
    if (b.pixels >= pixels * 0.95f) return bold ? b.bold : b.regular;
  return bold ? baked.back().bold : baked.back().regular;
}

}  // namespace render
