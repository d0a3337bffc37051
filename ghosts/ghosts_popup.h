#pragma once
// The menu's popup that picks which shadows race with the player: four checkboxes over
// the gameplay options' ghost flags. It edits a copy of the options while open and makes
// the copy current, and saves it, when it closes. A choice that cannot race on this
// track (the player's own best before there is one) shows unticked, greyed and cannot be
// pressed; its flag is kept as it was, for the tracks where it can.
#include <array>
#include <optional>
#include <utility>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "options/game_options.h"
#include "model/track_time.h"

namespace engine {
class Scene;
class Toggle;
}  // namespace engine
class GameSettings;

class GhostsPopupBehaviour : public engine::BaseBehaviour {
 public:
  GhostsPopupBehaviour(GameSettings* settings, engine::Toggle* personalBest, engine::Toggle* nationalRecord,
                       engine::Toggle* worldRecord, engine::Toggle* nextTrophy)
      : settings(settings), personalBest(personalBest), nationalRecord(nationalRecord), worldRecord(worldRecord),
        nextTrophy(nextTrophy) {}

  // Shows the popup (and its overlay) for a track on which the player's best is
  // `bestTime`: without a best there is no ghost of the player's own, so that checkbox
  // cannot be used and `personalBestNote` says why.
  void Open(TrackTime bestTime);
  // Keeps the flags as the current gameplay options, stores them and hides the popup.
  void Close();

  // The flags as edited so far (nothing while closed).
  std::optional<GhostSetting> Setting() const { return setting_; }

  GameSettings* settings;
  engine::Toggle* personalBest;
  engine::Toggle* nationalRecord;
  engine::Toggle* worldRecord;
  engine::Toggle* nextTrophy;
  engine::GameObject* overlay = nullptr;         // the dimming behind the panel; nullptr: none
  engine::GameObject* personalBestNote = nullptr;  // shown while the own best cannot be chosen

 protected:
  void OnCreate() override;
  std::vector<Dependency> Dependencies() const override;

 private:
  std::array<std::pair<engine::Toggle*, std::uint8_t>, 4> Checkboxes() const;

  std::optional<GameplayOptions> options_;
  std::optional<GhostSetting> setting_;
};

// The game's own popup: a darkening overlay over all of `parent` that takes every tap
// outside the panel, and on it a dark panel with the four labelled checkboxes and an OK
// button that closes it; built hidden.
GhostsPopupBehaviour& GhostsPopupTemplate(engine::Scene& scene, engine::GameObject& parent, GameSettings* settings);
