/*
 * Checks the player's data and the popups that ask for it: merging and storing profiles, the
 * player component, the nationality list, the server-made player state, and the nickname, country
 * and account link popups. Settings and player state are reached through process-wide instances,
 * so tests that store something first point the settings at a temporary directory. The popup tests
 * drive the interface as a player would, with scripted keys followed by frames that let the engine
 * handle them, and then read the popup's fields and the events it raised.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/resources.h"
#include "engine/test_support.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_report.h"
#include "engine/ui/text_metrics.h"
#include "progress/game_settings.h"
#include "startup/player_behaviour.h"
#include "startup/player_popups.h"
#include "startup/player_state.h"
#include "widgets/popup_builders.h"
#include "widgets/popup_fixture.h"

namespace Redirar {
namespace {

// Tracks and steps are united: {1, 2} with {1, 3} gives {1, 2, 3}, and 0x10 with 0x03, which share
// no bits, gives 0x13. The advert flag is not taken over, so the receiving profile keeps true
// although the stored one says false.
TEST(Profile, MergeTakesStoredCoinsAddsMissingTracksAndStepsKeepsAdverts) {
  Profile fresh("player");
  fresh.unlockedTracks = std::vector<std::int32_t>{1, 2};
  fresh.tutorial->steps = 0x10;
  Profile stored("player");
  stored.wallet->SetCoins(750);
  stored.unlockedTracks = std::vector<std::int32_t>{1, 3};
  stored.tutorial->steps = 0x03;
  stored.showAdverts = false;
  fresh.merge(stored);
  EXPECT_EQ(fresh.wallet->GetCoins(), 750u);
  EXPECT_EQ(*fresh.unlockedTracks, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(fresh.tutorial->steps, 0x13);
  EXPECT_TRUE(fresh.showAdverts);

  Profile old;  // a record without tracks or steps changes only the coins
  old.wallet->SetCoins(5);
  fresh.merge(old);
  EXPECT_EQ(*fresh.unlockedTracks, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(fresh.tutorial->steps, 0x13);
  EXPECT_FALSE(old.isComplete());
}

// Members are built from top to bottom and destroyed in reverse, so the temporary directory is
// there before the engine and outlives it.
struct PlayerFixture : ::testing::Test {
  engine::test_support::TempDir dir;
  engine::Engine engine;
  GameSettings& settings = GameSettings::GetInstance();
  void SetUp() override {
    settings.SetDataDirectory(dir.path());
    settings.SetProfileId("device-1");
  }
};

// Changing the profile id away and back is how this test proves persistence: what is read
// afterwards has to come from the store, under the id it was saved for.
TEST_F(PlayerFixture, TheStoredProfileFeedsThePlayerAndPersistWritesItBack) {
  EXPECT_EQ(settings.Profile().wallet->GetCoins(), 0u);
  settings.Profile().wallet->SetCoins(300);
  settings.Profile().tutorial->FirstLapCompleted();
  settings.SaveProfile();
  settings.SetProfileId("someone-else");  // another player's directory: a fresh profile
  EXPECT_EQ(settings.Profile().wallet->GetCoins(), 0u);
  settings.SetProfileId("device-1");
  EXPECT_EQ(settings.Profile().wallet->GetCoins(), 300u);

  TracksListBehaviour tracks(ShippedTracks());
  NationalitiesCatalogue n = ShippedNationalities();
  NationalitiesListBehaviour nations(n.nationalities, n.defaultNationalityId, n.blankNationalityFlag);
  // In the shipped catalogue 8 is the id of the country with code FR, which GetNationality has to
  // find below.
  settings.NationId = 8;
  // The player's expected 4 trophies are the first numbers of the pairs, 3 + 1 + 0 + 0; adding the
  // second numbers too would give 5.
  Trophies tally({3, 0}, {1, 1}, {0, 0}, {0, 0});
  // The {2} after the name lists the bought difficulties; the last difficulty check below depends
  // on it.
  Kestrix::PlayerState::CreateFromServer("Ana", {2}, 10, 20, 0, 0, 0, 0, 0, 0, 0, tally, {}, {}, {}, {}, 0);
  auto& player = engine.ActiveScene().CreateObject("Player").AddComponent<PlayerBehaviour>(&nations, &tracks);
  EXPECT_EQ(player.currency(), 300u);
  EXPECT_EQ(player.trophies(), 4u);
  EXPECT_EQ(player.nickname(), "Ana");
  EXPECT_EQ(player.GetNationality().code, "FR");
  EXPECT_TRUE(player.tutorial().FirstLap());

  // A step marked through the player is in the profile the next save writes.
  player.tutorial().FalseStartCompleted();
  // Paying 500 out of 300 empties the wallet and stops at 0, so the 40 added next is the whole
  // amount that gets stored.
  player.ClampedPayCurrency(500);
  EXPECT_EQ(player.currency(), 0u);
  player.AddCurrency(40);
  player.Persist();
  settings.SetProfileId("x");
  settings.SetProfileId("device-1");
  EXPECT_EQ(settings.Profile().wallet->GetCoins(), 40u);
  EXPECT_TRUE(settings.Profile().tutorial->FalseStart());

  Difficulty hard;
  hard.id = 3;
  hard.trophyRequirement = 5;
  EXPECT_FALSE(player.HasUnlockedDifficulty(hard));  // 4 trophies, not bought
  // The requirement is met by equality: 4 trophies open a difficulty that asks for 4, while 5 was
  // still out of reach.
  hard.trophyRequirement = 4;
  EXPECT_TRUE(player.HasUnlockedDifficulty(hard));
  hard = Difficulty{};
  hard.id = 2;
  hard.trophyRequirement = 10;
  EXPECT_TRUE(player.HasUnlockedDifficulty(hard));  // bought
  // An id outside the catalogue makes the nationality lookup throw, whereas the flag lookup falls
  // back to the blank flag, so a flag can still be drawn.
  settings.NationId = 999;
  auto& stranger = engine.ActiveScene().CreateObject("P2").AddComponent<PlayerBehaviour>(&nations, &tracks);
  EXPECT_THROW(stranger.GetNationality(), UnknownNationality);
  EXPECT_EQ(nations.getFlag(999), n.blankNationalityFlag);
}

// The default, id 1, leads although its code ZZ sorts last; the others follow by code, AA before
// BB, against the order they were given in.
TEST(Nationalities, DefaultFirstThenByCode) {
  NationalitiesListBehaviour list({{1, "Zeta", "ZZ", ""}, {2, "Beta", "BB", ""}, {3, "Alpha", "AA", ""}}, 1, "blank");
  std::vector<std::string> codes;
  for (const Nationality& n : list.getAll()) codes.push_back(n.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"ZZ", "AA", "BB"}));
  EXPECT_THROW(list.getNationality(7), UnknownNationality);
}

TEST(PlayerState, PointsStreaksAndAge) {
  auto& state = Kestrix::PlayerState::CreateFromServer("Bo", {}, 30, 80, 2, 5, 1, 3, 10.0f, 2, 150, Trophies(), {1},
                                                        {2}, {}, {}, 1000);
  int changes = 0;
  state.OnMultiplayerRacesChange.Subscribe([&] { ++changes; });
  // 30 - 50 would be -20, so the points stop at 0 and the best of 80 stays. Adding 100 then counts
  // from 0, not from -20, and lifts the best to 100.
  state.AddPoints(-50);
  EXPECT_EQ(state.GetPoints(), 0);
  EXPECT_EQ(state.GetMaxPoints(), 80);
  state.AddPoints(100);
  EXPECT_EQ(state.GetMaxPoints(), 100);
  // The streak starts at 1 with a best of 3, so three wins make it 4 and raise the best as well. A
  // loss resets only the current streak.
  state.AddWin();
  state.AddWin();
  state.AddWin();
  EXPECT_EQ(state.GetMaxWinStreak(), 4u);
  state.AddLose();
  EXPECT_EQ(state.GetWinStreak(), 0u);
  state.AddMultiplayerRace();
  // The three wins and the loss before it raised no event; only the added race did.
  EXPECT_EQ(changes, 1);
  // The 1000 passed last is the registered time at the reply, and 10.0 the real time then: 1000 +
  // (100.5 - 10.0) = 1090.5, cut to 1090.
  EXPECT_EQ(state.GetRegisteredTime(100.5f), 1090u);
  EXPECT_FALSE(state.IsUnlockedCustomizationsLoaded());  // no add-ons owned
  EXPECT_EQ(Kestrix::PlayerState::GetInstance(), &state);
}

TEST_F(PopupFixture, NicknameIsTrimmedCheckedAndTypedFromTheKeyboard) {
  NicknamePopupBehaviour& popup = BuildNicknamePopup(engine.ActiveScene(), canvas->gameObject());
  std::vector<std::string> chosen;
  popup.OnNicknameSelected.Subscribe([&](const std::string& n) { chosen.push_back(n); });
  struct Case {
    std::string typed, error;
  };
  // Four spaces count as an empty name, not as a long enough one, because the text is trimmed
  // before its length is checked. A refused name leaves the popup open and raises no event.
  for (const Case& c : std::vector<Case>{{"    ", "Please enter a nickname."},
                                         {"ab", "Your nickname needs at least 3 characters."}}) {
    popup.input->SetText(c.typed);
    popup.Open();
    popup.OnConfirmClicked();
    EXPECT_EQ(popup.error->text, c.error) << c.typed;
    EXPECT_TRUE(popup.IsOpened());
  }
  EXPECT_TRUE(chosen.empty());

  // The player types into the focused field and presses Enter.
  popup.SetNickname("");
  popup.Open();
  Frames(1);
  // Without the leading spaces this is exactly the minimum of three characters, though it takes
  // four bytes in UTF-8, where ë needs two.
  keys->TypeText("  Zoë");
  Frames(1);
  keys->TypeText("x");
  Frames(1);
  keys->TapKey(engine::Key::Backspace);
  Frames(2);
  keys->TapKey(engine::Key::Return);
  Frames(1);
  EXPECT_EQ(chosen, std::vector<std::string>{"Zoë"});
  EXPECT_FALSE(popup.IsOpened());
  // The conflict can be reported after the popup has closed, as happens when the name was already
  // handed on; the message is set all the same.
  popup.SetNicknameConflict();
  EXPECT_EQ(popup.error->text, "This nickname is already taken. Please choose another one.");
}

TEST_F(PopupFixture, NicknameFieldHoldsItsLimitWhileTypingAndRefusesWhatTheGameCannotDraw) {
  NicknamePopupBehaviour& popup = BuildNicknamePopup(engine.ActiveScene(), canvas->gameObject());
  engine::Text& shown = *popup.input->textComponent;
  // A suggested name fills the field only when it would be taken as it is.
  for (const auto& [suggested, filled] : std::vector<std::pair<std::string, std::string>>{
           {"Ana", "Ana"}, {"ab", ""}, {"a-very-long-nickname-indeed", ""}, {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", ""}}) {
    // "ab" is below the minimum of three, the long name has 27 characters against a limit of 16,
    // and three emoji are long enough but cannot be drawn.
    popup.SetNickname(suggested);
    EXPECT_EQ(popup.input->GetText(), filled) << suggested;
  }
  popup.SetNickname("");
  popup.Open();
  Frames(1);
  // Past sixteen characters nothing more is taken, and the field says why at once.
  keys->TypeText("WWWWWWWWWWWWWWWWWWWW");
  Frames(1);
  EXPECT_EQ(popup.input->GetText(), "WWWWWWWWWWWWWWWW");
  EXPECT_EQ(popup.error->text, "Your nickname can have at most 16 characters.");
  // The caret stands after the name while the field has the focus.
  EXPECT_EQ(shown.text, "WWWWWWWWWWWWWWWW|");
  // Sixteen of the widest letter, with the caret, stay inside the box.
  Frames(1);
  const auto report = engine::LayoutReport(engine, engine::TextMetrics::Ui());
  const auto typed = std::find_if(report.begin(), report.end(), [](const engine::LayoutEntry& e) { return e.path.ends_with("Nickname/Text"); });
  // Stops the test here when the path is not in the report, since the next line dereferences the
  // iterator.
  ASSERT_NE(typed, report.end());
  EXPECT_TRUE(typed->Fits()) << engine::Describe(*typed);

  // An emoji is refused with a message; the accented letters of a name are not.
  for (int i = 0; i < 16; ++i) popup.input->Backspace();
  // Clears the message about the limit, so that the text checked below can only come from the
  // refused emoji.
  popup.error->text.clear();
  // The bytes are an ë followed by an emoji in one burst: only the emoji is dropped, and the
  // letters typed before it stay.
  keys->TypeText("Zo\xC3\xAB\xF0\x9F\x98\x80");
  Frames(1);
  EXPECT_EQ(popup.input->GetText(), "Zoë");
  EXPECT_EQ(popup.error->text, "Only letters, digits and common signs can be shown in a nickname.");
}

TEST_F(PopupFixture, EveryCountryOfTheShippedCatalogueIsChosenByItsFlag) {
  const NationalitiesCatalogue shipped = ShippedNationalities();
  NationalitiesListBehaviour list(shipped.nationalities, shipped.defaultNationalityId, shipped.blankNationalityFlag);
  NationalityPopupBehaviour& popup = BuildNationalityPopup(engine.ActiveScene(), canvas->gameObject(), list);
  popup.Open();
  Frames(1);
  // Has to hold before the loop, which would pass without checking anything if no boxes were
  // built.
  ASSERT_EQ(popup.boxes.size(), shipped.nationalities.size());
  for (NationalityCheckbox* box : popup.boxes) {
    const auto* flag = box->gameObject().FindChild("Flag")->GetComponent<engine::Image>();
    EXPECT_EQ(flag->sprite, list.getFlag(box->countryId));
    // A sprite name that matches the catalogue is not enough; it must also lead to a resource that
    // exists.
    EXPECT_TRUE(engine::ResolveResource(flag->sprite).has_value()) << flag->sprite;
  }
  // Every country's cell, names and all, inside its box and the window.
  for (const engine::LayoutEntry& fault : engine::LayoutFaults(engine, engine::TextMetrics::Ui()))
    ADD_FAILURE() << engine::Describe(fault);
}

TEST_F(PopupFixture, OneCountryIsCheckedAtATimeAndArrowsMoveIt) {
  NationalitiesListBehaviour list({{1, "Czechia", "CZ", ""}, {2, "Austria", "AT", ""}, {3, "Belgium", "BE", ""},
                                   {4, "Denmark", "DK", ""}, {5, "France", "FR", ""}},
                                  1, "");
  NationalityPopupBehaviour& popup = BuildNationalityPopup(engine.ActiveScene(), canvas->gameObject(), list);
  std::vector<std::uint32_t> countries;
  popup.OnCountrySelected.Subscribe([&](std::uint32_t id) { countries.push_back(id); });
  Frames(1);
  EXPECT_EQ(popup.Selected()->countryId, 1u);  // the default comes first, checked
  popup.boxes[2]->Clicked();
  popup.boxes[2]->Clicked();  // pressing a checked box keeps it checked
  int checked = 0;
  // Each checked box adds 1, so the sum shows that choosing BE also unchecked the default.
  for (auto* box : popup.boxes) checked += box->IsChecked();
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(popup.Selected()->countryId, 3u);  // AT, BE: boxes are CZ, AT, BE, DK, FR

  popup.Open();
  Frames(1);
  keys->TapKey(engine::Key::DownArrow);  // four columns: down from BE lands on the last row's end
  Frames(2);
  // BE has index 2, and one row down would be index 6, past the last index 4. The move therefore
  // ends on index 4, FR with id 5.
  EXPECT_EQ(popup.Selected()->countryId, 5u);
  keys->TapKey(engine::Key::Return);
  Frames(1);
  // Neither the clicks nor the arrow announced a country; only the confirmation with Return did,
  // and once.
  EXPECT_EQ(countries, std::vector<std::uint32_t>{5});
  EXPECT_FALSE(popup.IsOpened());
}

TEST_F(PopupFixture, LinkOfferNamesBothAccountsAndAnswersBothWays) {
  LinkAccountsPopupBehaviour& popup = BuildLinkAccountsPopup(engine.ActiveScene(), canvas->gameObject());
  std::vector<std::string> answers;
  popup.OnAccept.Subscribe([&] { answers.push_back("accept"); });
  popup.OnCancel.Subscribe([&] { answers.push_back("cancel"); });
  popup.SetAccounts("PhoneAna", "Ana");
  EXPECT_EQ(popup.message->text,
            "This device already races as PhoneAna. Link it with your games account Ana to keep its trophies and times?");
  popup.Open();
  Frames(1);
  keys->TapKey(engine::Key::Escape);
  Frames(2);
  // The same popup is opened again after a cancel, to show that an earlier answer does not block a
  // later one.
  popup.Open();
  Frames(1);
  keys->TapKey(engine::Key::Return);
  Frames(1);
  EXPECT_EQ(answers, (std::vector<std::string>{"cancel", "accept"}));
}

}  // namespace
}  // namespace Redirar
