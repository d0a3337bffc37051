#pragma once
// The UI's TrueType faces in ImGui's font atlas. DejaVu Sans (regular and bold) is baked
// at a ladder of pixel sizes scaled with the window (as the canvases scale), and each text is
// drawn with the smallest baked size at least as large as it needs, so glyphs are only
// ever shrunk a little, never blown up. Without the font files the UI falls back to
// ImGui's built-in face (logged once), so a missing package never stops the game.
#include <filesystem>
#include <optional>

struct ImFont;

namespace render {

// $REDIRAR_FONT_DIR, else the Debian fonts-dejavu-core folder.
std::filesystem::path FontDirectory();

// Fills the current ImGui context's atlas for a window `scale` times 720 pixels high;
// the window calls it again when its size changes much. False when it fell back to the
// built-in face.
bool LoadUiFonts(float scale);
// The scale LoadUiFonts wants for a drawable this many pixels high: steps of a quarter,
// so resizing a window does not re-bake the atlas every frame.
float FontScaleFor(float drawableHeight);

// The baked face for drawing at `pixels` (screen pixels); nullptr before LoadUiFonts.
ImFont* UiFont(float pixels, bool bold);

}  // namespace render
