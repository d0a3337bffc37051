// The rules the game and the server share, each rule's cases once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/test_support.h"
#include "rules/car_limits.h"
#include "rules/coin_packs.h"
#include "rules/customization_rows.h"
#include "rules/fuel_catalogue.h"
#include "rules/rewards.h"
#include "rules/track_rows.h"
#include "rules/trophy_rules.h"

namespace Redirar::Rules {
namespace {

using T = TrophyType;
// Limits in seconds for bronze, silver, gold and platinum; the trophy and reward cases below are
// worked out from these.
const TrophyTimes kTimes{60, 50, 45, 40};

// A time equal to a limit earns its trophy: 60 is Bronze, 60.001 is nothing. Zero and negative
// times count as no time at all, so Bronze is still the next one to win. With Platinum held there
// is no next trophy, which is written as Empty.
TEST(TrophyRules, CurrentAndNextTrophyOfATime) {
  struct Case {
    float seconds;
    T current, next;
  } cases[] = {
      {45.0f, T::Gold, T::Platinum},  {60.0f, T::Bronze, T::Silver},  {60.001f, T::Empty, T::Bronze},
      {0.0f, T::Empty, T::Bronze},    {-3.0f, T::Empty, T::Bronze},   {39.0f, T::Platinum, T::Empty},
      {40.0f, T::Platinum, T::Empty}, {50.0f, T::Silver, T::Gold},    {55.0f, T::Bronze, T::Silver},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CurrentTrophy(kTimes, c.seconds), c.current) << c.seconds;
    EXPECT_EQ(NextTrophy(kTimes, c.seconds), c.next) << c.seconds;
  }
  // Empty and values outside the enum have no limit and give 0. The name of a value outside the
  // enum is its number, so an error message can still show it.
  EXPECT_EQ(kTimes.Of(T::Empty), 0.0f);
  EXPECT_EQ(kTimes.Of(static_cast<T>(9)), 0.0f);
  EXPECT_EQ(TrophyName(T::Platinum), "Platinum");
  EXPECT_EQ(TrophyName(static_cast<T>(9)), "9");
}

// A best of 0 stands for no earlier race, so everything the race reaches is new. Otherwise the
// trophies the best already holds are left out: 48 holds Bronze and Silver (60 and 50), so a race
// of 39 adds Gold and Platinum only. The order matters, since the reward lists follow it.
TEST(TrophyRules, OnlyTrophiesNewlyBeatenSlowestFirst) {
  struct Case {
    float best, race;
    std::vector<T> beaten;
  } cases[] = {
      {52, 44, {T::Silver, T::Gold}},
      {70, 55, {T::Bronze}},  // a best slower than bronze is no trophy yet
      {0, 41, {T::Bronze, T::Silver, T::Gold}},
      {0, 61, {}},
      {44, 44, {}},  // equal
      {44, 43, {}},  // both gold
      {48, 39, {T::Gold, T::Platinum}},
      {41, 47, {}},  // slower
      {0, 40, {T::Bronze, T::Silver, T::Gold, T::Platinum}},
      {0, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(BeatenTrophies(kTimes, c.best, c.race), c.beaten) << c.best << " -> " << c.race;
}

TEST(Rewards, ARacePaysTheRowsOfTheTrophiesItNewlyBeats) {
  // Two difficulties share the list, so a selection that ignored the difficulty would meet Bronze
  // twice and throw.
  const std::vector<RewardRow> rows{{1, T::Bronze, 100, 1}, {1, T::Silver, 200, 1}, {1, T::Gold, 400, 1},
                                    {1, T::Platinum, 800, 2}, {2, T::Bronze, 150, 1}};
  const auto rewards = RewardsOfDifficulty(rows, 1);
  auto rewardOf = [&](T t) {
    const auto it = rewards.find(t);
    // Throws on a missing kind because an empty reward would pay 0 coins without a word.
    if (it == rewards.end()) throw UnmappedTrophyType(t);
    return it->second;
  };
  struct Case {
    float best, race;
    std::vector<std::uint32_t> coins;
    std::uint64_t total;
    std::array<std::uint32_t, 4> counts;
  } cases[] = {
      {0, 45, {100, 200, 400}, 700, {1, 1, 1, 0}},
      {58, 39, {200, 400, 800}, 1400, {0, 1, 1, 2}},
      {52, 51, {}, 0, {0, 0, 0, 0}},
      {0, 70, {}, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const RaceReward paid = RewardForRace(kTimes, c.best, c.race, rewardOf);
    EXPECT_EQ(paid.coins, c.coins) << c.best << " -> " << c.race;
    EXPECT_EQ(paid.trophies.size(), c.coins.size());
    EXPECT_EQ(paid.totalCoins, c.total);
    EXPECT_EQ(paid.counts, c.counts);
  }

  // Difficulty 2 pays bronze only: a silver there stops the payment and says why.
  const auto second = RewardsOfDifficulty(rows, 2);
  try {
    // 50 is exactly the Silver limit: Bronze is looked up first and found, then Silver throws.
    RewardForRace(kTimes, 0, 50, [&](T t) {
      if (!second.count(t)) throw UnmappedTrophyType(t);
      return second.at(t);
    });
    FAIL();
  } catch (const CatalogueError& e) {
    EXPECT_STREQ(e.what(), "Reward for trophy type Silver was not found");
  }
  // The doubled Gold row belongs to difficulty 1, so only a request for that difficulty fails.
  auto twice = rows;
  twice.push_back({1, T::Gold, 1, 1});
  EXPECT_THROW(RewardsOfDifficulty(twice, 1), DuplicateReward);
  EXPECT_NO_THROW(RewardsOfDifficulty(twice, 2));
}

TEST(CoinPacks, EveryProductGrantsItsPacksCoinsAndNothingElseGrantsAny) {
  // Five regular products and four sale ones. The last three grant nothing: the 2000 pack has no
  // sale product, and unknown or empty ids are not packs.
  const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> products{
      {"coins2000", 2000},       {"coins6000", 6000},         {"coins15000", 15000},
      {"coins45000", 45000},     {"coins100000", 100000},     {"coins6000_sale", 6000},
      {"coins15000_sale", 15000}, {"coins45000_sale", 45000}, {"coins100000_sale", 100000},
      {"coins2000_sale", std::nullopt}, {"coins999999", std::nullopt}, {"", std::nullopt}};
  for (const auto& [id, coins] : products) EXPECT_EQ(CoinsOfProduct(id), coins) << id;
  // Matches the nine granting ids above, so a product added without a case here fails the test.
  EXPECT_EQ(CoinProducts().size(), 9u);
  EXPECT_TRUE(IsSaleProduct("coins6000_sale"));
  EXPECT_FALSE(IsSaleProduct("coins6000"));
  // The "_sale" ending is not enough; the id must be a known product as well.
  EXPECT_FALSE(IsSaleProduct("coins7_sale"));
  // The smallest pack leaves adverts on, the next one up switches them off.
  EXPECT_FALSE(SwitchesAdvertsOff(2000));
  EXPECT_TRUE(SwitchesAdvertsOff(6000));

  // The shop's packs, smallest first, each sold as one product and on sale as its twin.
  const auto& packs = ShopPacks();
  ASSERT_EQ(packs.size(), 5u);
  // The first pack has no sale twin, in line with coins2000_sale granting nothing, so the loop
  // checks the discounted id from the second pack on.
  EXPECT_TRUE(packs.front().discounted.empty());
  for (std::size_t i = 0; i < packs.size(); ++i) {
    EXPECT_EQ(CoinsOfProduct(packs[i].original), packs[i].amount) << packs[i].original;
    if (i > 0) {
      // Strictly rising, so two packs of the same size fail too.
      EXPECT_LT(packs[i - 1].amount, packs[i].amount);
      EXPECT_EQ(CoinsOfProduct(packs[i].discounted), packs[i].amount) << packs[i].discounted;
      EXPECT_TRUE(IsSaleProduct(packs[i].discounted));
    }
  }
}

// Writes `text` as a catalogue file and reads it with `read`; the fault's text, or
// nothing when it reads.
template <class Read>
std::optional<std::string> FaultOf(const std::string& text, Read read) {
  engine::test_support::TempDir dir;
  const auto file = dir / "catalogue.json";
  engine::test_support::WriteFile(file, text);
  // Only CatalogueError is caught. A reader that lets another exception out, such as a raw JSON
  // error, fails the calling test.
  try {
    read(file);
    return std::nullopt;
  } catch (const CatalogueError& e) {
    const std::string what = e.what();
    // Checked here so that every fault provoked through this helper must name its file.
    EXPECT_NE(what.find(file.string()), std::string::npos) << what;
    return what;
  }
}

TEST(FuelCatalogue, AMissingFileGivesTheDefaultsAndABadValueIsRefused) {
  const FuelRules defaults = ReadFuelRules("/nonexistent/fuel.json");
  EXPECT_EQ(defaults.capacity, 10);
  EXPECT_EQ(defaults.sources.raceDuration, 7u);
  engine::test_support::TempDir dir;
  // Capacity 6 still has room for the default amounts, so the file passes with just these two
  // values given and the rest shows the fallbacks.
  engine::test_support::WriteFile(dir / "fuel.json", R"({"capacity": 6, "sources": {"timer": 30}})");
  const FuelRules some = ReadFuelRules(dir / "fuel.json");
  EXPECT_EQ(some.capacity, 6);
  EXPECT_EQ(some.initial, 6);  // a new tank is full unless the file says otherwise
  EXPECT_EQ(some.sources.timer, 30u);
  EXPECT_EQ(some.sources.raceStartup, 6u);

  // The values are judged together with the defaults: an initialAmount of 11 is above the default
  // capacity of 10, and a timer id of 6 is already raceStartup's. 70000 does not fit the timer's
  // 16 bits. The last text is cut short, so parse errors must come out as CatalogueError as well.
  const char* bad[] = {
      R"({"capacity": 0})",
      R"({"capacity": 200})",
      R"({"capacity": -1})",
      R"({"capacity": 4, "entryFee": 5})",
      R"({"initialAmount": 11})",
      R"({"freeAfter": 70000})",
      R"({"consumptionRatePerMinute": 0})",
      R"({"sources": {"timer": 6}})",  // the entry fee's id
      R"({"sources": {"timer": -3}})",
      R"({"sources": {"timer": "3"}})",
      R"([1, 2])",
      R"({"capacity": )",
  };
  for (const char* text : bad) EXPECT_TRUE(FaultOf(text, ReadFuelRules)) << text;
}

TEST(TrackCatalogue, RowsReadAsAuthoredAndABadRowNamesItsTrack) {
  // The base for the edits below, which find their fields by exact text. A change of spacing or
  // order here must be made there too, or find misses and erase throws.
  const std::string good = R"({"tracks": [{"id": 4, "name": "Dunes", "difficultyId": 2, "scene": "track-04",
      "requiredTimeForUpload": 95.5, "trophyTimes": {"bronze": 60, "silver": 50, "gold": 45, "platinum": 40},
      "leaderboardId": "lb4", "enabled": false, "unlocked": true, "tile": "Tiles/04"}]})";
  engine::test_support::TempDir dir;
  engine::test_support::WriteFile(dir / "tracks.json", good);
  const auto rows = ReadTrackRows(dir / "tracks.json");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, 4);
  EXPECT_EQ(rows[0].scene, "track-04");
  EXPECT_EQ(rows[0].tile, "Tiles/04");
  // The preview is left out above and reads as empty.
  EXPECT_TRUE(rows[0].preview.empty());
  EXPECT_FLOAT_EQ(rows[0].requiredTimeForUpload, 95.5f);
  EXPECT_EQ(rows[0].trophyTimes.gold, 45.0f);
  EXPECT_FALSE(rows[0].enabled);
  EXPECT_TRUE(rows[0].unlocked);

  // Every field but the pictures must be there: a missing upload limit would take every
  // ghostless time, a missing flag open or hide a track by accident.
  for (const char* field : {"\"name\": \"Dunes\", ", "\"requiredTimeForUpload\": 95.5, ", "\"leaderboardId\": \"lb4\", ",
                            "\"enabled\": false, ", "\"unlocked\": true, "}) {
    std::string text = good;
    text.erase(text.find(field), std::string(field).size());
    const auto fault = FaultOf(text, ReadTrackRows);
    ASSERT_TRUE(fault) << field;
    // The scene is still in the row, so the message must name it.
    EXPECT_NE(fault->find("track-04"), std::string::npos) << *fault;
  }
  EXPECT_TRUE(FaultOf(R"({"tracks": 3})", ReadTrackRows));
  std::string bigId = good;
  // 7 is the length of the text being replaced. The new id is above 2147483647, the largest a
  // 32-bit id can hold.
  bigId.replace(bigId.find("\"id\": 4"), 7, "\"id\": 5000000000");
  EXPECT_TRUE(FaultOf(bigId, ReadTrackRows));
}

TEST(DifficultyCatalogue, APriceLeftOutOrBelowZeroIsRefusedNotFree) {
  // Wraps the fields in one otherwise complete difficulty, so a fault can come only from them.
  const auto row = [](const std::string& fields) {
    return R"({"difficulties": [{"id": 2, "name": "Pro", )" + fields + "}]}";
  };
  engine::test_support::TempDir dir;
  engine::test_support::WriteFile(dir / "d.json", row(R"("trophyRequirement": 8, "difficultyPrice": 3000, "trackPrice": 1500)"));
  const auto read = ReadDifficultyRows(dir / "d.json");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].trackPrice, 1500u);
  EXPECT_EQ(read[0].difficultyPrice, 3000u);
  // In turn: no track price, no difficulty price, a negative one and a fraction. None may be
  // turned into some other price by a default, a wrap or a truncation.
  for (const char* fields : {R"("trophyRequirement": 8, "difficultyPrice": 3000)",
                             R"("trophyRequirement": 8, "trackPrice": 1500)",
                             R"("trophyRequirement": 8, "difficultyPrice": -3000, "trackPrice": 1500)",
                             R"("trophyRequirement": 8, "difficultyPrice": 30.5, "trackPrice": 1500)"})
    EXPECT_TRUE(FaultOf(row(fields), ReadDifficultyRows)) << fields;
}

TEST(RewardCatalogue, KindsByNameOrNumberAndOneRowPerKind) {
  const auto rows = [](const std::string& body) { return R"({"rewards": [)" + body + "]}"; };
  engine::test_support::TempDir dir;
  // One row gives its kind by name and leaves out "trophies", which then counts as 1; the other
  // uses the number 3 for Platinum.
  engine::test_support::WriteFile(
      dir / "r.json", rows(R"({"difficultyId": 1, "type": "Gold", "currency": 400}, {"difficultyId": 1, "type": 3, "currency": 800, "trophies": 2})"));
  const auto read = ReadRewardRows(dir / "r.json");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].type, T::Gold);
  EXPECT_EQ(read[0].trophies, 1u);
  EXPECT_EQ(read[1].type, T::Platinum);
  EXPECT_EQ(read[1].trophies, 2u);
  // In the last body "Gold" and 2 are the same kind, so duplicates have to be looked for after the
  // kinds are converted, not in the text.
  for (const char* body : {R"({"difficultyId": 1, "type": 7, "currency": 400})",
                           R"({"difficultyId": 1, "type": "Diamond", "currency": 400})",
                           R"({"difficultyId": 1, "type": "Gold", "currency": -400})",
                           R"({"difficultyId": 1, "type": "Gold", "currency": 400}, {"difficultyId": 1, "type": 2, "currency": 1})"})
    EXPECT_TRUE(FaultOf(rows(body), ReadRewardRows)) << body;
}

TEST(CustomizationCatalogue, ItemsNameAPartAndADecalTakesOneToFourColours) {
  // Puts the decal into a catalogue whose other rows are good, so a refusal can come only from the
  // decal.
  const auto with = [](const std::string& decal) {
    return R"({"decals": [)" + decal + R"(], "addons": [{"id": 2, "price": 250, "part": "CarBody"}],
        "colors": [{"name": "red", "color": [1, 0, 0, 1], "order": 1, "pricings": [
          {"id": 5, "part": "Helmet", "type": "Additional", "price": 60}]}]})";
  };
  // Parsed directly, without a file. The shader is left out here, and "unlocked" in the colour's
  // pricing, to show their defaults.
  const CustomizationRows rows =
      CustomizationRowsOf(nlohmann::json::parse(with(R"({"id": 3, "price": 5, "colorsCount": 2, "part": "Wheels"})")));
  ASSERT_EQ(rows.decals.size(), 1u);
  EXPECT_EQ(rows.decals[0].colorsCount, 2);
  EXPECT_EQ(rows.decals[0].part, CustomizationPart::Wheels);
  EXPECT_EQ(rows.decals[0].shader, "Decal_R");
  EXPECT_EQ(rows.addons.at(0).price, 250u);
  const DyePricingRow& dye = rows.colors.at(0).pricings.at(0);
  EXPECT_EQ(dye.type, DyeType::Additional);
  EXPECT_EQ(dye.part, CustomizationPart::Helmet);
  EXPECT_FALSE(dye.unlocked);
  EXPECT_EQ(rows.colors[0].rgba[0], 1.0f);
  // 5 and 0 lie just outside the 1 to 4 colours. "None" is an enum value but not a name a row may
  // use, and a part given as a number is refused too. The last two have a negative price and none.
  for (const char* decal : {R"({"id": 3, "price": 5, "colorsCount": 5, "part": "CarBody"})",
                            R"({"id": 3, "price": 5, "colorsCount": 0, "part": "CarBody"})",
                            R"({"id": 3, "price": 5, "part": "None"})", R"({"id": 3, "price": 5, "part": 1})",
                            R"({"id": 3, "price": -5, "part": "CarBody"})", R"({"id": 3, "part": "CarBody"})"})
    EXPECT_TRUE(FaultOf(with(decal), ReadCustomizationRows)) << decal;
}

// The car's limits as the tool writes them read back the same; a file that would let a
// lap through unchecked (no table, a zero, tables of different lengths) is refused.
TEST(CarLimits, WrittenLimitsReadBackAndABadFileIsRefused) {
  CarLimits limits;
  limits.topSpeed = 85;
  limits.boostSeconds = 6;
  limits.forward = {17, 16};
  limits.boosted = {19, 18};
  limits.braking = {22, 23};
  limits.sideways = {16.7f, 17};
  // Shows first that the reader accepts what CarLimitsJson writes; the refusals below start from
  // the same JSON.
  ASSERT_FALSE(FaultOf(CarLimitsJson(limits).dump(), ReadCarLimits));
  engine::test_support::TempDir dir;
  engine::test_support::WriteFile(dir / "limits.json", CarLimitsJson(limits).dump());
  const CarLimits read = ReadCarLimits(dir / "limits.json");
  // Expected values are the written limits times 1.08, so 85 allows 91.8.
  EXPECT_FLOAT_EQ(read.TopSpeed(), 85 * 1.08f);
  EXPECT_FLOAT_EQ(read.ForwardAt(1), 17 * 1.08f) << "between rows, the greater";
  EXPECT_FLOAT_EQ(read.BoostedAt(50), 18 * 1.08f) << "beyond the last row, the last";
  // At 0 the second row's 23 is expected, not the first row's 22: the greater one counts here as
  // well.
  EXPECT_FLOAT_EQ(read.BrakingAt(0), 23 * 1.08f);
  auto with = [&](const char* key, nlohmann::ordered_json value) {
    // A fresh copy for each call, so every bad file differs from the good one in a single key.
    auto j = CarLimitsJson(limits);
    j[key] = std::move(value);
    return j.dump();
  };
  // In turn: an empty table, a zero in a table, one row where the other tables have two, a margin
  // of 1.5, a negative top speed, and a file with nothing but a margin.
  for (const std::string& bad : {with("forward", nlohmann::ordered_json::array()), with("braking", {22, 0}),
                                 with("sideways", {16}), with("margin", 1.5), with("top_speed", -1),
                                 std::string(R"({"margin": 0.08})")})
    EXPECT_TRUE(FaultOf(bad, ReadCarLimits)) << bad;
}

TEST(ShippedCatalogue, EveryFileReadsWithTheSharedReaders) {
  const char* content = std::getenv("REDIRAR_CONTENT_DIR");
  // An unset or empty variable fails the test instead of skipping it, so a wrong setup shows.
  ASSERT_TRUE(content && *content);
  const std::filesystem::path dir = std::filesystem::path(content) / "catalogue";
  EXPECT_FALSE(ReadTrackRows(dir / "tracks.json").empty());
  const auto difficulties = ReadDifficultyRows(dir / "difficulties.json");
  const auto rewards = ReadRewardRows(dir / "rewards.json");
  // Expects four kinds for every difficulty; one with fewer could leave a trophy that a race wins
  // without a reward to look up.
  for (const DifficultyRow& d : difficulties) EXPECT_EQ(RewardsOfDifficulty(rewards, d.id).size(), 4u) << d.name;
  EXPECT_NO_THROW(ReadFuelRules(dir / "fuel.json"));
  EXPECT_FALSE(ReadCustomizationRows(dir / "customizations.json").decals.empty());
}

}  // namespace
}  // namespace Redirar::Rules
