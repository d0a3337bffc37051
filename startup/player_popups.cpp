/*
 * Builds the three popups and runs their input. In the country grid a checkbox announces its
 * check, and the popup records it as the selection and unchecks the one before, so one country at
 * most stays checked. The nickname popup filters typing through its input field, then judges the
 * whole trimmed name on confirm and shows the first problem in its error text. The link popup
 * names the two accounts and relays which button was pressed. All three close before they raise
 * their result event, so a listener may open another popup.
 */
#include "startup/player_popups.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui/button.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_metrics.h"
#include "widgets/popup_builders.h"
#include "widgets/shrink_to_fit.h"
#include "widgets/ui_builders.h"

namespace Redirar {

namespace {
const engine::Color kBox{0.16f, 0.17f, 0.2f, 0.95f};
const engine::Color kCheckedBox{0.2f, 0.36f, 0.62f, 1};
const engine::Color kError{0.95f, 0.35f, 0.3f, 1};

std::string Replace(std::string text, const std::string& key, const std::string& value) {
  // The search goes on behind the inserted value, so a value that itself contains the key is not
  // replaced again and the loop ends. The key must not be empty, as find would match it at every
  // position.
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

// Characters, not bytes: "Zoë" is three long.
std::size_t TextUnits(const std::string& text) {
  // Counts the bytes that do not continue a UTF-8 character (those of the form 10xxxxxx): "Zoë" is
  // 5A 6F C3 AB, and only AB is skipped, which leaves 3.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}
}  // namespace

std::string FormatOne(const std::string& format, const std::string& value) { return Replace(format, "{0}", value); }

void NationalityCheckbox::Clicked() {
  if (!checked_) Check();
}

void NationalityCheckbox::Check() {
  checked_ = true;
  Show();
  OnChecked.Invoke(*this);
}

void NationalityCheckbox::Uncheck() {
  checked_ = false;
  Show();
  OnUnchecked.Invoke(*this);
}

void NationalityCheckbox::Show() {
  if (box) box->SetColor(checked_ ? kCheckedBox : kBox);
  if (mark) mark->gameObject().SetActive(checked_);
}

// The subscriptions come before the first Check, because that event is what sets selected_. With
// no countries nothing is selected, and accepting then just closes the popup.
void NationalityPopupBehaviour::OnCreate() {
  for (NationalityCheckbox* box : boxes) box->OnChecked.Subscribe([this](NationalityCheckbox& b) { Checked(b); });
  if (!boxes.empty()) boxes.front()->Check();
}

void NationalityPopupBehaviour::Checked(NationalityCheckbox& box) {
  NationalityCheckbox* previous = selected_;
  // The new selection is stored before the old box is unchecked, so OnUnchecked listeners already
  // find it in Selected(). Checking the selected box again must not uncheck it.
  selected_ = &box;
  if (previous && previous != &box) previous->Uncheck();
}

// Column and row are clamped separately, so a move off an edge stays put rather than wrapping. The
// last row may be short: with 10 countries in 4 columns, down from index 7 gives row 2, column 3,
// index 11, which is cut to 9.
void NationalityPopupBehaviour::Move(int dx, int dy) {
  if (boxes.empty() || !selected_) return;
  const int count = static_cast<int>(boxes.size());
  const int at = static_cast<int>(std::find(boxes.begin(), boxes.end(), selected_) - boxes.begin());
  int column = at % columns + dx, row = at / columns + dy;
  const int rows = (count + columns - 1) / columns;
  column = std::clamp(column, 0, columns - 1);
  row = std::clamp(row, 0, rows - 1);
  boxes[static_cast<std::size_t>(std::min(row * columns + column, count - 1))]->Clicked();
}

void NationalityPopupBehaviour::OnFrame() {
  BasePopupBehaviour::OnFrame();
  const engine::Input* in = engine::Input::Current();
  if (!in || !IsOpened()) return;
  if (const engine::FocusNavigator* navigator = engine::FocusNavigator::Current()) {
    // Runs every frame, but Clicked does nothing on a checked box, so events are raised only when
    // the focus reaches a new country. It comes before the Return test so that AcceptClicked
    // reports the focused country. While the focus is elsewhere, such as on OK, the selection
    // stays.
    for (NationalityCheckbox* box : boxes) {
      if (box->button != navigator->Focused()) continue;
      box->Clicked();
      if (in->GetKeyDown(engine::Key::Return)) AcceptClicked();
    }
    return;
  }
  if (in->GetKeyDown(engine::Key::LeftArrow)) Move(-1, 0);
  if (in->GetKeyDown(engine::Key::RightArrow)) Move(1, 0);
  if (in->GetKeyDown(engine::Key::UpArrow)) Move(0, -1);
  if (in->GetKeyDown(engine::Key::DownArrow)) Move(0, 1);
}

void NationalityPopupBehaviour::AcceptClicked() {
  Close();
  if (selected_) OnCountrySelected.Invoke(selected_->countryId);
}

namespace {
// Strips spaces only, at both ends: "  Ada " has its first letter at 2 and its last at 4, so 3
// characters are taken. Text of nothing but spaces gives "".
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}
}  // namespace

void NicknamePopupBehaviour::OnCreate() {
  BasePopupBehaviour::OnCreate();
  if (!input) return;
  // The limit is copied once here, so changing maximalNicknameLength later would move only the
  // check in Problem and the messages, not the field.
  input->characterLimit = maximalNicknameLength;
  input->acceptsCharacter = [](char32_t c) { return engine::TextMetrics::Ui().CanDraw(c); };
  input->onRefused.Subscribe([this](engine::InputRefusal why) {
    if (!error) return;
    error->text = why == engine::InputRefusal::Limit ? FormatOne(messages.tooLong, std::to_string(maximalNicknameLength))
                                                     : messages.undrawable;
  });
}

// Lengths are taken after trimming, so "  ab " counts as 2 and is too short. The empty test comes
// first, as an empty name would otherwise be called too short.
std::string NicknamePopupBehaviour::Problem(const std::string& text) const {
  const std::string nickname = Trimmed(text);
  if (nickname.empty()) return messages.empty;
  if (TextUnits(nickname) < minimalNicknameLength)
    return FormatOne(messages.tooShort, std::to_string(minimalNicknameLength));
  if (TextUnits(nickname) > maximalNicknameLength) return FormatOne(messages.tooLong, std::to_string(maximalNicknameLength));
  for (const char32_t c : engine::DecodeUtf8(nickname))
    if (!engine::TextMetrics::Ui().CanDraw(c)) return messages.undrawable;
  return "";
}

void NicknamePopupBehaviour::SetNickname(const std::string& text) {
  if (input) input->SetText(Problem(text).empty() ? text : "");
  if (error) error->text.clear();
}

void NicknamePopupBehaviour::Open() {
  BasePopupBehaviour::Open();
  if (input) input->Focus();
}

void NicknamePopupBehaviour::OnConfirmClicked() {
  const std::string nickname = Trimmed(input ? input->GetText() : "");
  const std::string problem = Problem(nickname);
  if (!problem.empty()) {
    if (error) error->text = problem;
    return;
  }
  if (error) error->text.clear();
  Close();
  // Listeners get the trimmed name. Closing first lets one of them open the popup again, say to
  // report a conflict, without it being shut right after.
  OnNicknameSelected.Invoke(nickname);
}

void NicknamePopupBehaviour::SetNicknameConflict() {
  if (error) error->text = messages.used;
}

void LinkAccountsPopupBehaviour::SetAccounts(const std::string& device, const std::string& googlePlay) {
  if (message) message->text = Replace(FormatOne(messageFormat, device), "{1}", googlePlay);
}

NationalityPopupBehaviour& BuildNationalityPopup(engine::Scene& scene, engine::GameObject& parent,
                                                 const NationalitiesListBehaviour& list) {
  constexpr int kColumns = 4;
  const std::vector<Nationality> all = list.getAll();
  // Rounds up, so 10 countries take 3 rows, and the panel grows with them: 3 * 52 + 220 = 376
  // high.
  const int rows = (static_cast<int>(all.size()) + kColumns - 1) / kColumns;
  const float cellW = 240, cellH = 52;
  PopupFrame f = AddPopupFrame(scene, parent, "NationalityPopup", {kColumns * cellW + 80, rows * cellH + 220},
                               "Where do you race from?");
  engine::GameObject& container = scene.CreateObject("Countries", f.panel);
  Race::PlaceRect(container, {0.5f, 0.5f}, {0, 10}, {kColumns * cellW, rows * cellH});
  std::vector<NationalityCheckbox*> boxes;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Nationality& n = all[i];
    const int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
    // Offsets run from the top left corner, with y negative downwards: the sixth country is in
    // column 1, row 1, at {244, -56}. The 4 and 8 leave a gap of 8 between cells.
    engine::GameObject& cell = Race::AddPanel(scene, &container, n.name, {0, 1},
                                              {cellW * static_cast<float>(column) + 4,
                                               -cellH * static_cast<float>(row) - 4},
                                              {cellW - 8, cellH - 8}, kBox);
    auto& button = cell.AddComponent<engine::Button>();
    button.targetGraphic = cell.GetComponent<engine::Image>();
    engine::GameObject& mark = Race::AddPanel(scene, &cell, "Check", {0, 0.5f}, {12, 0}, {16, 16}, {1, 0.8f, 0.2f, 1});
    mark.GetComponent<engine::Image>()->raycastTarget = false;  // a press on the mark is a press on the country
    engine::GameObject& flag = scene.CreateObject("Flag", &cell);
    Race::PlaceRect(flag, {0, 0.5f}, {38, 0}, {33, 22});
    auto& picture = flag.AddComponent<engine::Image>();
    picture.sprite = n.flag;
    picture.raycastTarget = false;
    Race::AddLabel(scene, cell, "Code", {0, 0.5f}, {76, 0}, {36, 40}, 17, n.code);
    engine::Text& name = Race::AddLabel(scene, cell, "Name", {0, 0.5f}, {118, 0}, {110, 40}, 17, n.name);
    name.alignment = engine::TextAnchor::MiddleLeft;
    KeepToItsBox(name, 12);
    auto& box = cell.AddComponent<NationalityCheckbox>(n.id, &button, cell.GetComponent<engine::Image>(),
                                                       mark.GetComponent<engine::Image>());
    button.onClick.Subscribe([&box] { box.Clicked(); });
    boxes.push_back(&box);
  }
  engine::Button& ok = AddPopupButton(scene, *f.panel, "Accept", "OK", 0);
  // Move works on list positions, so the column count must be the one the cells were laid out
  // with.
  auto& popup = f.panel->AddComponent<NationalityPopupBehaviour>(boxes, kColumns);
  ok.onClick.Subscribe([&popup] { popup.AcceptClicked(); });
  popup.defaultButton = &ok;
  return popup;
}

NicknamePopupBehaviour& BuildNicknamePopup(engine::Scene& scene, engine::GameObject& parent) {
  PopupFrame f = AddPopupFrame(scene, parent, "NicknamePopup", {640, 340}, "Choose your nickname");
  engine::GameObject& field = Race::AddPanel(scene, f.panel, "Nickname", {0.5f, 0.5f}, {0, 40}, {420, 56},
                                             {0.03f, 0.03f, 0.05f, 1});
  // From the left, so the caret at the end does not push the name about as it blinks;
  // a long name of wide letters shrinks to stay in the box.
  engine::Text& typed = Race::AddLabel(scene, field, "Text", {0.5f, 0.5f}, {0, 0}, {392, 50}, 26);
  typed.alignment = engine::TextAnchor::MiddleLeft;
  KeepToItsBox(typed, 14);
  // The same box as the typed text, so both start at the same place; 392 inside 420 leaves 14 on
  // each side.
  engine::Text& placeholder = Race::AddLabel(scene, field, "Placeholder", {0.5f, 0.5f}, {0, 0}, {392, 50}, 24,
                                             "Type a nickname");
  placeholder.alignment = engine::TextAnchor::MiddleLeft;
  placeholder.SetColor({1, 1, 1, 0.35f});
  auto& input = field.AddComponent<engine::InputField>();
  input.textComponent = &typed;
  input.placeholder = &placeholder;
  input.targetGraphic = field.GetComponent<engine::Image>();
  engine::Text& error = Race::AddLabel(scene, *f.panel, "Error", {0.5f, 0.5f}, {0, -30}, {600, 40}, 20);
  error.SetColor(kError);
  engine::Button& ok = AddPopupButton(scene, *f.panel, "Accept", "OK", 0);
  auto& popup = f.panel->AddComponent<NicknamePopupBehaviour>(&input, &error);
  ok.onClick.Subscribe([&popup] { popup.OnConfirmClicked(); });
  popup.defaultButton = &ok;
  return popup;
}

LinkAccountsPopupBehaviour& BuildLinkAccountsPopup(engine::Scene& scene, engine::GameObject& parent) {
  PopupFrame f = AddPopupFrame(scene, parent, "LinkAccountsPopup", {720, 320}, "Link your accounts?");
  engine::Text& message = Race::AddLabel(scene, *f.panel, "Message", {0.5f, 0.5f}, {0, 20}, {660, 120}, 22);
  engine::Button& cancel = AddPopupButton(scene, *f.panel, "Cancel", "New player", -160, 280);
  engine::Button& accept = AddPopupButton(scene, *f.panel, "Accept", "Link", 160, 280);
  auto& popup = f.panel->AddComponent<LinkAccountsPopupBehaviour>(&message);
  cancel.onClick.Subscribe([&popup] {
    popup.Close();
    popup.OnCancel.Invoke();
  });
  accept.onClick.Subscribe([&popup] {
    popup.Close();
    popup.OnAccept.Invoke();
  });
  popup.defaultButton = &accept;
  // Unlike the other two builders, this one sets a cancel button, as declining is an answer in
  // itself and raises OnCancel.
  popup.cancelButton = &cancel;
  return popup;
}

}  // namespace Redirar
