/*
 * Runs the rating prompt in a small menu scene with a clock, an account age and a page opener that
 * the tests control. A test sets the session with Won, calls Visit, presses buttons on the popup
 * and moves now forward between visits. Preferences are read back through a fresh store, so a
 * check passes only if the value reached the file.
 */
#include "menus/rate_our_game.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/preferences.h"
#include "engine/test_support.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "widgets/popup_builders.h"
#include "model/session.h"

namespace Redirar {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;
constexpr std::uint64_t kDay = 24 * 3600;

// Each Visit is the main menu shown once more, over the same preferences file.
struct RatingPrompt : ::testing::Test {
  engine::test_support::TempDir dir;
  // Whole seconds, because the stored text keeps no fraction and a time must come back equal to
  // the one written.
  Clock::time_point now = Clock::from_time_t(1'800'000'000);
  std::optional<std::uint64_t> accountAge = 10 * kDay;
  std::vector<std::string> opened;
  RateOurGamePopupBehaviour* popup = nullptr;
  // Held by pointer so that a store stays at its address when the vector grows, as earlier ones
  // may still be in use.
  std::vector<std::unique_ptr<engine::Preferences>> stores;  // each read the file anew, as a launch does

  std::shared_ptr<Kestrix::Saves::PlayerPreferences> Prefs() {
    stores.push_back(std::make_unique<engine::Preferences>(dir / "preferences.json"));
    return std::make_shared<Kestrix::Saves::PlayerPreferences>(*stores.back());
  }
  // Whether the prompt opened when the menu started.
  bool Visit(engine::Engine& engine) {
    auto prefs = Prefs();
    engine.RegisterScene("menu", [&, prefs](engine::Scene& s) {
      engine::Canvas& canvas = AddPopupCanvas(s, "Popups");
      popup = &BuildRateOurGamePopup(s, canvas.gameObject());
      popup->storePage = "https://store.example/redirar";
      popup->openUrl = [this](const std::string& url) {
        opened.push_back(url);
        return true;
      };
      // Both lambdas read the fixture's fields when called, so a test changes age or time just by
      // assigning them.
      canvas.gameObject().AddComponent<RateOurGameBehaviour>(popup, prefs, [this] { return accountAge; },
                                                             [this] { return now; });
    });
    engine.LoadScene("menu");
    // The prompt opens in OnStart, so a frame has to run before the result is read.
    engine.Frame(0.02f);
    return popup->IsOpened();
  }
  // Sets the shared session, which stays in force for later visits until the next call. Note that
  // CreateSession takes the two wins in the opposite order.
  static void Won(bool single, std::int32_t multiplayerInRow = 0) {
    Kestrix::Saves::Session::CreateSession(multiplayerInRow, single, false);
  }
};

TEST_F(RatingPrompt, OnlyAnOldEnoughAccountThatJustWonIsAsked) {
  engine::Engine engine;
  struct Case {
    std::optional<std::uint64_t> age;
    bool singleWin;
    std::int32_t multiplayerWins;
    bool asked;
  };
  for (const Case& c : std::vector<Case>{
           {10 * kDay, false, 0, false},  // no win
           {10 * kDay, false, 2, false},  // too few multiplayer wins in a row
           {2 * kDay, true, 5, false},    // account too young, whatever the wins
           {std::nullopt, true, 0, false},  // offline: the account's age is unknown
           {10 * kDay, false, 3, true},
           {3 * kDay, true, 0, true},  // exactly the limit
       }) {
    // A case that opens the prompt also stores the time. Without a clean file the last case, run
    // at the same moment as the one before it, would be refused by the time limit.
    std::filesystem::remove(dir / "preferences.json");
    accountAge = c.age;
    Won(c.singleWin, c.multiplayerWins);
    EXPECT_EQ(Visit(engine), c.asked) << "age " << c.age.value_or(0) << ", single " << c.singleWin << ", mp "
                                      << c.multiplayerWins;
  }
}

TEST_F(RatingPrompt, LaterComesBackAfterTheTimeLimitAndRatingEndsItForGood) {
  engine::Engine engine;
  Won(true);
  ASSERT_TRUE(Visit(engine));
  popup->rateLater->Press();
  EXPECT_FALSE(popup->IsOpened());
  EXPECT_TRUE(opened.empty());
  // The time is there as soon as the popup has opened; pressing Later adds nothing to it.
  EXPECT_EQ(Prefs()->GetString(RateOurGameBehaviour::lastOpenedKey, ""), FormatPromptTime(now));

  now += 6 * 24h;  // a week between two prompts
  EXPECT_FALSE(Visit(engine));
  // Six days and one more make exactly seven, which the limit accepts. The win from the start of
  // the test still counts, so time alone decides these visits.
  now += 24h;
  ASSERT_TRUE(Visit(engine));
  popup->rateNow->Press();
  EXPECT_FALSE(popup->IsOpened());
  EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/redirar"});
  EXPECT_TRUE(Prefs()->GetBool(RateOurGameBehaviour::ratedKey, false)) << "kept across launches";

  now += 365 * 24h;
  // A year later and with fifty wins in a row every other condition is met, leaving only the rated
  // flag to refuse.
  Won(false, 50);
  EXPECT_FALSE(Visit(engine));
}

TEST_F(RatingPrompt, AnUnreadableOpeningTimeCountsAsNeverOpened) {
  engine::Engine engine;
  Won(true);
  auto prefs = Prefs();
  // This text does not parse, so the last opening falls back to 1970 and the time limit has long
  // passed.
  prefs->SetString(RateOurGameBehaviour::lastOpenedKey, "yesterday-ish");
  prefs->Save();
  EXPECT_TRUE(Visit(engine));
  EXPECT_EQ(ParsePromptTime(FormatPromptTime(now)), now);
  // A valid time followed by other text is rejected as a whole, not cut short.
  EXPECT_EQ(ParsePromptTime("2026-12-23 21:40:00 trailing"), std::nullopt);
}

}  // namespace
}  // namespace Redirar
