/*
 * Lets the player choose which ghosts to race. The template function at the end builds the widgets
 * and leaves them hidden; Open then takes a copy of the gameplay options and their ghost flags,
 * the checkboxes change only that copy, and Close writes it back, saves it and drops it. Whether
 * the copy exists is what marks an edit in progress, and both the checkbox handlers and Close test
 * for it.
 */
#include "ghosts/ghosts_popup.h"

#include <spdlog/spdlog.h>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "widgets/ui_builders.h"
#include "progress/game_settings.h"

// The overlay and the note are not listed because the code below checks them for null and works
// without them.
std::vector<engine::BaseBehaviour::Dependency> GhostsPopupBehaviour::Dependencies() const {
  return {{"settings", settings != nullptr},
          {"personalBest", personalBest != nullptr},
          {"nationalRecord", nationalRecord != nullptr},
          {"worldRecord", worldRecord != nullptr},
          {"nextTrophy", nextTrophy != nullptr}};
}

void GhostsPopupBehaviour::Open(TrackTime bestTime) {
  if (!settings) return;
  options_ = settings->Gameplay().Clone();
  setting_ = options_->GetGhostSetting();
  const bool ownGhost = !bestTime.IsEmpty();
  for (const auto& [checkbox, flag] : Checkboxes()) {
    if (!checkbox) continue;
    const bool available = checkbox != personalBest || ownGhost;
    checkbox->SetInteractable(available);
    // Setting the tick silently matters for the personal best. Without a best time its box shows
    // empty, and a notification would run the handler below and clear the flag, so the player's
    // choice would be lost on Close.
    checkbox->SetIsOnWithoutNotify(available && setting_->IsSet(flag));
  }
  if (personalBestNote) personalBestNote->SetActive(!ownGhost);
  if (overlay) overlay->SetActive(true);
  // The panel is a child of the overlay, so it shows only while both are active.
  gameObject().SetActive(true);
}

std::array<std::pair<engine::Toggle*, std::uint8_t>, 4> GhostsPopupBehaviour::Checkboxes() const {
  return {{{personalBest, GhostSetting::personalBest},
           {nationalRecord, GhostSetting::nationalRank},
           {worldRecord, GhostSetting::worldRank},
           {nextTrophy, GhostSetting::nextTrophy}}};
}

void GhostsPopupBehaviour::OnCreate() {
  // Wired once: the checkboxes belong to the popup and go with it, and while it is
  // closed there is no copy for them to change.
  for (const auto& [checkbox, flag] : Checkboxes()) {
    if (!checkbox) continue;
    // The flag is copied into the handler because the pair it comes from belongs to a temporary
    // array that is gone after the loop.
    checkbox->onValueChanged.Subscribe([this, flag = flag](bool on) {
      if (setting_) setting_->Set(flag, on);
    });
  }
}

// Closing without an open edit, or twice in a row, only hides the popup. The settings pointer
// needs no check of its own, since Open makes the copies only when it is set.
void GhostsPopupBehaviour::Close() {
  if (options_ && setting_) {
    options_->ghosts = setting_->value();
    // The running game gets the new options before the save is tried, so a failed save cannot undo
    // them.
    settings->Gameplay(*options_);
    try {
      settings->save(*options_);
    } catch (const std::exception& e) {
      // The choice still holds for this run; the stored options stay as they were.
      spdlog::error("Could not store the ghost choice: {}", e.what());
    }
  }
  options_.reset();
  setting_.reset();
  gameObject().SetActive(false);
  if (overlay) overlay->SetActive(false);
}

namespace {

using Race::PlaceRect;

// Places a text relative to its parent's centre and returns it, so a caller can still change it,
// as the title does with its font size.
engine::Text& Caption(engine::Scene& scene, engine::GameObject& parent, const std::string& text,
                      engine::Vector2 position, engine::Vector2 size, engine::TextAnchor alignment) {
  engine::GameObject& o = scene.CreateObject("Text", &parent);
  PlaceRect(o, {0.5f, 0.5f}, position, size);
  auto& caption = o.AddComponent<engine::Text>();
  caption.text = text;
  caption.fontSize = 20;
  caption.alignment = alignment;
  return caption;
}

// A row with an empty box that a green mark fills while on. The row's state tints its
// label and box, so a row that cannot be used reads greyed out.
engine::Toggle* Checkbox(engine::Scene& scene, engine::GameObject& panel, const std::string& name,
                         const std::string& label, float y) {
  engine::GameObject& row = scene.CreateObject(name, &panel);
  PlaceRect(row, {0.5f, 0.5f}, {0, y}, {360, 44});
  row.AddComponent<engine::Image>().SetColor({1, 1, 1, 0.08f});
  engine::GameObject& box = scene.CreateObject("Box", &row);
  PlaceRect(box, {0, 0.5f}, {10, 0}, {28, 28});
  auto& frame = box.AddComponent<engine::Image>();
  frame.SetColor({1, 1, 1, 0.06f});
  frame.outlineWidth = 2;
  frame.outlineColor = {0.75f, 0.78f, 0.85f, 1};
  // Box and mark ignore raycasts, which leaves the row behind them to take the tap across its full
  // width.
  frame.raycastTarget = false;
  engine::GameObject& tick = scene.CreateObject("Checkmark", &box);
  PlaceRect(tick, {0.5f, 0.5f}, {0, 0}, {18, 18});
  auto& mark = tick.AddComponent<engine::Image>();
  mark.SetColor({0.35f, 0.85f, 0.4f, 1});
  mark.raycastTarget = false;
  engine::Text& caption = Caption(scene, row, label, {30, 0}, {280, 40}, engine::TextAnchor::MiddleLeft);
  auto& toggle = row.AddComponent<engine::Toggle>();
  toggle.checkmark = &mark;
  // The state colours are applied to this graphic, so the grey set below for a disabled row lands
  // on the label.
  toggle.targetGraphic = &caption;
  engine::ColorBlock colors;
  colors.disabled = {0.55f, 0.57f, 0.62f, 0.6f};
  toggle.SetColors(colors);
  return &toggle;
}

}  // namespace

GhostsPopupBehaviour& GhostsPopupTemplate(engine::Scene& scene, engine::GameObject& parent, GameSettings* settings) {
  engine::GameObject& overlay = scene.CreateObject("GhostsPopupOverlay", &parent);
  overlay.AddComponent<engine::RectTransform>().Stretch();
  overlay.AddComponent<engine::Image>().SetColor({0, 0, 0, 0.6f});  // a raycast target: taps outside stop here
  engine::GameObject& panel = scene.CreateObject("GhostsPopup", &overlay);
  PlaceRect(panel, {0.5f, 0.5f}, {0, 0}, {420, 360});
  panel.AddComponent<engine::Image>().SetColor({0.1f, 0.11f, 0.14f, 1});
  Caption(scene, panel, "Ghosts", {0, 145}, {380, 40}, engine::TextAnchor::MiddleCenter).fontSize = 26;
  // Rows are 50 units apart and 44 high, which leaves a gap of 6 between them.
  engine::Toggle* personal = Checkbox(scene, panel, "PersonalBest", "Personal best", 90);
  engine::Toggle* national = Checkbox(scene, panel, "NationalRecord", "National record", 40);
  engine::Toggle* world = Checkbox(scene, panel, "WorldRecord", "World record", -10);
  engine::Toggle* trophy = Checkbox(scene, panel, "NextTrophy", "Next trophy", -60);
  // The toggles are built first because the popup takes them in its constructor; overlay and note
  // are filled in afterwards.
  auto& popup = panel.AddComponent<GhostsPopupBehaviour>(settings, personal, national, world, trophy);
  popup.overlay = &overlay;
  engine::GameObject& note = scene.CreateObject("Note", &personal->gameObject());
  PlaceRect(note, {0.5f, 0.5f}, {95, 0}, {150, 40});  // right-aligned to the row's end
  auto& noteText = note.AddComponent<engine::Text>();
  noteText.text = "No best time yet";
  noteText.fontSize = 15;
  noteText.alignment = engine::TextAnchor::MiddleRight;
  noteText.SetColor({0.6f, 0.62f, 0.68f, 1});
  note.SetActive(false);
  popup.personalBestNote = &note;

  engine::GameObject& ok = scene.CreateObject("Ok", &panel);
  PlaceRect(ok, {0.5f, 0.5f}, {0, -135}, {160, 48});
  ok.AddComponent<engine::Image>().SetColor({0.2f, 0.45f, 0.9f, 1});
  // The handler keeps a reference to the popup, which holds because the button sits under the
  // popup's own panel.
  ok.AddComponent<engine::Button>().onClick.Subscribe([&popup] { popup.Close(); });
  Caption(scene, ok, "OK", {0, 0}, {150, 44}, engine::TextAnchor::MiddleCenter);
  // Both start hidden, so nothing shows until the caller uses the returned popup's Open.
  overlay.SetActive(false);
  panel.SetActive(false);
  return popup;
}
