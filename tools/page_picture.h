#pragma once
// A UI page as a PNG, for tools that write what the game would show: the page's
// rectangles, lines and texts painted in the order the game paints them (parents first, then
// their children in order), texts in DejaVu Sans from the system's fonts. Without that
// font the picture is written without its texts and a warning says so.
#include <string>

namespace engine {
class GameObject;
}

namespace tools {

// `root` carries the page's canvas; its screen becomes width x height pixels. Throws
// std::runtime_error when the file cannot be written.
void WritePagePicture(engine::GameObject& root, int width, int height, const std::string& path);

}  // namespace tools
