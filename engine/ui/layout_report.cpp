/*
 * Measures where the visible texts and controls of the UI land on screen and checks each against
 * the panel behind it and against the window. LayoutReport finds the outermost canvases and sends
 * a Walker down each tree; the Walker carries the current scroll clip and the nearest drawn panel
 * from parent to child and appends an entry per text or control. LayoutFaults keeps the entries
 * that do not fit, and Describe turns one into a line of text.
 */
#include "engine/ui/layout_report.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text_metrics.h"

namespace engine {

namespace {

// Half a pixel of rounding either way is no fault a player could see.
constexpr float kSlack = 1.5f;

// Rects that do not meet give a zero width or height, never a negative one, which is what Add
// tests to drop hidden elements.
Rect Intersect(const Rect& a, const Rect& b) {
  const float x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  const float right = std::min(a.x + a.width, b.x + b.width), top = std::min(a.y + a.height, b.y + b.height);
  return {x, y, std::max(0.0f, right - x), std::max(0.0f, top - y)};
}

bool Within(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.width <= outer.x + outer.width + kSlack && inner.y + inner.height <= outer.y + outer.height + kSlack;
}

// Decides whether an object counts as a panel for what lies under it: only an enabled image that
// is not fully transparent does, so texts and polylines never become panels.
bool Draws(const GameObject& object) {
  for (const Graphic* g : object.GetComponents<Graphic>())
    if (g->Enabled() && g->DisplayedColor().a > 0 && dynamic_cast<const Image*>(g)) return true;
  return false;
}

std::string PathOf(const GameObject& object) {
  std::string path = object.Name();
  for (const GameObject* o = object.Parent(); o; o = o->Parent()) path = o->Name() + "/" + path;
  return path;
}

// Splits at line breaks and drops empty lines at the end, so "a\n\n" gives just "a". At least one
// line is always returned, even for empty text, and TextInkBox relies on that when it subtracts
// one from the line count.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

struct Walker {
  const TextMetrics& metrics;
  Rect window;
  std::vector<LayoutEntry>& out;

  // The box is cut to the clip before it is judged, so a row half scrolled out of a list is
  // checked by its visible part only.
  void Add(const GameObject& object, bool isText, Rect box, const std::optional<Rect>& clip, const GameObject* panel) {
    if (clip) {
      box = Intersect(box, *clip);
      if (box.width <= 0 || box.height <= 0) return;  // scrolled out of sight
    }
    LayoutEntry e;
    e.path = PathOf(object);
    e.isText = isText;
    e.box = box;
    if (panel) {
      e.panel = PathOf(*panel);
      // The pointer is not tested because Walk passes on as a panel only an object that has a
      // RectTransform.
      e.panelBox = panel->GetComponent<RectTransform>()->ScreenRect();
    } else {
      e.panelBox = window;
    }
    e.insidePanel = Within(box, e.panelBox);
    e.insideWindow = Within(box, window);
    out.push_back(std::move(e));
  }

  // Visits the object before its children, so entries come out parent first. An inactive object
  // ends the walk for its whole subtree, while one without a RectTransform adds nothing itself but
  // still passes clip and panel down.
  void Walk(const GameObject& object, std::optional<Rect> clip, const GameObject* panel) {
    if (!object.ActiveInHierarchy()) return;
    const auto* rect = object.GetComponent<RectTransform>();
    if (rect) {
      const Rect screen = rect->ScreenRect();
      const Canvas* canvas = rect->GetCanvas();
      // Font sizes are in canvas units, so they are multiplied by the canvas scale before being
      // measured against the screen rect.
      const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
      for (const Graphic* g : object.GetComponents<Graphic>()) {
        const auto* text = dynamic_cast<const Text*>(g);
        if (!text || !text->Enabled() || text->text.empty() || text->DisplayedColor().a <= 0) continue;
        Add(object, true,
            TextInkBox(text->text, screen, static_cast<float>(text->fontSize) * scale, static_cast<int>(text->alignment),
                       text->bold, text->wrap, metrics),
            clip, panel);
      }
      if (const auto* control = object.GetComponent<Selectable>(); control && control->Enabled() && GroupAlpha(object) > 0)
        Add(object, false, screen, clip, panel);
    }
    // The narrowed clip applies to the children only; the scroll view's own object is still judged
    // by the clip it was given. Nested views intersect, so an inner list shows no more than the
    // outer one lets through.
    std::optional<Rect> inner = clip;
    if (const auto* view = object.GetComponent<ScrollView>(); view && view->viewport) {
      const Rect port = view->viewport->ScreenRect();
      inner = clip ? Intersect(*clip, port) : port;
    }
    // Chosen after the object's own entries are added, so an element is never measured against its
    // own image.
    const GameObject* below = rect && Draws(object) ? &object : panel;
    for (const GameObject* child : object.Children()) Walk(*child, inner, below);
  }
};

std::string Box(const Rect& r) {
  char text[96];
  std::snprintf(text, sizeof text, "[%.0f %.0f %.0fx%.0f]", r.x, r.y, r.width, r.height);
  return text;
}

}  // namespace

// Fills each line greedily, breaking at spaces. With one unit per character and a width of 7, "go
// to pit" gives "go to" (5), since adding "pit" would make 9, and then "pit". A single word wider
// than the width stays whole on its own line, and an empty line stays as one empty line.
std::vector<std::string> WrapLines(const std::vector<std::string>& lines, float width,
                                   const std::function<float(const std::string&)>& measure) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::string current;
    for (std::size_t start = 0; start <= line.size();) {
      std::size_t end = line.find(' ', start);
      if (end == std::string::npos) end = line.size();
      const std::string word = line.substr(start, end - start);
      const std::string longer = current.empty() ? word : current + " " + word;
      if (!current.empty() && measure(longer) > width) {
        out.push_back(current);
        current = word;
      } else {
        current = longer;
      }
      start = end + 1;
    }
    out.push_back(current);
  }
  return out;
}

Rect TextInkBox(const std::string& text, Rect rect, float pixels, int alignment, bool bold, bool wrap,
                const TextMetrics& metrics) {
  std::vector<std::string> lines = Lines(text);
  if (wrap)
    lines = WrapLines(lines, rect.width, [&](const std::string& line) { return metrics.LineWidth(line, pixels, bold); });
  float width = 0;
  for (const std::string& line : lines) width = std::max(width, metrics.LineWidth(line, pixels, bold));
  // The painter's line pitch: 1.3 font sizes, the last line one font size high.
  const float height = pixels * 1.3f * static_cast<float>(lines.size() - 1) + pixels;
  // The anchors run row by row, three to a row, so the remainder picks the column and the quotient
  // the row. MiddleCenter is 4, which gives 0.5 for both.
  const float column = static_cast<float>(alignment % 3) / 2;  // left, centre, right
  const float row = static_cast<float>(alignment / 3) / 2;     // upper, middle, lower
  // The y axis points up, so the top edge is y plus height. Two lines at 20 pixels are 46 high;
  // centred in a rect 100 high at y 0, their top is at 73 and their bottom at 27.
  const float top = rect.y + rect.height - (rect.height - height) * row;
  return {rect.x + (rect.width - width) * column, top - height, width, height};
}

std::vector<LayoutEntry> LayoutReport(Engine& engine, const TextMetrics& metrics) {
  std::vector<const Canvas*> roots;
  for (Scene* scene : {&engine.ProcessScene(), &engine.ActiveScene()})
    for (const Canvas* canvas : scene->FindComponents<Canvas>()) {
      const GameObject* parent = canvas->gameObject().Parent();
      // A canvas below another is skipped here because the walk from the outer one reaches it, and
      // its elements would otherwise be listed twice.
      if (canvas->Enabled() && !(parent && parent->GetComponentInParent<Canvas>())) roots.push_back(canvas);
    }
  // Lower canvases come first, in drawing order; the stable sort leaves equal ones in the order
  // found, process scene before active scene.
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<LayoutEntry> out;
  for (const Canvas* canvas : roots) {
    const Vector2 size = canvas->ScreenSize();
    Walker walker{metrics, {0, 0, size.x, size.y}, out};
    walker.Walk(canvas->gameObject(), std::nullopt, nullptr);
  }
  return out;
}

std::vector<LayoutEntry> LayoutFaults(Engine& engine, const TextMetrics& metrics) {
  std::vector<LayoutEntry> faults = LayoutReport(engine, metrics);
  std::erase_if(faults, [](const LayoutEntry& e) { return e.Fits(); });
  return faults;
}

std::string Describe(const LayoutEntry& e) {
  std::string line = std::string(e.isText ? "text " : "control ") + e.path + " " + Box(e.box);
  // An empty panel path means the element had no panel and was measured against the window, so the
  // window is named instead.
  if (!e.insidePanel) line += " outside its panel " + (e.panel.empty() ? std::string("(the window)") : e.panel) + " " + Box(e.panelBox);
  if (!e.insideWindow) line += std::string(e.insidePanel ? "" : " and") + " outside the window";
  return line;
}

}  // namespace engine
