/*
 * Assembles popups as object trees: an overlay, the panel under it, and the texts and buttons
 * under the panel. AddPopupFrame makes the first two, and the confirm and error builders add the
 * contents, the behaviour and the wiring that closes the popup. Callers supply text and answers
 * later, through the behaviour's Open. The fade is built apart from these, as a single covering
 * object whose canvas group carries its opacity.
 */
#include "widgets/popup_builders.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "widgets/popups.h"
#include "widgets/ui_builders.h"

namespace Redirar {

namespace {
const engine::Color kOverlay{0, 0, 0, 0.6f};
const engine::Color kPanel{0.1f, 0.11f, 0.14f, 1};
}  // namespace

engine::Canvas& AddPopupCanvas(engine::Scene& scene, const std::string& name, int sortingOrder) {
  engine::GameObject& root = scene.CreateObject(name);
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.scaler = engine::CanvasScaler::Fitting({1280, 720});
  canvas.sortingOrder = sortingOrder;
  root.AddComponent<engine::RectTransform>().Stretch();
  return canvas;
}

PopupFrame AddPopupFrame(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                         engine::Vector2 size, const std::string& title) {
  engine::GameObject& overlay = scene.CreateObject(name + "Overlay", &parent);
  overlay.AddComponent<engine::RectTransform>().Stretch();
  overlay.AddComponent<engine::Image>().SetColor(kOverlay);  // a raycast target: taps outside stop here
  engine::GameObject& panel = Race::AddPanel(scene, &overlay, name, {0.5f, 0.5f}, {0, 0}, size, kPanel);
  engine::Text& heading =
      Race::AddLabel(scene, panel, "Title", {0.5f, 1}, {0, -40}, {size.x - 40, 48}, 30, title);
  // Switching off the overlay is enough to start closed: IsOpened asks whether the panel is active
  // in the whole hierarchy, not just by itself.
  overlay.SetActive(false);
  return {&overlay, &panel, &heading};
}

engine::Button& AddPopupButton(engine::Scene& scene, engine::GameObject& panel, const std::string& name,
                               const std::string& caption, float x, float width) {
  return Race::AddButton(scene, panel, name, caption, {0.5f, 0}, {x, 50}, {width, 56});
}

ConfirmPopupBehaviour& BuildConfirmPopup(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                                         const std::string& yes, const std::string& no) {
  PopupFrame f = AddPopupFrame(scene, parent, name, {640, 300});
  engine::Text& question = Race::AddLabel(scene, *f.panel, "Question", {0.5f, 0.5f}, {0, 30}, {580, 140}, 24);
  question.wrap = true;
  // The buttons stand 280 units apart and are 240 wide by default, which leaves a gap of 40
  // between them.
  engine::Button& decline = AddPopupButton(scene, *f.panel, "Decline", no, -140);
  engine::Button& accept = AddPopupButton(scene, *f.panel, "Accept", yes, 140);
  engine::Button& close = Race::AddButton(scene, *f.panel, "Close", "X", {1, 1}, {-30, -30}, {44, 44});
  // The behaviour must sit on the panel, not on the overlay, because Open and Close reach the
  // overlay as the parent of their own object.
  auto& popup = f.panel->AddComponent<ConfirmPopupBehaviour>(&question, &close, &decline, &accept);
  // Closing is subscribed to onClick, while Open replaces only the onClickAdded actions, so this
  // wiring survives each reuse of the popup.
  for (engine::Button* b : {&close, &decline, &accept}) b->onClick.Subscribe([&popup] { popup.Close(); });
  popup.defaultButton = &accept;
  // Decline and the close cross are given the same answer by Open, so Escape gives the result of
  // either.
  popup.cancelButton = &decline;
  return popup;
}

ErrorPopupBehaviour& BuildErrorPopup(engine::Scene& scene, engine::GameObject& parent, const std::string& name) {
  PopupFrame f = AddPopupFrame(scene, parent, name, {640, 280});
  engine::Text& message = Race::AddLabel(scene, *f.panel, "Message", {0.5f, 0.5f}, {0, 30}, {580, 140}, 24);
  message.wrap = true;  // the messages are the game's sentences, of any length
  engine::Button& ok = AddPopupButton(scene, *f.panel, "Ok", "OK", 0);
  auto& popup = f.panel->AddComponent<ErrorPopupBehaviour>(&message);
  ok.onClick.Subscribe([&popup] { popup.Close(); });
  // There is no answer to choose between, so both keys lead to the one button.
  popup.defaultButton = popup.cancelButton = &ok;
  return popup;
}

PopupsBehaviour& BuildPopups(engine::Scene& scene, engine::GameObject& parent) {
  engine::GameObject& holder = scene.CreateObject("Popups", &parent);
  holder.AddComponent<engine::RectTransform>().Stretch();
  ConfirmPopupBehaviour& confirm = BuildConfirmPopup(scene, holder, "ConfirmPopup");
  ConfirmPopupBehaviour& update = BuildConfirmPopup(scene, holder, "GameUpdatePopup", "Update", "Quit");
  // The holder's info popup is left null here; until a caller sets one, OpenInfo only logs its
  // text. The holder itself stays active, since each popup is hidden by its own overlay.
  auto& popups = holder.AddComponent<PopupsBehaviour>(&confirm, &update);
  return popups;
}

Fade& BuildFade(engine::Scene& scene, engine::GameObject& parent) {
  engine::GameObject& o = scene.CreateObject("Fade", &parent);
  o.AddComponent<engine::RectTransform>().Stretch();
  // The image is opaque black; how much of it shows is decided by the group's alpha.
  o.AddComponent<engine::Image>().SetColor({0, 0, 0, 1});
  auto& group = o.AddComponent<engine::CanvasGroup>();
  // These values match a new Fade, whose progress starts at 1: its OnFrame returns early and
  // leaves them alone until the first FadeIn or FadeOut.
  group.alpha = 0;
  group.blocksRaycasts = false;
  engine::Text& loading = Race::AddLabel(scene, o, "Loading", {0.5f, 0.5f}, {0, 0}, {400, 60}, 30, "Loading...");
  loading.gameObject().SetActive(false);
  return o.AddComponent<Fade>(&group, &loading.gameObject());
}

}  // namespace Redirar
