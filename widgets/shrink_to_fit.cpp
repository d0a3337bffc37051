/*
 * Works out the font size afresh each late frame from the size kept at creation, not from the last
 * shrunk one.
 */
#include "widgets/shrink_to_fit.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_metrics.h"

namespace Redirar {

void ShrinkToFit::OnCreate() {
  text_ = gameObject().GetComponent<engine::Text>();
  if (text_) full_ = text_->fontSize;
}

void ShrinkToFit::OnLateFrame() {
  const auto* rect = gameObject().GetComponent<engine::RectTransform>();
  if (!text_ || !rect || text_->text.empty() || full_ <= 0) return;
  const float room = rect->Size().x;
  // Widths grow with the size, so one measure at the full size says what fits.
  const float width = engine::TextMetrics::Ui().LineWidth(text_->text, static_cast<float>(full_), text_->bold);
  int size = full_;
  // A full size of 20, room of 120 and width of 160 give 15; the cast drops any fraction.
  if (width > room && width > 0) size = static_cast<int>(static_cast<float>(full_) * room / width);
  // The floor is capped at the full size, so a text of 8 with a floor of 11 stays 8.
  text_->fontSize = std::max(std::min(size, full_), std::min(smallest, full_));
}

ShrinkToFit& KeepToItsBox(engine::Text& text, int smallest) {
  return text.gameObject().AddComponent<ShrinkToFit>(smallest);
}

}  // namespace Redirar
