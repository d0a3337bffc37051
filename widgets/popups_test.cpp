/*
 * Exercises the popups and the fade by running frames of 0.02 seconds and tapping scripted keys.
 * Each test builds what it needs on the fixture's canvas. A frame is run between opening a popup
 * and tapping a key for it, because a popup ignores keys in the frame it opened. The opening
 * counter carries over from test to test, which is harmless as only the relative order of its
 * numbers matters.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "widgets/popup_fixture.h"
#include "widgets/popup_builders.h"
#include "widgets/popups.h"

namespace Redirar {
namespace {

TEST_F(PopupFixture, ReopenedConfirmRunsOnlyTheLatestAnswers) {
  ConfirmPopupBehaviour& confirm = BuildConfirmPopup(scene(), canvas->gameObject(), "Confirm");
  engine.Frame(0.02f);
  EXPECT_FALSE(confirm.IsOpened());
  std::vector<std::string> answers;
  confirm.Open("Quit?", [&] { answers.push_back("yes 1"); }, [&] { answers.push_back("no 1"); });
  // Opened again without an answer in between: "yes 1" would turn up in the list if the first
  // caller's actions were still attached.
  confirm.Open("Really quit?", [&] { answers.push_back("yes 2"); }, [&] { answers.push_back("no 2"); });
  EXPECT_EQ(confirm.question->text, "Really quit?");
  EXPECT_TRUE(confirm.IsOpened());
  EXPECT_TRUE(confirm.gameObject().Parent()->ActiveSelf());  // the overlay opens with it
  confirm.accept->Press();
  EXPECT_FALSE(confirm.IsOpened());
  EXPECT_FALSE(confirm.gameObject().Parent()->ActiveSelf());
  // A null yes is accepted, and the close cross has to run the no answer.
  confirm.Open("Again?", nullptr, [&] { answers.push_back("no 3"); });
  confirm.close->Press();
  EXPECT_EQ(answers, (std::vector<std::string>{"yes 2", "no 3"}));
}

TEST_F(PopupFixture, KeysAnswerTheLastOpenedPopupButNotInItsFirstFrame) {
  ConfirmPopupBehaviour& below = BuildConfirmPopup(scene(), canvas->gameObject(), "Below");
  ConfirmPopupBehaviour& top = BuildConfirmPopup(scene(), canvas->gameObject(), "Top");
  std::vector<std::string> answers;
  auto openTop = [&] { top.Open("top", [&] { answers.push_back("top yes"); }, [&] { answers.push_back("top no"); }); };
  // Enter on the first popup opens the next in the same frame: the new one must not take that Enter.
  below.Open("below", [&] { answers.push_back("below yes"); openTop(); }, [&] { answers.push_back("below no"); });
  // Moves past the frame in which the first popup opened, so that it can hear the tap below.
  engine.Frame(0.02f);
  keys->TapKey(engine::Key::Return);
  // Here the lower popup takes Return and its answer opens the top one, which is stamped with this
  // same frame.
  engine.Frame(0.02f);
  EXPECT_TRUE(top.IsOpened());
  // One more frame without a new tap: the earlier Return must not reach the top popup late either.
  engine.Frame(0.02f);
  EXPECT_TRUE(top.IsOpened());

  // Two open: Escape closes only the one on top.
  below.Open("below again", nullptr, [&] { answers.push_back("below no"); });
  // Opened after the lower one, so it gets the higher number: counting from 1, the four openings
  // so far number below 1, top 2, below 3 and top 4.
  openTop();
  engine.Frame(0.02f);
  keys->TapKey(engine::Key::Escape);
  engine.Frame(0.02f);
  EXPECT_FALSE(top.IsOpened());
  EXPECT_TRUE(below.IsOpened());
  engine.Frame(0.02f);
  // With the top popup closed, this Escape goes to the lower one.
  keys->TapKey(engine::Key::Escape);
  engine.Frame(0.02f);
  EXPECT_FALSE(below.IsOpened());
  EXPECT_EQ(answers, (std::vector<std::string>{"below yes", "top no", "below no"}));
}

TEST_F(PopupFixture, ErrorPopupAndHolder) {
  ErrorPopupBehaviour& error = BuildErrorPopup(scene(), canvas->gameObject(), "Error");
  PopupsBehaviour& popups = BuildPopups(scene(), canvas->gameObject());
  engine.Frame(0.02f);
  error.Open("The connection to the server failed.");
  EXPECT_EQ(error.message->text, "The connection to the server failed.");
  engine.Frame(0.02f);
  // Escape works here because the OK button is the cancel button as well as the default one.
  keys->TapKey(engine::Key::Escape);
  engine.Frame(0.02f);
  EXPECT_FALSE(error.IsOpened());

  bool updated = false;
  popups.OpenGameUpdate("New version is available. Please update the game.", [&] { updated = true; }, nullptr);
  EXPECT_TRUE(popups.gameUpdate->IsOpened());
  EXPECT_FALSE(popups.confirm->IsOpened());
  // Pressing the button closes the popup but leaves the holder active; CloseGameUpdate is what
  // switches that off.
  popups.gameUpdate->accept->Press();
  EXPECT_TRUE(updated);
  popups.CloseGameUpdate();
  EXPECT_FALSE(popups.gameObject().ActiveSelf());
}

TEST_F(PopupFixture, FadeTakesItsDurationInRealTimeAndLetsTapsThroughWhenOut) {
  Fade& fade = BuildFade(scene(), canvas->gameObject());
  fade.duration = 0.5f;
  engine.Frame(0.02f);
  fade.FadeIn();
  engine.time().timeScale = 0;  // a paused game still fades
  // 12 frames of 0.02 make 0.24 seconds, and 0.24 / 0.5 gives the alpha of 0.48 expected below.
  for (int i = 0; i < 12; ++i) engine.Frame(0.02f);
  EXPECT_TRUE(fade.FadeInProgress());
  EXPECT_NEAR(fade.group->alpha, 0.48f, 0.01f);
  // 26 frames in total make 0.52 seconds, one frame more than the 25 that 0.5 seconds needs, which
  // leaves room for rounding.
  for (int i = 0; i < 14; ++i) engine.Frame(0.02f);
  EXPECT_FALSE(fade.FadeInProgress());
  EXPECT_FLOAT_EQ(fade.group->alpha, 1);
  EXPECT_TRUE(fade.group->blocksRaycasts);
  fade.FadeOut();
  // 0.6 seconds, again past the duration, so the last step has also released the taps.
  for (int i = 0; i < 30; ++i) engine.Frame(0.02f);
  EXPECT_FLOAT_EQ(fade.group->alpha, 0);
  EXPECT_FALSE(fade.group->blocksRaycasts);
  fade.ShowLoading();
  EXPECT_TRUE(fade.loadingIndicator->ActiveSelf());
}

}  // namespace
}  // namespace Redirar
