/*
 * Checks the JSON text of the wire records in both directions. Filled records go through
 * Json::ToText and are compared with whole strings, while sample replies go through Json::Read or
 * Json::ReadWrapped and are checked field by field. Key names and their order come from each
 * record's Fields(), so renaming or reordering an entry there changes what the server sees and
 * fails a test here. A read result can be empty, which is why the larger tests assert it before
 * looking inside.
 */
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api/records.h"

namespace Redirar {
namespace {

using ::testing::ElementsAre;

// One row of the request table. The body is a function so that a row can fill a record in several
// statements before writing it, and the name tells the rows apart when one fails.
struct BodyCase {
  const char* name;
  std::function<std::string()> body;
  const char* expected;
};

// Every request record with a typical value, and one left at its defaults: the body is
// compact, in declaration order, and holds no null.
TEST(RequestRecords, WriteCompactJsonInFieldOrder) {
  // Lives outside the table because the SkinsRequestData row captures it by reference; it must
  // still exist when the loop at the end calls that row. The values are decal 7, colors 1 and 2,
  // and addon 3, in that order.
  Skin body{7, {1, 2}, 3};
  const BodyCase cases[] = {
      {"CreateUserRequestData",
       [] {
         // The device id and profile are left unset on purpose: they must appear as empty strings
         // and not be dropped. The country is a text field, so 44 goes out in quotes.
         CreateUserRequestData d;
         d.gid = "g-1";
         d.nickname = "Ana";
         d.country = "44";
         d.unlocked_tracks = {1, 2};
         return Json::ToText(d);
       },
       R"({"gid":"g-1","device_id":"","nickname":"Ana","country":"44","profile":"","unlocked_tracks":[1,2]})"},
      {"CreateUserRequestData defaults", [] { return Json::ToText(CreateUserRequestData{}); },
       R"({"gid":"","device_id":"","nickname":"","country":"","profile":"","unlocked_tracks":[]})"},
      {"LinkAccountsRequestData", [] { return Json::ToText(LinkAccountsRequestData{"g-9"}); }, R"({"gid":"g-9"})"},
      {"UpdateUserProfileRequestData", [] { return Json::ToText(UpdateUserProfileRequestData{"S1hUU0FW"}); },
       R"({"profile":"S1hUU0FW"})"},
      {"FinishedRaceRequestData",
       [] {
         // The coins entry is built by ForTrophy, which puts "Trophy " before the name, so "Gold"
         // with 400 becomes source "Trophy Gold". The trophies list carries the bare name "Gold".
         // The expected text is two adjacent literals that the compiler joins into one.
         FinishedRaceRequestData d;
         d.user = 12;
         d.track = 5;
         d.time = 61234;
         d.split_times = {20100, 40200};
         d.trophies = {"Gold"};
         d.coins = {CoinsData::ForTrophy("Gold", 400)};
         d.ghost = "S1hUR0hP";
         return Json::ToText(d);
       },
       R"({"user":12,"track":5,"time":61234,"split_times":[20100,40200],"trophies":["Gold"],)"
       R"("coins":[{"source":"Trophy Gold","amount":400}],"ghost":"S1hUR0hP"})"},
      {"FinishedRaceRequestData without trophies", [] { return Json::ToText(FinishedRaceRequestData{}); },
       R"({"user":0,"track":0,"time":0,"split_times":[],"trophies":[],"coins":[],"ghost":""})"},
      {"UnlockTrackRequestData",
       [] {
         // The type is not set here, yet "track" is expected: it comes from the record's own
         // default. The value is negative for an unlock, where the coin purchase further down has
         // a positive one.
         UnlockTrackRequestData d;
         d.user = 12;
         d.value = -1500;
         d.data.track = 3;
         return Json::ToText(d);
       },
       R"({"user":12,"value":-1500,"type":"track","data":{"track":3}})"},
      {"UnlockDifficultyRequestData",
       [] {
         // Same layout as the track unlock, but both the type text and the key inside data change
         // to "difficulty". A mix-up between the two would show in this row.
         UnlockDifficultyRequestData d;
         d.user = 12;
         d.value = -5000;
         d.data.difficulty = 2;
         return Json::ToText(d);
       },
       R"({"user":12,"value":-5000,"type":"difficulty","data":{"difficulty":2}})"},
      {"UnlockedDecalRequestData",
       [] {
         // The inner key must match the type, here "decal" for both.
         UnlockedDecalRequestData d;
         d.user = 12;
         d.value = -300;
         d.data.decal = 4;
         return Json::ToText(d);
       },
       R"({"user":12,"value":-300,"type":"decal","data":{"decal":4}})"},
      {"UnlockedColorRequestData",
       [] {
         // As with the other unlocks, data is a nested object holding a single number, not the
         // number itself.
         UnlockedColorRequestData d;
         d.user = 12;
         d.value = -200;
         d.data.color = 9;
         return Json::ToText(d);
       },
       R"({"user":12,"value":-200,"type":"color","data":{"color":9}})"},
      {"UnlockedAddonRequestData",
       [] {
         // The last of the unlock records; its default type is "addon".
         UnlockedAddonRequestData d;
         d.user = 12;
         d.value = -800;
         d.data.addon = 1;
         return Json::ToText(d);
       },
       R"({"user":12,"value":-800,"type":"addon","data":{"addon":1}})"},
      {"PurchaseCoinsRequestData",
       [] {
         // A purchase adds coins, so the value stays positive.
         PurchaseCoinsRequestData d;
         d.user = 12;
         d.value = 6000;
         // The members are filled in declaration order: product, transaction, payload. The payload
         // is itself JSON but travels as a string, so its quotes must come out as \" and it must
         // not turn into a nested object.
         d.data = {"coins6000", "GPA.1", R"({"packageName":"p"})"};
         return Json::ToText(d);
       },
       R"({"user":12,"value":6000,"type":"in-app-purchase","data":{"product":"coins6000","transaction":"GPA.1",)"
       R"("payload":"{\"packageName\":\"p\"}"}})"},
      {"FreeCoinsRequestData", [] { return Json::ToText(FreeCoinsRequestData{12, "2018-06-01T14:03:09+02:00"}); },
       R"({"user":12,"datetime":"2018-06-01T14:03:09+02:00"})"},
      {"FuelRequestData", [] { return Json::ToText(FuelRequestData{12, 3, -2}); },
       R"({"user":12,"source":3,"amount":-2})"},
      {"InitFuelRequestData", [] { return Json::ToText(InitFuelRequestData{12}); }, R"({"user":12})"},
      {"RoomRaceTimeRequestData", [] { return Json::ToText(RoomRaceTimeRequestData{12, 59000, {30000}, "R0g="}); },
       R"({"user":12,"time":59000,"split_times":[30000],"ghost":"R0g="})"},
      {"SkinsRequestData", [&] { return Json::ToText(SkinsRequestData{body, {}, {0, {5}, 0}}); },
       R"({"car_body":{"decal":7,"colors":[1,2],"addon":3},"wheels":{"decal":0,"colors":[],"addon":0},)"
       R"("helmet":{"decal":0,"colors":[5],"addon":0}})"},
      {"SubsribeOneSignalUserRequest", [] { return Json::ToText(SubsribeOneSignalUserRequest{12, "os-1"}); },
       R"({"user":12,"osid":"os-1"})"},
      {"PromoViewData", [] { return Json::ToText(PromoViewData{4, 12, 1, 1}); },
       R"({"promo":4,"user":12,"views":1,"clicks":1})"},
  };
  // The records are built and written only here, one row at a time. EXPECT rather than ASSERT lets
  // the remaining rows run after a mismatch.
  for (const auto& c : cases) EXPECT_EQ(c.body(), c.expected) << c.name;
}

// Floats go out in their shortest form and read back as the same float.
TEST(RequestRecords, FloatsKeepTheirShortestForm) {
  // Neither value is exact in binary. Widened to double, 0.1f is about 0.10000000149, and those
  // extra digits would reach the wire if the float were written as a double.
  UserIntroResponseData intro;
  intro.fuel_consumption_rate = 0.1f;
  intro.sales_next_tier_chance = 0.35f;
  const std::string text = Json::ToText(intro);
  // The comma in the searched text matters: without it, 0.10000000149 would match too. It also
  // means this field must not be the last one written.
  EXPECT_NE(text.find(R"("fuel_consumption_rate":0.1,)"), std::string::npos) << text;
  auto back = Json::Read<UserIntroResponseData>(text);
  ASSERT_TRUE(back);
  // Exact equality is intended, because the shortest form still has to identify the same float.
  EXPECT_EQ(back->fuel_consumption_rate, 0.1f);
  EXPECT_EQ(back->sales_next_tier_chance, 0.35f);
}

TEST(ReplyRecords, IntroReadsNestedRecordsIgnoresUnknownKeysAndKeepsDefaults) {
  // Besides ordinary values, the sample holds an unknown object "surprise", an unknown trophy
  // "tin" that is a plain number, and a null for show_adverts. None of them may make the read
  // fail.
  const auto intro = Json::Read<UserIntroResponseData>(R"({
    "game_version": "0.1.0", "user_id": 12, "coins": 4500, "surprise": {"deep": [1, 2]},
    "trophies": {"gold": {"earned": 3, "pending": 1}, "tin": 5},
    "tracks": [{"id": 5, "world_record": 58000, "player": {"time": 61000, "split_times": [20000, 41000]},
                "unlocked": true}],
    "fuel_consumption_rate": 0.5, "now": 1700000000, "registered": 1690000000,
    "daily_bonus_config": {"day_1": 100, "day_5": 900},
    "onesignal": [{"id": 3, "osid": "os-1"}],
    "skins": {"car_body": {"decal": 7, "colors": [1]}},
    "customizations": {"decals": [7, 8]},
    "show_adverts": null
  })");
  ASSERT_TRUE(intro);
  EXPECT_EQ(intro->game_version, "0.1.0");
  EXPECT_EQ(intro->coins, 4500u);
  EXPECT_EQ(intro->trophies.gold.earned, 3u);
  EXPECT_EQ(intro->trophies.gold.pending, 1u);
  // The trophies object is present but has no bronze entry, so defaults must also hold inside a
  // nested record.
  EXPECT_EQ(intro->trophies.bronze.earned, 0u);
  ASSERT_EQ(intro->tracks.size(), 1u);
  EXPECT_EQ(intro->tracks[0].world_record, 58000);
  // The same holds inside a list element: this track gives a world record but no national one.
  EXPECT_EQ(intro->tracks[0].national_record, 0);
  EXPECT_THAT(intro->tracks[0].player.split_times, ElementsAre(20000, 41000));
  EXPECT_TRUE(intro->tracks[0].unlocked);
  EXPECT_EQ(intro->now - intro->registered, 10000000u);
  EXPECT_EQ(intro->daily_bonus_config.day_5, 900u);
  // Days are matched by key and not by position, so the gap between day_1 and day_5 leaves day_2
  // at 0.
  EXPECT_EQ(intro->daily_bonus_config.day_2, 0u);
  // at() throws on an empty list and so fails the test, where plain indexing would be undefined
  // behaviour.
  EXPECT_EQ(intro->onesignal.at(0).osid, "os-1");
  EXPECT_EQ(intro->skins.car_body.decal, 7u);
  EXPECT_TRUE(intro->skins.helmet.colors.empty());
  EXPECT_THAT(intro->customizations.decals, ElementsAre(7, 8));
  EXPECT_FALSE(intro->show_adverts);
  EXPECT_EQ(intro->fuel_capacity, 0);
  // The default is -1 and not 0, so a missing cost can be told from a stated cost of 0.
  EXPECT_EQ(intro->room_fuel_cost, -1) << "a server older than the room fee does not say it";
}

// Each block gives a reply only some of its keys, then checks a value that was sent and, in many
// blocks, one that was not and must keep its default.
TEST(ReplyRecords, EveryReplyReadsFromAPartialObject) {
  auto player = Json::Read<CreateUserResponseData>(R"({"id": 12, "nickname": "Ana", "country": 44, "x": 1})");
  ASSERT_TRUE(player);
  EXPECT_EQ(player->id, 12);
  EXPECT_TRUE(player->unlocked_difficulties.empty());
  EXPECT_EQ(player->max_wins_in_row, 0u);

  auto upload = Json::Read<UploadTimeResponseData>(R"({"world_record": 58000, "player": {"world_position": 3}})");
  ASSERT_TRUE(upload);
  EXPECT_EQ(upload->player.world_position, 3u);
  EXPECT_EQ(upload->national_record, 0);

  auto position = Json::Read<PositionResponseData>(R"({"time": 61000, "world_position": 9, "user_name": "Ana"})");
  ASSERT_TRUE(position);
  EXPECT_EQ(position->user_name, "Ana");
  EXPECT_EQ(position->country, 0u);

  auto trophies = Json::Read<TrophiesPositionResponseData>(R"({"world_position": 4, "national_players": 80})");
  ASSERT_TRUE(trophies);
  EXPECT_EQ(trophies->national_players, 80u);

  // The user object is flat: the rank sits beside id and nickname.
  // MultiplayerLeaderboardUserResponseData joins the inherited Fields() with its own entry, and
  // the checks on user_position and nickname cover both halves.
  auto multiplayer = Json::Read<MultiplayerLeaderboardsResponseData>(
      R"({"leaderboard": [{"player": "Bo", "rank": 1, "points": 900}],
          "user": {"id": 12, "nickname": "Ana", "points": 300, "user_position": 17}})");
  ASSERT_TRUE(multiplayer);
  EXPECT_EQ(multiplayer->leaderboard.at(0).points, 900u);
  EXPECT_EQ(multiplayer->user.user_position, 17u);
  EXPECT_EQ(multiplayer->user.nickname, "Ana");

  auto ghosts = Json::Read<GhostsResponseData>(R"({"personal": "S1hU"})");
  ASSERT_TRUE(ghosts);
  EXPECT_EQ(ghosts->personal, "S1hU");
  EXPECT_EQ(ghosts->world, "");

  auto purchase = Json::Read<PurchaseCoinsResponseData>(R"({"id": 1, "data": {"product": "coins6000"}})");
  ASSERT_TRUE(purchase);
  EXPECT_EQ(purchase->data.product, "coins6000");
  EXPECT_EQ(Json::Read<InAppPurchaseResponseData>(R"({"product": "coins2000"})")->product, "coins2000");

  auto freeCoins = Json::Read<FreeCoinsRewarded>(R"({"free_coins_amount": 50})");
  ASSERT_TRUE(freeCoins);
  EXPECT_EQ(freeCoins->free_coins_amount, 50);
  EXPECT_EQ(freeCoins->free_coins_after, 0u);

  // The source is an object two levels down, not a bare number as in the fuel request. The amount
  // is signed, so -2 must survive the read.
  auto fuel = Json::Read<RefuelResponseData>(R"({"fuel": {"amount": -2, "source": {"id": 3}}, "free_fuel_after": 600})");
  ASSERT_TRUE(fuel);
  EXPECT_EQ(fuel->fuel.amount, -2);
  EXPECT_EQ(fuel->fuel.source.id, 3u);
  EXPECT_EQ(fuel->free_fuel_after, 600);

  auto room = Json::Read<RoomResponseData>(R"({"id": 8, "max_players": 4, "users": [{"id": 12, "fuel": 7}]})");
  ASSERT_TRUE(room);
  EXPECT_EQ(room->users.at(0).fuel, 7);
  EXPECT_EQ(room->race_start_time, 0);  // not yet scheduled

  // The total of 5000000000 is above 4294967295, the largest 32-bit value, so that field needs 64
  // bits. Race points can be negative, as -5 shows.
  auto finish = Json::Read<RoomFinishResponseData>(
      R"({"results": [{"user": {"id": 12}, "place": 1, "race_points": -5, "dnf": true}],
          "world_rank": {"from": 40, "to": 31, "total": 5000000000}})");
  ASSERT_TRUE(finish);
  EXPECT_EQ(finish->results.at(0).race_points, -5);
  EXPECT_TRUE(finish->results.at(0).dnf);
  EXPECT_EQ(finish->world_rank.total, 5000000000u);
  // The whole national_rank object is absent here, not just one of its keys.
  EXPECT_EQ(finish->national_rank.to, 0u);

  auto skins = Json::Read<CustomizationFetcherResponseData>(R"({"wheels": {"addon": 2}})");
  ASSERT_TRUE(skins);
  EXPECT_EQ(skins->wheels.addon, 2u);
  auto unlocked = Json::Read<UnlockedFetcherResponseData>(R"({"colors": [1, 5]})");
  ASSERT_TRUE(unlocked);
  EXPECT_THAT(unlocked->colors, ElementsAre(1, 5));
  EXPECT_TRUE(unlocked->addons.empty());

  auto promo = Json::Read<NextPromoResponseData>(R"({"promo": [{"id": 4, "title": "T", "duration": 5000}]})");
  ASSERT_TRUE(promo);
  EXPECT_EQ(promo->promo.at(0).duration, 5000u);
  EXPECT_EQ(promo->promo.at(0).target, "");
}

TEST(ReplyRecords, ArrayRepliesReadThroughTheirWrapping) {
  // ReadWrapped places the bare array under the given key, so "items" must equal the name in the
  // record's Fields(). Plain Json::Read refuses an array at the top level.
  auto board = Json::ReadWrapped<LeaderboardsResponseData>(
      "items", R"([{"player": "Bo", "country": 44, "rank": 1, "time": 58000}, {"player": "Ana", "rank": 2}])");
  ASSERT_TRUE(board);
  ASSERT_EQ(board->items.size(), 2u);
  EXPECT_EQ(board->items[0].time, 58000);
  EXPECT_EQ(board->items[1].player, "Ana");
  // The second row has no country and must get 0, not the 44 of the row before it.
  EXPECT_EQ(board->items[1].country, 0u);

  auto times = Json::ReadWrapped<RoomRaceTimesResponseData>(
      "times", R"([{"position": 1, "user": {"id": 12}, "time": 59000, "split_times": [30000], "ghost": "R0g="}])");
  ASSERT_TRUE(times);
  EXPECT_EQ(times->times.at(0).user.id, 12);
  EXPECT_EQ(times->times.at(0).ghost, "R0g=");

  // An empty array is a successful read with no rows, which callers can tell apart from a refused
  // reply.
  EXPECT_TRUE(Json::ReadWrapped<LeaderboardsResponseData>("items", "[]")->items.empty());
  // Not an array: refused rather than read as some other object.
  EXPECT_FALSE(Json::ReadWrapped<LeaderboardsResponseData>("items", R"({"items": [{"rank": 1}]})"));
}

// A bad reply is refused whole with a reason, never half-read and never thrown.
TEST(ReplyRecords, MalformedRepliesAreRefusedWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // The range rows follow the field types: 3000000000 exceeds the signed 32-bit limit of
  // 2147483647 for id, 256 is one above the 8-bit limit for fuel, and races is unsigned, so -1 is
  // too low. Nothing is converted: "12" in quotes and 12.5 are both refused as integers. List
  // errors count from 0, so the second element is reported as [1].
  const Case cases[] = {
      {"", "the reply is not JSON"},
      {"<html>502 Bad Gateway</html>", "the reply is not JSON"},
      {"[1, 2]", "the reply is not an object"},
      {R"({"id": "12"})", "id is not an integer"},
      {R"({"id": 12.5})", "id is not an integer"},
      {R"({"id": 3000000000})", "id is out of range"},
      {R"({"fuel": 256})", "fuel is out of range"},
      {R"({"races": -1})", "races is out of range"},
      {R"({"unlocked_difficulties": [1, "x"]})", "unlocked_difficulties[1] is not an integer"},
      {R"({"unlocked_difficulties": 1})", "unlocked_difficulties is not a list"},
      {R"({"nickname": 5})", "nickname is not a text"},
  };
  for (const auto& c : cases) {
    // A fresh string for each row keeps one row's reason from passing for the next row's.
    std::string error;
    EXPECT_FALSE(Json::Read<CreateUserResponseData>(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.reason) << c.text;
  }
  // The reason names the full route through nested records, here the first result and then its
  // field. The number 1 is not taken as true.
  std::string error;
  EXPECT_FALSE(Json::Read<RoomFinishResponseData>(R"({"results": [{"user": {"id": 1}, "dnf": 1}]})", &error));
  EXPECT_EQ(error, "results[0].dnf is not a boolean");
}

}  // namespace
}  // namespace Redirar
