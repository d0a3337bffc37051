/*
 * Turns the active UI objects into one flat list of draw items and paints such a list onto an
 * ImGui draw list. CollectUiDraws picks the root canvases, sorts them and lets Walk append each
 * tree to a single vector, so an item's position in that vector is its painting order. PaintUi
 * goes through the items front to back, sets a clip rectangle around those that carry one, and
 * leaves the drawing to PaintItem. Items hold screen pixels with y growing upwards; the painting
 * half alone flips y and applies the points-per-pixel factor.
 */
#include "render/ui_painter.h"

#include "engine/ui/runtime_pictures.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>

#include "engine/engine.h"
#include "render/ui_fonts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_report.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "scenes/race_interface_behaviour.h"

namespace render {

namespace {

// Rects that do not meet give a zero size instead of a negative one: spans 0 to 100 and 150 to 200
// give right - x = -50, which becomes width 0.
engine::Rect Intersect(const engine::Rect& a, const engine::Rect& b) {
  const float x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  const float right = std::min(a.x + a.width, b.x + b.width), top = std::min(a.y + a.height, b.y + b.height);
  return {x, y, std::max(0.0f, right - x), std::max(0.0f, top - y)};
}

// Appends the object's own items, then its children's, then its focus ring. An inactive object
// drops its whole subtree, while one without a RectTransform draws nothing itself but still has
// its children walked.
void Walk(const engine::GameObject& object, std::vector<UiDrawItem>& out, std::optional<engine::Rect> clip = {}) {
  if (!object.ActiveInHierarchy()) return;
  const auto* rect = object.GetComponent<engine::RectTransform>();
  // Remembers where this object's items begin, so the clip can later be set on them without
  // touching what earlier objects appended.
  const std::size_t first = out.size();
  if (rect) {
    const engine::Canvas* canvas = rect->GetCanvas();
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    for (const engine::Graphic* g : object.GetComponents<engine::Graphic>()) {
      if (!g->Enabled()) continue;
      UiDrawItem item;
      item.rect = rect->ScreenRect();
      item.color = g->DisplayedColor();
      // A fully transparent graphic costs only its own item; the object's other graphics and its
      // children are still visited.
      if (item.color.a <= 0) continue;
      if (const auto* text = dynamic_cast<const engine::Text*>(g)) {
        if (text->text.empty()) continue;
        item.kind = UiDrawItem::Kind::Text;
        item.text = text->text;
        item.fontSize = static_cast<float>(text->fontSize) * scale;
        item.alignment = text->alignment;
        item.bold = text->bold;
        item.wrap = text->wrap;
      } else if (const auto* image = dynamic_cast<const engine::Image*>(g)) {
        if (image->HasMaterialFloat("_Length")) {
          item.kind = UiDrawItem::Kind::Arc;
          item.arcStart = image->GetMaterialFloat("_Angle");
          item.arcLength = image->GetMaterialFloat("_Length");
          item.arcTrack = image->GetMaterialFloat("_Track");
          item.lineWidth = image->GetMaterialFloat("_Thickness", 8) * scale;
          // An arc leaves before the fill amount, corner radius, sprite and outline are looked at,
          // so none of them affects a gauge.
          out.push_back(std::move(item));
          continue;
        }
        // A filled bar empties from the right.
        item.rect.width *= image->FillAmount();
        if (item.rect.width <= 0) continue;
        item.rounding = image->cornerRadius * scale;
        item.sprite = image->sprite;
        if (image->outlineWidth > 0) {
          // The copy is taken after the width was cut to the fill amount, so the border encloses
          // just the filled part. It is pushed second to lie over the fill.
          UiDrawItem border = item;
          border.kind = UiDrawItem::Kind::Outline;
          border.color = image->outlineColor;
          // Dividing the displayed alpha by the image's own alpha and tint leaves the fade that
          // came from elsewhere. With own alpha 0.8, tint alpha 1 and displayed alpha 0.4 the
          // border's alpha is halved. The floor prevents division by zero.
          border.color.a *= item.color.a / std::max(image->GetColor().a * image->Tint().a, 1e-6f);
          border.lineWidth = image->outlineWidth * scale;
          out.push_back(std::move(item));
          out.push_back(std::move(border));
          continue;
        }
      } else if (const auto* line = dynamic_cast<const engine::Polyline*>(g)) {
        item.kind = UiDrawItem::Kind::Polyline;
        item.closed = line->closed;
        item.lineWidth = line->width * scale;
        // Points are fractions of the rect: x = 0.5 in a rect at 100 with width 200 lands on pixel
        // 200.
        for (const engine::Vector2 p : line->points)
          item.points.push_back({item.rect.x + p.x * item.rect.width, item.rect.y + p.y * item.rect.height});
        if (item.points.size() < 2) continue;
      }
      // A graphic that matched none of the casts also arrives here and keeps the default kind, a
      // plain Rect in its displayed colour.
      out.push_back(std::move(item));
    }
    if (const auto* map = object.GetComponent<Race::MiniMap>(); map && map->Enabled()) {
      const engine::Rect area = rect->ScreenRect();
      auto toScreen = [&](engine::Vector2 p) {
        return engine::Vector2{area.x + p.x * area.width, area.y + p.y * area.height};
      };
      UiDrawItem outline;
      outline.kind = UiDrawItem::Kind::Polyline;
      outline.color = {0.85f, 0.85f, 0.9f, 0.9f};
      for (const engine::Vector2 p : map->Outline()) outline.points.push_back(toScreen(p));
      // A track of fewer than two points has no line to draw, but the car's dot is still added.
      // The line width stays 0, which PaintItem replaces with its default.
      if (outline.points.size() > 1) out.push_back(std::move(outline));
      UiDrawItem car;
      car.kind = UiDrawItem::Kind::Dot;
      car.color = {0.9f, 0.3f, 0.15f, 1};
      car.points.push_back(toScreen(map->CarPoint()));
      out.push_back(std::move(car));
    }
  }
  // What scrolls inside a view shows only through its viewport.
  std::optional<engine::Rect> inner = clip;
  // The scroll view itself keeps the outer clip and only its descendants get the narrower one.
  // Nested views intersect, so an inner viewport cannot show anything outside the outer one.
  if (const auto* view = object.GetComponent<engine::ScrollView>(); view && view->viewport) {
    const engine::Rect port = view->viewport->ScreenRect();
    inner = clip ? Intersect(*clip, port) : port;
  }
  // This must run before the recursion: afterwards the range would include the children's items
  // and overwrite their narrower clips.
  for (std::size_t i = first; i < out.size(); ++i) out[i].clip = clip;
  for (const engine::GameObject* child : object.Children()) Walk(*child, out, inner);
  if (rect)
    if (const auto* control = object.GetComponent<engine::Selectable>(); control && control->Focused()) {
      const engine::Canvas* canvas = rect->GetCanvas();
      const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
      UiDrawItem ring;
      ring.kind = UiDrawItem::Kind::Outline;
      const engine::Rect r = rect->ScreenRect();
      const float grow = 4 * scale;
      ring.rect = {r.x - grow, r.y - grow, r.width + 2 * grow, r.height + 2 * grow};
      ring.color = kFocusRing;
      ring.lineWidth = 3 * scale;
      const auto* image = dynamic_cast<const engine::Image*>(control->targetGraphic);
      // The corner radius grows by the same distance as the rect, so the ring runs parallel to the
      // image's corners: radius 8 at scale 1 becomes 12.
      ring.rounding = (image ? image->cornerRadius : 0) * scale + grow;
      out.push_back(std::move(ring));
    }
}

ImU32 ToImGui(engine::Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

}  // namespace

std::vector<UiDrawItem> CollectUiDraws(engine::Engine& engine) {
  std::vector<engine::Canvas*> roots;
  // The process scene comes first, so at an equal sorting order its canvases end up beneath those
  // of the active scene.
  for (engine::Scene* scene : {&engine.ProcessScene(), &engine.ActiveScene()})
    for (engine::Canvas* canvas : scene->FindComponents<engine::Canvas>()) {
      const engine::GameObject* parent = canvas->gameObject().Parent();
      // A canvas below another canvas is reached when Walk descends from the outer one; listing it
      // as a root too would draw it twice.
      if (canvas->Enabled() && !(parent && parent->GetComponentInParent<engine::Canvas>())) roots.push_back(canvas);
    }
  // Bottom first; among equals the one made later paints over the others.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const engine::Canvas* a, const engine::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<UiDrawItem> items;
  for (const engine::Canvas* canvas : roots) Walk(canvas->gameObject(), items);
  return items;
}

namespace {

// Declared ahead because PaintUi calls it before its definition. Both blocks reopen the same
// unnamed namespace, so the two signatures must stay identical.
void PaintItem(const UiDrawItem& item, ImDrawList& drawList, float screenHeight, float k,
               const std::function<unsigned(const std::string&)>& pictures);
}  // namespace

void PaintUi(const std::vector<UiDrawItem>& items, ImDrawList& drawList, float screenHeight, float pointsPerPixel,
             const std::function<unsigned(const std::string&)>& pictures) {
  const float k = pointsPerPixel;
  for (const UiDrawItem& item : items) {
    if (item.clip) {
      const engine::Rect& c = *item.clip;
      // Flipping y swaps the edges: on a 720 pixel screen at factor 1, a clip at y = 100 with
      // height 50 runs from 570 to 620. The last argument intersects it with the clip already on
      // the draw list.
      drawList.PushClipRect(ImVec2(c.x * k, (screenHeight - (c.y + c.height)) * k), ImVec2((c.x + c.width) * k, (screenHeight - c.y) * k),
                            true);
    }
    PaintItem(item, drawList, screenHeight, k, pictures);
    if (item.clip) drawList.PopClipRect();
  }
}

namespace {
// Each kind returns from its own branch and text is whatever remains, so a new kind needs a branch
// before the font is chosen or it will be painted as text.
void PaintItem(const UiDrawItem& item, ImDrawList& drawList, float screenHeight, float k,
               const std::function<unsigned(const std::string&)>& pictures) {
  {
    const ImVec2 min(item.rect.x * k, (screenHeight - (item.rect.y + item.rect.height)) * k);
    const ImVec2 max((item.rect.x + item.rect.width) * k, (screenHeight - item.rect.y) * k);
    if (item.kind == UiDrawItem::Kind::Rect) {
      // Calling an empty std::function throws, so the default `pictures` has to be ruled out
      // before the call.
      if (!item.sprite.empty() && pictures)
        if (const unsigned texture = pictures(item.sprite)) {
          // The picture keeps its aspect, centred in the rect: the shipped icons are
          // square; a picture made at run time says its own.
          float aspect = 1;
          if (const engine::RuntimePicture* made = engine::FindRuntimePicture(item.sprite))
            aspect = static_cast<float>(made->width) / static_cast<float>(made->height);
          const float w = max.x - min.x, h = max.y - min.y;
          // Takes the largest size of that aspect that fits: a 100 x 40 rect with aspect 1 gives
          // 40 x 40, with aspect 2 it gives 80 x 40.
          const float pw = std::min(w, h * aspect), ph = pw / aspect;
          const ImVec2 a(min.x + (w - pw) / 2, min.y + (h - ph) / 2);
          drawList.AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)), a,
                            ImVec2(a.x + pw, a.y + ph), ImVec2(0, 0), ImVec2(1, 1), ToImGui(item.color));
          return;
        }
      drawList.AddRectFilled(min, max, ToImGui(item.color), item.rounding * k);
      return;
    }
    if (item.kind == UiDrawItem::Kind::Outline) {
      // Inside the rect, so neighbours' borders never overlap.
      const float half = item.lineWidth * k / 2;
      // ImGui centres a stroke on its path, so the path moves in by half the width and the radius
      // shrinks with it: radius 8 and width 2 give a path of radius 7.
      drawList.AddRect(ImVec2(min.x + half, min.y + half), ImVec2(max.x - half, max.y - half), ToImGui(item.color),
                       std::max(item.rounding * k - half, 0.0f), ImDrawFlags_None, item.lineWidth * k);
      return;
    }
    auto toImGui = [&](engine::Vector2 p) { return ImVec2(p.x * k, (screenHeight - p.y) * k); };
    if (item.kind == UiDrawItem::Kind::Polyline) {
      std::vector<ImVec2> points;
      for (const engine::Vector2 p : item.points) points.push_back(toImGui(p));
      drawList.AddPolyline(points.data(), static_cast<int>(points.size()), ToImGui(item.color),
                           item.closed ? ImDrawFlags_Closed : ImDrawFlags_None, (item.lineWidth > 0 ? item.lineWidth : 2) * k);
      return;
    }
    if (item.kind == UiDrawItem::Kind::Arc) {
      const ImVec2 centre((min.x + max.x) / 2, (min.y + max.y) / 2);
      const float thick = item.lineWidth * k;
      // Half the stroke is taken off so that its outer edge touches the shorter side: 100 x 80
      // with thickness 8 gives radius 36.
      const float radius = std::min(max.x - min.x, max.y - min.y) / 2 - thick / 2;
      // ImGui's angles run clockwise from the right on a screen whose y grows downwards.
      auto stroke = [&](float length, ImU32 colour) {
        // Skips an empty gauge, and a rect too small to hold the stroke, whose radius would be
        // zero or negative.
        if (length <= 0.001f || radius <= 0) return;
        const int segments = std::max(4, static_cast<int>(length * 12));
        // Negating the start turns a counter-clockwise angle into ImGui's clockwise one; adding
        // the length then sweeps clockwise.
        drawList.PathArcTo(centre, radius, -item.arcStart, -item.arcStart + length, segments);
        drawList.PathStroke(colour, ImDrawFlags_None, thick);
      };
      stroke(item.arcTrack, ToImGui({1, 1, 1, 0.12f * item.color.a}));
      stroke(item.arcLength, ToImGui(item.color));
      return;
    }
    if (item.kind == UiDrawItem::Kind::Dot) {
      // front() needs at least one point; Walk gives a dot exactly one.
      drawList.AddCircleFilled(toImGui(item.points.front()), 5 * k, ToImGui(item.color));
      return;
    }
    ImFont* font = UiFont(item.fontSize, item.bold);
    if (!font) font = ImGui::GetFont();
    // Line by line, so every line of a centred or right-aligned block takes the alignment.
    const float size = item.fontSize * k;
    const float lineHeight = size * 1.3f;
    std::vector<std::string> lines;
    // The last piece is added before the loop ends, so even an empty text yields one line. A
    // trailing newline yields an empty last line, which is dropped below so it does not shift the
    // block.
    for (std::size_t start = 0;;) {
      const std::size_t end = item.text.find('\n', start);
      lines.push_back(item.text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    // Wrapping measures with the font and size used for drawing, and against the scaled width, so
    // the breaks match what is painted.
    if (item.wrap)
      lines = engine::WrapLines(lines, max.x - min.x,
                                [&](const std::string& line) { return font->CalcTextSizeA(size, FLT_MAX, 0, line.c_str()).x; });
    // The value counts across rows of three: 4 gives column 1 and row 1, so both factors become
    // 0.5 and the text is centred both ways.
    const int a = static_cast<int>(item.alignment);
    const float column = static_cast<float>(a % 3) / 2;  // left, centre, right
    const float row = static_cast<float>(a / 3) / 2;     // upper, middle, lower
    // The last line counts without spacing below it: three lines of size 20 take 2 * 26 + 20 = 72.
    const float blockHeight = lineHeight * static_cast<float>(lines.size() - 1) + size;
    float y = min.y + (max.y - min.y - blockHeight) * row;
    for (const std::string& line : lines) {
      const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, line.c_str());
      drawList.AddText(font, size, ImVec2(min.x + (max.x - min.x - extent.x) * column, y), ToImGui(item.color),
                       line.c_str());
      y += lineHeight;
    }
  }
}

}  // namespace

}  // namespace render
