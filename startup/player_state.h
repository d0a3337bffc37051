#pragma once
// What the server tells the game about the player at start-up and no local file keeps:
// nickname, bought difficulty levels, owned and applied customizations, the multiplayer
// record, the daily bonus and the account's age. One per process, made anew from the
// intro reply at every start-up and never stored. The coin balance is the player
// object's, not this.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/customization_records.h"
#include "api/texture.h"
#include "engine/math.h"
#include "engine/event.h"
#include "progress/trophies.h"

namespace Kestrix {

// The looks applied to car body, wheels and helmet, as the server keeps them.
using Customization = Redirar::CustomizationFetcherResponseData;

// The loaded look of one part: the decal's shader and texture, its colours (main
// first) and the add-on texture. A null texture draws the part without it.
struct SkinTextures {
  std::string shader;
  std::shared_ptr<const Redirar::Texture> decal;
  std::vector<engine::Color> colors;
  std::shared_ptr<const Redirar::Texture> addon;
};

// Filled at start-up and after every saved skin; race scenes paint the car from it.
struct SkinsTextures {
  SkinTextures carBody;
  SkinTextures helmet;
  SkinTextures wheels;
};

class PlayerState {
 public:
  // The current instance; nullptr before the first start-up made one.
  static PlayerState* GetInstance();
  static PlayerState& CreateFromServer(std::string nickname, const std::vector<std::uint32_t>& unlockedDifficulties,
                                       std::int32_t points, std::int32_t maxPoints, std::uint32_t multiplayerRaces,
                                       std::uint32_t wins, std::uint32_t winStreak, std::uint32_t maxWinStreak,
                                       float now, std::uint16_t dailyBonusCount, std::uint32_t dailyBonusReward,
                                       const Trophies& trophies, const std::vector<std::uint32_t>& decals,
                                       const std::vector<std::uint32_t>& colors,
                                       const std::vector<std::uint32_t>& addons, const Customization& skins,
                                       std::uint64_t registered);

  const std::string& GetNickname() const { return nickname; }
  void SetNickname(std::string value) { nickname = std::move(value); }

  std::vector<std::uint32_t> GetUnlockedDifficulties() const { return unlockedDifficulties; }
  void AddUnlockedDifficulty(std::uint32_t id) { unlockedDifficulties.push_back(id); }
  bool HasUnlockedDifficulty(std::uint32_t id) const { return Contains(unlockedDifficulties, id); }
  void SetUnlockedDifficulties(const std::vector<std::uint32_t>& ids) { unlockedDifficulties = ids; }
  std::vector<std::uint32_t> GetUnlockedDecals() const { return unlockedDecals; }
  void AddUnlockedDecal(std::uint32_t id) { unlockedDecals.push_back(id); }
  bool IsDecalUnlocked(std::uint32_t id) const { return Contains(unlockedDecals, id); }
  void SetUnlockedDecals(const std::vector<std::uint32_t>& ids) { unlockedDecals = ids; }
  std::vector<std::uint32_t> GetUnlockedColors() const { return unlockedColors; }
  void AddUnlockedColor(std::uint32_t id) { unlockedColors.push_back(id); }
  bool IsColorUnlocked(std::uint32_t id) const { return Contains(unlockedColors, id); }
  void SetUnlockedColors(const std::vector<std::uint32_t>& ids) { unlockedColors = ids; }
  std::vector<std::uint32_t> GetUnlockedAddons() const { return unlockedAddons; }
  void AddUnlockedAddon(std::uint32_t id) { unlockedAddons.push_back(id); }
  bool IsAddonUnlocked(std::uint32_t id) const { return Contains(unlockedAddons, id); }
  void SetUnlockedAddons(const std::vector<std::uint32_t>& ids) { unlockedAddons = ids; }
  bool IsUnlockedCustomizationsLoaded() const {
    return !unlockedDecals.empty() && !unlockedColors.empty() && !unlockedAddons.empty();
  }

  const Customization& GetSkins() const { return skins; }
  void SetSkins(Customization value) { skins = std::move(value); }
  bool IsCustomizationLoaded() const { return skins.car_body.decal != 0; }
  SkinsTextures& GetSkinsTextures() { return *skinsTextures; }

  std::int32_t GetPoints() const { return points; }
  void SetPoints(std::int32_t value) { points = value; }
  std::int32_t GetMaxPoints() const { return maxPoints; }
  void SetMaxPoints(std::int32_t value) { maxPoints = value; }
  // Never below 0; the maximum follows a new high.
  void AddPoints(std::int32_t delta);

  std::uint32_t GetMultiplayerRaces() const { return multiplayerRaces; }
  void SetMultiplayerRaces(std::uint32_t value);
  void AddMultiplayerRace() { SetMultiplayerRaces(multiplayerRaces + 1); }
  bool DidFinishMultiplayerOnce() const { return multiplayerRaces != 0; }
  std::uint32_t GetWins() const { return wins; }
  void SetWins(std::uint32_t value) { wins = value; }
  std::uint32_t GetWinStreak() const { return winStreak; }
  void SetWinStreak(std::uint32_t value) { winStreak = value; }
  std::uint32_t GetMaxWinStreak() const { return maxWinStreak; }
  void SetMaxWinStreak(std::uint32_t value) { maxWinStreak = value; }
  void AddWin();
  void AddLose() { winStreak = 0; }

  // `age` seconds old at real time `now` (seconds since launch).
  void SetRegisteredTime(std::uint64_t age, float now) {
    registeredTime = age;
    timeSinceStartup = now;
  }
  // The account's age at real time `now`, in whole seconds.
  std::uint64_t GetRegisteredTime(float now) const;

  std::uint16_t GetDailyBonusCount() const { return dailyBonusCount; }
  void SetDailyBonusCount(std::uint16_t value) { dailyBonusCount = value; }
  std::uint32_t GetDailyBonusReward() const { return dailyBonusReward; }
  void SetDailyBonusReward(std::uint32_t value) { dailyBonusReward = value; }
  const Trophies& GetTrophies() const { return trophies; }
  Trophies& GetTrophies() { return trophies; }
  void SetTrophies(const Trophies& value) { trophies = value; }

  // Whether the games service has a signed-in player (set by the start-up).
  bool IsGooglePlay() const { return googlePlay; }
  void SetGooglePlay(bool signedIn) { googlePlay = signedIn; }

  engine::Event<> OnMultiplayerRacesChange;

 private:
  static bool Contains(const std::vector<std::uint32_t>& ids, std::uint32_t id);

  std::string nickname;
  std::vector<std::uint32_t> unlockedDifficulties;
  std::vector<std::uint32_t> unlockedDecals;
  std::vector<std::uint32_t> unlockedColors;
  std::vector<std::uint32_t> unlockedAddons;
  Trophies trophies;
  Customization skins;
  std::unique_ptr<SkinsTextures> skinsTextures = std::make_unique<SkinsTextures>();
  std::int32_t points = 0;
  std::int32_t maxPoints = 0;
  std::uint32_t multiplayerRaces = 0;
  std::uint32_t wins = 0;
  std::uint32_t winStreak = 0;
  std::uint32_t maxWinStreak = 0;
  std::uint64_t registeredTime = 0;
  float timeSinceStartup = 0;
  std::uint16_t dailyBonusCount = 0;
  std::uint32_t dailyBonusReward = 0;
  bool googlePlay = false;
};

}  // namespace Kestrix
