/*
 * Builds the card once as empty labels and fills them later from the guide. AddControlsCard lays
 * out a title, two headings and a fixed grid of rows, then hands the label pointers to the
 * behaviour. OnEnable asks for the card of the scheme in use and writes its text into those
 * labels, so nothing is created or destroyed when the scheme changes.
 */
#include "scenes/pause_controls_card.h"

#include "car/car_controls_setup.h"
#include "car/controls_guide.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/graphic.h"
#include "widgets/ui_builders.h"

namespace Race {

namespace {
const engine::Color kCard{0.09f, 0.1f, 0.13f, 0.96f};
const engine::Color kMuted{0.66f, 0.69f, 0.75f, 1};
constexpr float kWidth = 440, kRowHeight = 34, kTop = 90;
}  // namespace

void ControlsCardBehaviour::OnEnable() {
  const ControlsCard card = ControlsGuide().Card(SchemeInUse(scene()));
  if (firstHeading) firstHeading->text = card.firstHeading;
  if (secondHeading) secondHeading->text = card.secondHeading;
  // Runs over the labels, not the card's rows: a card with 5 rows blanks the last two of the 7, so
  // no text of a longer scheme stays behind. Rows beyond the seventh are not shown.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ControlsCardRow shown = i < card.rows.size() ? card.rows[i] : ControlsCardRow{};
    if (rows[i].action) rows[i].action->text = shown.action;
    if (rows[i].first) rows[i].first->text = shown.first;
    if (rows[i].second) rows[i].second->text = shown.second;
  }
}

ControlsCardBehaviour& AddControlsCard(engine::Scene& scene, engine::GameObject& parent) {
  // With 7 rows this is 90 + 34 * 7 + 8 = 336, so the panel's y is 128 - 168 = -40. Another row
  // lowers the centre by 17 and leaves the top edge at 128.
  const float height = kTop + kRowHeight * ControlsCardBehaviour::kRows + 8;
  engine::GameObject& card =
      AddPanel(scene, &parent, "ControlsCard", {0.5f, 0.5f}, {165, 128 - height / 2}, {kWidth, height}, kCard);
  engine::Text& title = AddLabel(scene, card, "Title", {0.5f, 1}, {0, -16}, {kWidth - 40, 36}, 24, "Controls");
  title.bold = true;
  auto column = [&](engine::GameObject& row, const std::string& name, float x, float width,
                    const engine::Color& colour) {
    engine::Text& text = AddLabel(scene, row, name, {0, 0.5f}, {x, 0}, {width, kRowHeight}, 17);
    text.alignment = engine::TextAnchor::MiddleLeft;
    text.SetColor(colour);
    return &text;
  };
  // Columns: what, then the two ways to do it.
  const float actionX = 20, firstX = 152, secondX = 300;
  engine::GameObject& head = scene.CreateObject("Headings", &card);
  // One row above the first: -90 + 34 = -56.
  PlaceRect(head, {0.5f, 1}, {0, -kTop + kRowHeight}, {kWidth, kRowHeight});
  engine::Text* firstHeading = column(head, "First", firstX, 145, kMuted);
  engine::Text* secondHeading = column(head, "Second", secondX, 130, kMuted);
  std::array<ControlsCardBehaviour::Row, ControlsCardBehaviour::kRows> rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    engine::GameObject& row = scene.CreateObject("Row" + std::to_string(i), &card);
    PlaceRect(row, {0.5f, 1}, {0, -kTop - kRowHeight * static_cast<float>(i)}, {kWidth, kRowHeight});
    // The columns span 20 to 150, 152 to 297 and 300 to 430, inside the card's 440. Widening one
    // means moving its neighbours.
    rows[i] = {column(row, "Action", actionX, 130, kMuted), column(row, "First", firstX, 145, engine::Color::White()),
               column(row, "Second", secondX, 130, engine::Color::White())};
  }
  return card.AddComponent<ControlsCardBehaviour>(firstHeading, secondHeading, rows);
}

}  // namespace Race
