/*
 * Builds two full-screen advert popups on one canvas and drives them by polling. On each frame the
 * promotion manager and the rewarded video are asked for their state, and the matching popup is
 * opened, updated or closed to follow it. Button presses go the other way, into the manager or the
 * video, and the popup follows when a later poll sees the change. Texts and picture are filled in
 * once, as a popup goes from closed to opened; the countdown note is rewritten on each frame it
 * stays open.
 */
#include "menus/advert_screens.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/runtime_pictures.h"
#include "widgets/menu_style.h"
#include "widgets/popup_builders.h"
#include "services/house_network.h"
#include "services/promo_manager.h"

namespace Kestrix::Adverts {

namespace {

using namespace Redirar::MenuStyle;
using engine::TextAnchor;

// Opaque: the advert is the whole screen, not a popup over the game.
const engine::Color kBackdrop{0.02f, 0.03f, 0.05f, 1};

// Rounds up, so a started second still counts: 2.3 gives "3 seconds" and 0.2 gives "1 second".
// Negative time is clamped and reads "0 seconds".
std::string Seconds(float seconds) {
  const int whole = static_cast<int>(std::ceil(std::max(0.0f, seconds)));
  return std::to_string(whole) + (whole == 1 ? " second" : " seconds");
}

// Both adverts share this layout and differ in name and close caption. The overlay is the outer
// object that gets switched off, with the panel carrying the popup behaviour inside it.
AdvertPopupBehaviour& BuildAdvertPopup(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                                       const std::string& closeCaption) {
  engine::Image& overlay = Panel(scene, parent, name + "Overlay", kBackdrop, 0);
  Fill(overlay.gameObject());
  engine::GameObject& panel = Node(scene, overlay.gameObject(), name);
  Fill(panel);
  auto& popup = panel.AddComponent<AdvertPopupBehaviour>();

  popup.title = &Label(scene, panel, "Title", "", 34, kText, TextAnchor::MiddleCenter, true);
  Place(popup.title->gameObject(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -22}, {900, 50});
  // The picture is a button: a tap opens the promotion's target.
  engine::Image& picture = Panel(scene, panel, "Picture", engine::Color::White(), 0);
  Place(picture.gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 4}, popup.pictureArea);
  popup.picture = &picture;
  popup.pictureButton = &picture.gameObject().AddComponent<engine::Button>();
  popup.description = &Label(scene, panel, "Description", "", 22, kMuted, TextAnchor::MiddleCenter);
  Place(popup.description->gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 58}, {1000, 40});
  popup.note = &Label(scene, panel, "Note", "", 20, kMuted, TextAnchor::MiddleLeft);
  Place(popup.note->gameObject(), {0, 1}, {0, 1}, {0, 1}, {28, -28}, {420, 40});
  popup.close = &Button(scene, panel, "CloseAdvert", closeCaption, kAccent, 20);
  Place(popup.close->gameObject(), {1, 1}, {1, 1}, {1, 1}, {-24, -20}, {220, 48});
  // Hidden until the advert may be left: UpdateInterstitial shows it once closing is allowed,
  // UpdateRewarded as soon as the popup opens.
  popup.close->gameObject().SetActive(false);
  engine::Image& fade = Panel(scene, panel, "Fade", {0, 0, 0, 1}, 0);
  Fill(fade.gameObject());
  // Lets taps through to begin with; UpdateInterstitial sets this anew on each frame from the
  // promotion's state.
  fade.raycastTarget = false;
  popup.fade = &fade;
  popup.cancelButton = popup.close;  // Escape or the gamepad's back
  overlay.gameObject().SetActive(false);
  return popup;
}

}  // namespace

// An empty title or description hides its label, and the next promotion that has one shows it
// again. Without a picture object the method stops early and leaves `shownPromo` as it was.
void AdvertPopupBehaviour::ShowPromo(const Promo& promo) {
  if (title) {
    title->text = promo.title;
    title->gameObject().SetActive(!promo.title.empty());
  }
  if (description) {
    description->text = promo.description;
    description->gameObject().SetActive(!promo.description.empty());
  }
  if (!picture) return;
  const std::string name = gameObject().Name();
  // The size check also protects the aspect ratio below from a division by zero height.
  if (promo.background && promo.background->width > 0 && promo.background->height > 0) {
    const Redirar::Texture& tex = *promo.background;
    // The picture is stored under the popup's own object name, so the interstitial and the
    // rewarded video do not share an entry.
    engine::PutRuntimePicture(name, tex.width, tex.height, tex.rgba);
    picture->sprite = engine::RuntimePictureSprite(name);
    // As large as the area allows, at the picture's own aspect ratio.
    const float aspect = static_cast<float>(tex.width) / static_cast<float>(tex.height);
    engine::Vector2 size = pictureArea;
    // The default area of 1040 x 500 has a ratio of 2.08. A square picture is narrower than that,
    // so it keeps the height and becomes 500 x 500; one of 1200 x 400 (ratio 3) keeps the width
    // and becomes about 1040 x 347.
    if (size.x / size.y > aspect) size.x = size.y * aspect;
    else size.y = size.x / aspect;
    if (auto* rect = picture->gameObject().GetComponent<engine::RectTransform>()) rect->sizeDelta = size;
  } else {
    // Without this the previous promotion's picture would stay under the new texts.
    picture->sprite.clear();
  }
  shownPromo = promo.id;
}

void AdvertScreensBehaviour::OnFrame() {
  UpdateInterstitial();
  UpdateRewarded();
}

void AdvertScreensBehaviour::UpdateInterstitial() {
  if (!interstitial || !promos) return;
  PromoBehaviour& promo = promos->promo;
  if (!promos->isVisible) {
    if (interstitial->IsOpened()) interstitial->Close();
    return;
  }
  // Content is set before Open and not again while the popup stays open.
  if (!interstitial->IsOpened()) {
    if (promo.config) interstitial->ShowPromo(*promo.config);
    interstitial->Open();
  }
  if (interstitial->fade) {
    interstitial->fade->SetColor({0, 0, 0, promo.overlayAlpha});
    // The fade takes the taps while it runs: the picture cannot be tapped before it is seen.
    interstitial->fade->raycastTarget = promo.overlayBlocks;
  }
  const bool closable = promo.CloseVisible();
  // Acts only when the state changes. Otherwise the focus would be offered to the close button
  // again on every frame, pulling it off whatever the player had moved to.
  if (interstitial->close && interstitial->close->gameObject().ActiveSelf() != closable) {
    interstitial->close->gameObject().SetActive(closable);
    if (closable)
      if (engine::FocusNavigator* focus = engine::FocusNavigator::Current()) focus->Offer(interstitial->close);
  }
  if (interstitial->note)
    interstitial->note->text = closable ? "" : "You can close this in " + Seconds(promo.TimeToClose());
}

void AdvertScreensBehaviour::UpdateRewarded() {
  if (!rewarded || !video) return;
  if (!video->Playing()) {
    if (rewarded->IsOpened()) rewarded->Close();
    return;
  }
  if (!rewarded->IsOpened()) {
    if (video->Shown()) rewarded->ShowPromo(*video->Shown());
    // The rewarded video has no fade, and its skip button is there from the first frame. Both are
    // set here once, since nothing changes them while it plays.
    if (rewarded->fade) rewarded->fade->gameObject().SetActive(false);
    if (rewarded->close) rewarded->close->gameObject().SetActive(true);
    rewarded->Open();
  }
  if (rewarded->note) rewarded->note->text = "Reward in " + Seconds(static_cast<float>(video->SecondsLeft()));
}

AdvertScreensBehaviour& BuildAdvertScreens(engine::Scene& scene, PromoManager& promos, HouseRewardedVideo& video) {
  // Above every scene's popups (50) and the loading fade.
  engine::Canvas& canvas = Redirar::AddPopupCanvas(scene, "Adverts", 200);
  AdvertPopupBehaviour& interstitial = BuildAdvertPopup(scene, canvas.gameObject(), "Interstitial", "Close");
  AdvertPopupBehaviour& rewarded = BuildAdvertPopup(scene, canvas.gameObject(), "RewardedVideo", "Skip (no reward)");
  // Both popups are built with a button called "CloseAdvert"; the new name tells this one apart.
  rewarded.close->gameObject().SetName("SkipAdvert");
  // The countdown is what the viewer watches for.
  rewarded.note->fontSize = 26;
  rewarded.note->bold = true;
  rewarded.note->SetColor(kGold);
  // The handlers hold references to the manager and the video, so both must outlive the canvas.
  // None of them closes a popup directly: that is left to the next poll.
  interstitial.pictureButton->onClick.Subscribe([&promos] { promos.promo.Click(); });
  interstitial.close->onClick.Subscribe([&promos] { promos.promo.Close(); });
  rewarded.close->onClick.Subscribe([&video] { video.Close(); });
  return canvas.gameObject().AddComponent<AdvertScreensBehaviour>(&promos, &video, &interstitial, &rewarded);
}

}  // namespace Kestrix::Adverts
