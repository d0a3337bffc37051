#pragma once
// Where every visible text and control of the UI now shown lies: inside the panel it
// sits on and inside the window, or not. This checks the layout model, not pixels: a
// text's box is the ink its face sets (TextMetrics) placed by its alignment, wrapped as
// the painter wraps it; a control's box is its rect. A panel is the nearest ancestor that
// draws a background (a visible image), the window when there is none. What scrolls in a
// view counts only where its viewport shows it, and a row scrolled out of sight not at
// all. Tests and the scripted player read it at every screen size they try.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/rect_transform.h"

namespace engine {

class Engine;
class TextMetrics;

struct LayoutEntry {
  std::string path;   // from the canvas down, "MainMenuCanvas/Content/Credits/Title"
  bool isText = false;
  Rect box;           // screen pixels, the part its viewport shows
  std::string panel;  // the panel's path, "" for the window
  Rect panelBox;
  bool insidePanel = true;
  bool insideWindow = true;
  bool Fits() const { return insidePanel && insideWindow; }
};

// Every visible text and control of the engine's process and active scenes, in painting order.
std::vector<LayoutEntry> LayoutReport(Engine& engine, const TextMetrics& metrics);
// Only those that do not fit.
std::vector<LayoutEntry> LayoutFaults(Engine& engine, const TextMetrics& metrics);
// "text MainMenuCanvas/... [x y w h] outside its panel MainMenuCanvas/... [x y w h]".
std::string Describe(const LayoutEntry& entry);

// Each line broken between words so none is wider than `width` as `measure` sets it (a
// word wider than that keeps a line of its own): how the painter wraps a text.
std::vector<std::string> WrapLines(const std::vector<std::string>& lines, float width,
                                   const std::function<float(const std::string&)>& measure);

// The box a text's ink covers in `rect` (screen pixels) at `pixels` font size.
Rect TextInkBox(const std::string& text, Rect rect, float pixels, int alignment, bool bold, bool wrap,
                const TextMetrics& metrics);

}  // namespace engine
