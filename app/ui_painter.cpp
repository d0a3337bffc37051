/*
 * Flattens the canvases of the process scene and the active scene into a list, then paints that
 * list through ImGui. CollectUiDraws sorts the outermost enabled canvases and Walk appends each
 * tree's visible graphics, parents before children, so list order is painting order. PaintUi needs
 * no scene, only the finished items.
 */
#include "app/ui_painter.h"

#include <imgui.h>

#include <algorithm>

#include "engine/engine.h"
#include "engine/ui/canvas.h"

namespace app {

namespace {

void Walk(const engine::GameObject& object, std::vector<UiDrawItem>& out) {
  // An inactive object hides its whole subtree, while one that merely lacks a RectTransform still
  // has its children visited.
  if (!object.ActiveInHierarchy()) return;
  if (const auto* rect = object.GetComponent<engine::RectTransform>()) {
    for (const engine::Graphic* g : object.GetComponents<engine::Graphic>()) {
      if (!g->Enabled()) continue;
      UiDrawItem item;
      item.rect = rect->ScreenRect();
      item.color = g->DisplayedColor();
      if (item.color.a <= 0) continue;
      if (const auto* text = dynamic_cast<const engine::Text*>(g)) {
        if (text->text.empty()) continue;
        item.kind = UiDrawItem::Kind::Text;
        item.text = text->text;
        const engine::Canvas* canvas = rect->GetCanvas();
        item.fontSize = static_cast<float>(text->fontSize) * (canvas ? canvas->ScaleFactor() : 1.0f);
        item.alignment = text->alignment;
      } else if (const auto* image = dynamic_cast<const engine::Image*>(g)) {
        // A filled bar empties from the right.
        item.rect.width *= image->FillAmount();
        // A 200 pixel bar at fill 0.25 is now 50 wide; at 0 nothing is left to paint.
        if (item.rect.width <= 0) continue;
      }
      out.push_back(std::move(item));
    }
  }
  for (const engine::GameObject* child : object.Children()) Walk(*child, out);
}

ImU32 ToImGui(engine::Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

}  // namespace

std::vector<UiDrawItem> CollectUiDraws(engine::Engine& engine) {
  std::vector<engine::Canvas*> roots;
  for (engine::Scene* scene : {&engine.ProcessScene(), &engine.ActiveScene()})
    for (engine::Canvas* canvas : scene->FindComponents<engine::Canvas>()) {
      const engine::GameObject* parent = canvas->gameObject().Parent();
      // A nested canvas is reached by Walk from its outer one; listing it as a root too would
      // paint it twice.
      if (canvas->Enabled() && !(parent && parent->GetComponentInParent<engine::Canvas>())) roots.push_back(canvas);
    }
  // Bottom first; among equals the one made later paints over the others.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const engine::Canvas* a, const engine::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<UiDrawItem> items;
  for (const engine::Canvas* canvas : roots) Walk(canvas->gameObject(), items);
  return items;
}

void PaintUi(const std::vector<UiDrawItem>& items, ImDrawList& drawList, float screenHeight, float pointsPerPixel) {
  ImFont* font = ImGui::GetFont();
  const float k = pointsPerPixel;
  for (const UiDrawItem& item : items) {
    // Flips y, as ImGui counts from the top: on a 1080 pixel screen, y 100 and height 50 span 930
    // to 980, or 465 to 490 at k = 0.5.
    const ImVec2 min(item.rect.x * k, (screenHeight - (item.rect.y + item.rect.height)) * k);
    const ImVec2 max((item.rect.x + item.rect.width) * k, (screenHeight - item.rect.y) * k);
    if (item.kind == UiDrawItem::Kind::Rect) {
      drawList.AddRectFilled(min, max, ToImGui(item.color));
      continue;
    }
    // Measured without wrapping and at the size it is drawn, so the alignment below fits.
    const ImVec2 size = font->CalcTextSizeA(item.fontSize * k, FLT_MAX, 0, item.text.c_str());
    // The value counts along rows of three: 5 gives column 1 and row 0.5, right-aligned at middle
    // height.
    const int a = static_cast<int>(item.alignment);
    const float column = static_cast<float>(a % 3) / 2;  // left, centre, right
    const float row = static_cast<float>(a / 3) / 2;     // upper, middle, lower
    // Shares out the space left over; it is negative for text wider than its rect, so centred text
    // spills equally on both sides.
    const ImVec2 at(min.x + (max.x - min.x - size.x) * column, min.y + (max.y - min.y - size.y) * row);
    drawList.AddText(font, item.fontSize * k, at, ToImGui(item.color), item.text.c_str());
  }
}

}  // namespace app
