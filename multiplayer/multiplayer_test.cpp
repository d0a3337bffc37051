// The room state as the lobby and the race screens read it: the window's clock taken
// from a room record, the real-time countdown into and through the window, the results
// and their order, and the room texts.
#include <gtest/gtest.h>

#include "engine/device.h"
#include "engine/engine.h"
#include "multiplayer/room_test_records.h"
#include "multiplayer/multiplayer_game_state.h"
#include "multiplayer/room_texts.h"
#include "multiplayer/seconds_countdown_behaviour.h"
#include "saves/base64.h"
#include "ghosts/ghost_upload.h"

namespace {

Redirar::RoomResponseData Room(std::int64_t now, std::int64_t start, std::int64_t end) {
  return RoomRecord(now, start, end, 2);
}

struct RoomFixture : ::testing::Test {
  engine::Engine engine;
  MultiplayerGameState& room = MultiplayerGameState::GetInstance();
  void Seconds(double s) {
    // Adding 0.5 rounds to the nearest frame instead of cutting off: 12.3 s gives 123 frames of
    // 0.1 s, and 0.45 s gives 5.
    for (int i = 0; i < static_cast<int>(s * 10 + 0.5); ++i) engine.Frame(0.1f);
  }
};

TEST_F(RoomFixture, TheWindowIsTakenFromTheRecordWhateverTheLocalClock) {
  Seconds(12.3);  // the game has run a while; the server's clock is elsewhere entirely
  struct Case {
    std::int64_t start, end;
    bool started;
    std::uint8_t countdown;
    std::string time;
  } cases[] = {
      {1007, 1307, false, 7, "Not started"},  // opens in 7 s
      {970, 1270, true, 0, "4:30"},           // opened 30 s ago
      {1075, 1375, false, 75, "Not started"},
      {0, 0, false, 0, "Not started"},  // not scheduled
  };
  for (const Case& c : cases) {
    // Only a new id clears the room, and the times are taken once per room. Passing through id 0
    // lets room 7 start fresh for each case; without it the second case would still show the first
    // one's clock.
    room.SetRoom(0, 0, 0);
    room.SetRoom(7, 2, 300);
    room.SetPlayers(Players({1, 2}));
    // The local side of the clock is the timer's own whole second, the same count its countdown
    // runs on.
    room.SetTimes(room.Timer().GetSeconds(), Room(1000, c.start, c.end));
    EXPECT_EQ(room.IsStarted(), c.started) << c.start;
    EXPECT_EQ(room.GetCountdown(), c.countdown) << c.start;
    // In the second case the window closes at 1270 and the record was made at 1000, so 270 s are
    // left, shown as 4:30.
    EXPECT_EQ(RoomTexts::TimeInfo(room), c.time) << c.start;
  }
  EXPECT_EQ(RoomTexts::Countdown(75), "0:75");
  EXPECT_EQ(RoomTexts::Countdown(7), "0:07");
  EXPECT_EQ(RoomTexts::RemainingTime(245), "4:05");
  EXPECT_EQ(RoomTexts::RemainingTime(0), "Race ended");
}

TEST_F(RoomFixture, TheCountdownOpensTheWindowAndTheWindowCloses) {
  std::vector<std::string> seen;
  room.OnCountdownChange.Subscribe([&](std::uint8_t s) { seen.push_back("countdown " + std::to_string(s)); });
  room.OnStartRace.Subscribe([&](std::int32_t) { seen.push_back("start"); });
  room.OnRemainingTimeChange.Subscribe([&](std::uint32_t s) { seen.push_back("left " + std::to_string(s)); });
  room.OnEndRace.Subscribe([&] { seen.push_back("end"); });
  Seconds(0.45);
  room.SetRoom(7, 2, 2);
  room.SetPlayers(Players({1}));
  EXPECT_EQ(RoomTexts::LobbyTitle(room), RoomTexts::kWaitingForPlayers);
  room.SetPlayers(Players({1, 2}));
  room.SetTimes(room.Timer().GetSeconds(), Room(500, 502, 504));
  EXPECT_EQ(RoomTexts::LobbyTitle(room), RoomTexts::kStartCountdown);

  // Found again after a visit to the menu: the running countdown is kept.
  Seconds(1);
  room.SetRoom(7, 2, 2);
  room.SetTimes(room.Timer().GetSeconds(), Room(900, 950, 960));
  EXPECT_EQ(room.GetCountdown(), 1);

  EXPECT_TRUE(engine::ScreenKeptOn()) << "nobody touches the screen while waiting";
  Seconds(4);
  EXPECT_EQ(seen, (std::vector<std::string>{"countdown 2", "countdown 1", "countdown 0", "start", "left 1", "left 0", "end"}));
  EXPECT_FALSE(engine::ScreenKeptOn()) << "the window closed; the system decides again";
  EXPECT_TRUE(room.IsFinished());
  EXPECT_EQ(RoomTexts::LobbyTitle(room), RoomTexts::kRaceEnded);

  // A new room starts over.
  room.SetRoom(8, 3, 60);
  EXPECT_FALSE(room.IsFull() || room.IsStarted() || room.IsFinished());
  EXPECT_TRUE(room.GetPlayers().empty());
}

TEST_F(RoomFixture, ResultsSetPlacesPointsAndTheLobbyOrder) {
  room.SetRoom(7, 3, 60);
  room.SetPlayers(Players({1, 2, 3}));
  // Player 1 is left out of the times, splits and places, and so stays at position 0.
  room.SetRaceTimes({{2, 61000}, {3, 59000}}, {{2, {20000}}, {3, {19000}}}, {{2, 2}, {3, 1}}, {});
  EXPECT_EQ(RoomTexts::Standing(room.GetPlayers(), 1), "3/3");  // not finished yet, after the two placed
  EXPECT_EQ(RoomTexts::Standing(room.GetPlayers(), 3), "1/3");
  // Player 3 is first by time and by place, so both 19000 and 59000 come from that player.
  EXPECT_EQ(room.GetBestGap(0), 19000);
  EXPECT_EQ(room.GetBestTime().ToMilliseconds(), 59000);

  bool results = false;
  room.OnResults.Subscribe([&] { results = true; });
  // Each result lists player, time, place, race points, total points, fuel and coins. Player 1 has
  // neither time nor place and loses 20 points.
  room.SetResults({{1, {1, 0, 0, -20, 0, 0, 0}}, {2, {2, 61000, 2, 15, 25, 2, 200}}, {3, {3, 59000, 1, 25, 35, 3, 300}}},
                  {40, 30, 100}, {4, 3, 10});
  EXPECT_TRUE(results);
  auto ranked = RoomTexts::Ranked(room.GetPlayers());
  ASSERT_EQ(ranked.size(), 3u);
  EXPECT_EQ(ranked[0].id, 3u);
  EXPECT_EQ(ranked[1].id, 2u);
  EXPECT_EQ(ranked[2].id, 1u);
  EXPECT_EQ(ranked[2].GetPoints(), 0);  // 10 - 20, never below 0
  EXPECT_EQ(RoomTexts::RacePoints(ranked[0].racePoints), "+25");
  EXPECT_EQ(RoomTexts::RacePoints(-5), "-5");
  EXPECT_EQ(RoomTexts::RacePoints(0), "0");
  // The ranks are unsigned, so the earlier one has to be the larger for this difference to work:
  // 40 - 30 = 10.
  EXPECT_EQ(room.GetWorldRankBefore() - room.GetWorldRankAfter(), 10u);

  // A draw: nobody placed, the server's order stands.
  room.SetResults({{1, {1, 0, 0, -10, 0, 0, 0}}, {2, {2, 0, 0, -10, 0, 0, 0}}, {3, {3, 0, 0, -10, 0, 0, 0}}}, {}, {});
  ranked = RoomTexts::Ranked(room.GetPlayers());
  EXPECT_EQ(ranked[0].id, 1u);
  // With nobody placed, Standing does not count player 1 as next in line, and the place prints as
  // a dash.
  EXPECT_EQ(RoomTexts::Standing(room.GetPlayers(), 1), "-/3");
}

// Ghosts come with every times reply; only a better time brings a new one in.
TEST_F(RoomFixture, AGhostIsDecodedOnlyWhenThatPlayersTimeImproves) {
  // Makes the text form of a ghost: a lap of the given number of samples, packed as an upload file
  // and then Base64. Different sample counts let the test tell two ghosts apart by length.
  auto text = [](int samples) {
    CarDataCollection lap;
    for (int i = 0; i < samples; ++i) {
      CarData sample;
      sample.SetPosition({static_cast<float>(i), 0, 0});
      lap.AddData(sample);
    }
    return Kestrix::Saves::EncodeBase64(UploadGhostFile(lap));
  };
  const std::string gold = text(30), bronze = text(40);
  // GetPlayers returns a copy, so it is held in a local while its first player is read. A missing
  // ghost gives -1, which the check for a positive length would catch.
  auto ghostLength = [&] {
    const auto players = room.GetPlayers();
    return players.front().ghost ? players.front().ghost->GetLength() : -1;
  };
  room.SetRoom(9, 2, 60);
  room.SetPlayers(Players({1, 2}));
  room.SetRaceTimes({{1, 80000}}, {}, {{1, 1}}, {{1, gold}});
  const int first = ghostLength();
  ASSERT_GT(first, 0);
  room.SetRaceTimes({{1, 80000}}, {}, {{1, 1}}, {{1, bronze}});  // the same time again
  EXPECT_EQ(ghostLength(), first);
  room.SetRaceTimes({{1, 79000}}, {}, {{1, 1}}, {{1, "not a ghost"}});  // better, but unreadable
  EXPECT_EQ(ghostLength(), first);
  // The better time is kept even though its ghost could not be read, so the next lap has to beat
  // 79000 and not 80000.
  EXPECT_EQ(room.GetPlayersTime(1).ToMilliseconds(), 79000);
  // 78000 beats the stored 79000, so the ghost refused earlier with an equal time is now taken.
  room.SetRaceTimes({{1, 78000}}, {}, {{1, 1}}, {{1, bronze}});
  EXPECT_NE(ghostLength(), first);
}

// Each room record is the room as the server holds it now: its rows start fresh, and the
// times that follow it fill them again.
TEST_F(RoomFixture, APlayersListStartsEveryRowFresh) {
  room.SetRoom(9, 3, 60);
  room.SetPlayers(Players({1, 2}));
  room.SetRaceTimes({{1, 80000}}, {{1, {30000}}}, {{1, 1}}, {});
  ASSERT_EQ(room.GetPlayersTime(1).ToMilliseconds(), 80000);
  room.SetPlayers(Players({1, 2}));
  const LobbyPlayer first = room.GetPlayers().front();
  EXPECT_TRUE(first.raceTime.IsEmpty());
  EXPECT_TRUE(first.splits.empty());
  EXPECT_EQ(first.position, 0);
  EXPECT_FALSE(first.ghost);
}

}  // namespace
