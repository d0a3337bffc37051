// Leaderboard pages from the shipped text boards, their order, and the races kept for a
// later upload.
#include <gtest/gtest.h>

#include "api/api_result.h"
#include "engine/resources.h"
#include "engine/engine.h"
#include "engine/test_support.h"
#include "leaderboards/games_service_leaderboard.h"
#include "leaderboards/leaderboard.h"
#include "progress/game_settings.h"
#include "leaderboards/leaderboard_providers.h"
#include "saves/object_record.h"

namespace {

// Each line holds placement, name, country and milliseconds, set apart by runs of four spaces. The
// third line has no numeric placement and the fourth no time, so each kind of damage shows up once
// in the pages below.
TEST(TextLeaderboard, PagesReadTheirLinesAndTheFixedPlayerRow) {
  const std::string text =
      "1    Ann    Czech    61000\n"
      "2    Bo    Germany    62500\n"
      "x    Cy    Austria    63000\n"
      "4    Di    France\n"
      "5    Ed    Italy    64000\n";
  TextAssetLeaderboardProvider provider(text);
  // The range is a one-based start and a row count, so 1 and 2 cover Ann and Bo. The page is
  // complete when the call returns, with no frames to run.
  auto first = provider.loadRange(1, 2, std::nullopt);
  EXPECT_FALSE(first->isLoading);
  ASSERT_EQ(first->getRows().size(), 2u);
  EXPECT_EQ(first->getRows()[0]->ToString(), "1. Ann 01:01.000");
  ASSERT_TRUE(first->GetPlayerRow());
  // Neither 512 nor this name occurs in the text: the provider supplies the row itself, with
  // 256000 ms shown as 04:16.000.
  EXPECT_EQ(first->GetPlayerRow()->ToString(), "512. guest 04:16.000");
  // From row 3: an unreadable placement is "---"; a line short of a field is left out.
  auto second = provider.loadRange(3, 10, 12);
  // Ten rows are asked for and three lines remain. Di's has no time and is dropped, which leaves
  // Cy and Ed.
  ASSERT_EQ(second->getRows().size(), 2u);
  EXPECT_EQ(second->getRows()[0]->ToString(), "---. Cy 01:03.000");
  EXPECT_EQ(second->getRows()[1]->ToString(), "5. Ed 01:04.000");
  EXPECT_EQ(provider.getEmptyPlayerRow()->ToString(), "---. guest --:--.---");
}

TEST(TextLeaderboard, TheShippedBoardsHaveReadableRows) {
  for (const char* name : {"Leaderboards/track1.txt", "Leaderboards/track2.txt"}) {
    const auto text = engine::LoadResourceText(name);
    ASSERT_TRUE(text) << name;
    // The provider is a temporary that is gone after this statement, so the page has to stay
    // usable without it.
    auto page = TextAssetLeaderboardProvider(*text).loadRange(1, 10, std::nullopt);
    EXPECT_EQ(page->getRows().size(), 10u) << name;
  }
}

// The server's boards are read from whatever reply carries them, whatever its code; a reply
// that carries none (an error record, a transport failure) is a failed page, never a board.
TEST(ServerBoardReplies, RowsAreReadWhateverTheCodeAndOnlyFromABodyThatHoldsThem) {
  // Bob is first by rank and time but comes second in the reply, so the check on row 0 depends on
  // Sort.
  const std::string rows = R"([{"player":"Ann","country":2,"rank":2,"time":61000,"track":1},
                               {"player":"Bob","country":1,"rank":1,"time":60000,"track":1}])";
  // The player's own row travels in a separate "user" object beside the list, and its placement is
  // in user_position.
  const std::string points = R"({"leaderboard":[{"user_id":4,"player":"Cy","country":3,"rank":1,"points":90}],
                                 "user":{"nickname":"Me","country":2,"points":40,"user_position":7}})";
  struct Case {
    int code;
    std::string body;
    bool track, multiplayer;
  } cases[] = {
      {200, rows, true, false},
      {500, rows, true, false},
      {200, points, false, true},
      {503, points, false, true},
      {404, R"({"error":"unknown track"})", false, false},
      {599, "Could not connect to server", false, false},
      {200, "", false, false},
  };
  // Every reply goes through both readers, each with its own scores, so a track body must be
  // refused by the points reader and the other way round. The code varies while the body stays the
  // same, to show that only the body decides.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.body);
    const Redirar::Response reply = Redirar::Classify(c.code, c.body);
    LeaderboardScores board, multiplayer;
    ASSERT_EQ(ApiLeaderboardProvider::ReadRows(reply, board), c.track);
    ASSERT_EQ(PointsLeaderboardProvider::ReadRows(reply, multiplayer), c.multiplayer);
    if (c.track) {
      board.Sort();
      ASSERT_EQ(board.getRows().size(), 2u);
      EXPECT_EQ(board.getRows()[0]->ToString(), "1. Bob 01:00.000");
    }
    if (c.multiplayer) {
      ASSERT_EQ(multiplayer.getRows().size(), 1u);
      EXPECT_EQ(multiplayer.getRows()[0]->ToString(), "1. Cy 90");
      ASSERT_NE(multiplayer.GetPlayerRow(), nullptr);
      EXPECT_EQ(multiplayer.GetPlayerRow()->ToString(), "7. Me 40");
    }
    // A reader that returns false must also leave its scores as they were, here without rows.
    if (!c.track) {
      EXPECT_TRUE(board.getRows().empty());
    }
    if (!c.multiplayer) {
      EXPECT_EQ(multiplayer.GetPlayerRow(), nullptr);
    }
  }
}

// Rows are added in exactly the reverse of the expected order. "fast" wins with time 49 despite
// placement 4, the two times of 50 are settled by placement, and "none" goes last although its
// placement 3 is better than that of "fast".
TEST(LeaderboardScores, TimesSortFirstThenPlacementsAndEmptyTimesLast) {
  LeaderboardScores page;
  page.AddRow(std::make_shared<TimeLeaderboardRow>(TrackRank(3), "none", 1, TrackTime()));
  page.AddRow(std::make_shared<TimeLeaderboardRow>(TrackRank(2), "tie-b", 1, TrackTime(50)));
  page.AddRow(std::make_shared<TimeLeaderboardRow>(TrackRank(1), "tie-a", 1, TrackTime(50)));
  page.AddRow(std::make_shared<TimeLeaderboardRow>(TrackRank(4), "fast", 1, TrackTime(49)));
  page.Sort();
  std::string order;
  for (const auto& row : page.getRows()) order += row->nickname + " ";
  EXPECT_EQ(order, "fast tie-a tie-b none ");
}

// At most one race is kept per track. For track one 50000 goes in, 51000 is dropped and 49000
// replaces it in the same position, so track one still comes before track two.
TEST(PendingUploads, KeepsTheFastestRaceOfEachTrackAndReadsBackWhole) {
  TrackData one;
  one.id = 1;
  one.scene = "track-01";
  TrackData two;
  two.id = 2;
  two.scene = "track-02";
  PendingUploads pending;
  pending.Add({one, 50000, {10000, 20000}, {{TrophyType::Bronze, 100}}, "R0hP"});
  pending.Add({one, 51000, {}, {}, ""});  // slower: the first stays
  pending.Add({two, 70000, {}, {}, ""});
  pending.Add({one, 49000, {9000}, {{TrophyType::Silver, 200}}, "ABCD"});
  using Kestrix::Saves::ObjectRecord;
  // The checks run on the copy read back, so they cover the merging in Add and the written record
  // together.
  const PendingUploads back = Kestrix::Saves::ReadObjectRecord<PendingUploads>(Kestrix::Saves::WriteObjectRecord(pending));
  ASSERT_EQ(back.uploads.size(), 2u);
  EXPECT_EQ(back.uploads[0].track.scene, "track-01");
  EXPECT_EQ(back.uploads[0].totalMilliseconds, 49000);
  // The faster race replaces the whole entry: splits, rewards and ghost all come from the 49000
  // race, with nothing left of the 50000 one.
  EXPECT_EQ(back.uploads[0].splits, std::vector<std::int64_t>{9000});
  ASSERT_EQ(back.uploads[0].rewards.size(), 1u);
  EXPECT_EQ(back.uploads[0].rewards[0].type, TrophyType::Silver);
  EXPECT_EQ(back.uploads[0].ghost, "ABCD");
  EXPECT_EQ(back.uploads[1].totalMilliseconds, 70000);
}


// The desktop's games service as a leaderboard: its board holds the one player of the
// data directory, so a page is that player's best or nothing.
namespace games_service {

// Adds nothing of its own; it gives the fixture a component on which routines can be started.
struct Host : engine::Component {};

class GamesServiceBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    GameSettings& settings = GameSettings::GetInstance();
    // GameSettings is a single instance shared by all tests in the process, so it is pointed at
    // this test's own directory before anything is stored.
    settings.SetDataDirectory(dir.path());
    settings.OnSceneCreated("track-01");
    settings.resetActualStatistic();
    host = &engine.ActiveScene().CreateObject("Host").AddComponent<Host>();
    track.id = 1;
    track.scene = "track-01";
    track.name = "Harbour Oval";
    track.leaderboardId = "leaderboard-track-01";
  }
  // The flag is read as soon as Authenticate returns, so this relies on the callback running
  // inside the call.
  void SignIn() {
    bool signedIn = false;
    service.Authenticate([&](std::optional<Redirar::GamesServiceUser> user) { signedIn = user.has_value(); });
    ASSERT_TRUE(signedIn);
  }
  // Drives a routine for at most ten frames of 0.02 s, and one still running after that fails the
  // test.
  void Run(engine::Routine routine) {
    const engine::RoutineHandle running = host->StartRoutine(std::move(routine));
    for (int i = 0; i < 10 && running.Running(); ++i) engine.Frame(0.02f);
    ASSERT_FALSE(running.Running());
  }
  // Returns the outcome as a code. Success carries none, so 201 is filled in here; a failure
  // passes its own, and an empty result means that neither callback ran.
  std::optional<std::int32_t> Upload(std::int64_t ms) {
    std::optional<std::int32_t> code;
    Run(uploader.UploadTime(track, ms, {}, {}, "", [&] { code = 201; }, [&](std::int32_t c) { code = c; }));
    return code;
  }

  engine::test_support::TempDir dir;
  engine::Engine engine;
  Host* host = nullptr;
  TrackData track;
  // Built from dir's path, and uploader from service, so the three must stay declared in this
  // order.
  Redirar::LocalGamesService service{dir.path()};
  GooglePlayLeaderboard uploader{service, GameSettings::GetInstance()};
};

TEST_F(GamesServiceBoard, PagesHoldThePlayersBestAndNothingBeyondIt) {
  GooglePlayLeaderboardProvider provider(track.leaderboardId, service);
  EXPECT_TRUE(provider.loadRange(1, 20, std::nullopt)->failed) << "no board without a signed-in user";
  EXPECT_EQ(Upload(61000), 500) << "nor a report";

  SignIn();
  // The name is read from the service, not written out here, and is available only after SignIn.
  const std::string me = service.CurrentUser()->userName;
  // Signed in but without a time gives an empty page that has not failed, unlike the signed-out
  // page above.
  auto empty = provider.loadRange(1, 20, std::nullopt);
  EXPECT_FALSE(empty->isLoading);
  EXPECT_FALSE(empty->failed);
  EXPECT_TRUE(empty->getRows().empty());
  EXPECT_EQ(provider.getEmptyPlayerRow()->ToString(), "---. " + me + " --:--.---");

  EXPECT_EQ(Upload(62000), 201);
  EXPECT_EQ(Upload(65000), 201) << "a slower time is taken and keeps the best";
  auto page = provider.loadRange(1, 20, 7);
  ASSERT_FALSE(page->isLoading);
  ASSERT_EQ(page->getRows().size(), 1u);
  EXPECT_EQ(page->getRows()[0]->ToString(), "1. " + me + " 01:02.000");
  ASSERT_TRUE(page->GetPlayerRow());
  EXPECT_EQ(page->GetPlayerRow()->ToString(), "1. " + me + " 01:02.000");
  // Rows 21 to 40 lie past the single entry, so the page is empty but complete.
  auto next = provider.loadRange(21, 20, std::nullopt);
  EXPECT_FALSE(next->isLoading);
  EXPECT_TRUE(next->getRows().empty());
  EXPECT_FALSE(next->GetPlayerRow()) << "the player row comes with the first page only";
  // A provider that loaded no first page has nothing to follow.
  auto orphan = GooglePlayLeaderboardProvider(track.leaderboardId, service).loadRange(21, 20, std::nullopt);
  EXPECT_FALSE(orphan->isLoading);
  EXPECT_TRUE(orphan->getRows().empty());
}

TEST_F(GamesServiceBoard, SyncingATrackStoresTheRankTheBestAndTheRecord) {
  SignIn();
  ASSERT_EQ(Upload(58250), 201);
  // The upload has to come first, since the sync takes rank and times from the board and stores
  // them in GameSettings.
  Run(uploader.SyncTrack(track));
  const Statistic stored = GameSettings::GetInstance().getTrackStatistic("track-01");
  EXPECT_EQ(stored.WorldRank, 1u);
  // Times are reported in milliseconds and stored in seconds: 58250 becomes 58.25. With one player
  // on the board, their best is also the record.
  EXPECT_FLOAT_EQ(stored.RoundTime, 58.25f);
  EXPECT_FLOAT_EQ(stored.WorldRecord, 58.25f);
}

}  // namespace games_service

}  // namespace
