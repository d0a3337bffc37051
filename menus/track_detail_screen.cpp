/*
 * Lays out the track screen in two columns, with the outline card on the left and the trophy
 * times, statistics and race button stacked on the right. The texts start out empty or with a
 * placeholder; the builder collects pointers to them in the returned struct, through which
 * TrackDetailBehaviour later writes the values. AddRaceButtonMarker() runs last, because it needs
 * the finished button and adds its own pointers to the same struct.
 */
#include "menus/track_detail_screen.h"

#include <string>

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "widgets/menu_style.h"
#include "menus/track_trophy.h"
#include "progress/trophy.h"

namespace Redirar {

using namespace MenuStyle;
using engine::TextAnchor;

namespace {

// Makes one line of a statistics column, with the label on the left 45% and the value
// right-aligned on the rest, and returns the value's text for later filling. `y` is measured from
// the parent's top and is negative downwards.
engine::Text& Row(engine::Scene& scene, engine::GameObject& parent, const std::string& name, const std::string& label,
                  float y, float height = 46) {
  engine::GameObject& row = Node(scene, parent, name);
  Place(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {0, height});
  engine::Text& l = Label(scene, row, "Label", label, 20, kMuted, TextAnchor::MiddleLeft);
  Place(l.gameObject(), {0, 0}, {0.45f, 1}, {0, 0.5f}, {0, 0}, {0, 0});
  engine::Text& v = Label(scene, row, "Value", "", 22, kText, TextAnchor::MiddleRight, true);
  Place(v.gameObject(), {0.45f, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {0, 0});
  return v;
}

}  // namespace

TrackDetailScreen BuildTrackDetailScreen(engine::Scene& scene, engine::GameObject& screen) {
  TrackDetailScreen built;
  TrackDetailTexts& texts = built.texts;
  texts.trackName = &Label(scene, screen, "TrackName", "", 44, kText, TextAnchor::MiddleLeft, true);
  Place(texts.trackName->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -22}, {-96, 60});
  engine::Image& previewCard = Panel(scene, screen, "Preview", kCard, 18);
  // The left column ends 24 short of the screen's middle and the right one starts 24 past it. Both
  // keep 48 to the outer edge, which is why the cards and the button on the right share the offset
  // 24 and the width -72.
  Place(previewCard.gameObject(), {0, 0}, {0.5f, 1}, {0, 0}, {48, 24}, {-72, -120});
  engine::GameObject& previewLine = Node(scene, previewCard.gameObject(), "Outline");
  Fill(previewLine, 40, 40, 40, 40);
  built.preview = &previewLine.AddComponent<engine::Polyline>();
  built.preview->width = 6;
  built.preview->SetColor(kAccent);
  engine::GameObject& badge = Node(scene, previewCard.gameObject(), "Trophy");
  Place(badge, {1, 1}, {1, 1}, {1, 1}, {-16, -16}, {84, 84});
  badge.AddComponent<engine::Image>().raycastTarget = false;
  built.trophy = &badge.AddComponent<TrackTrophyBehaviour>();

  engine::Image& timesCard = Panel(scene, screen, "TrophyTimes", kCard, 18);
  Place(timesCard.gameObject(), {0.5f, 1}, {1, 1}, {0, 1}, {24, -98}, {-72, 240});
  engine::Text& timesTitle = Label(scene, timesCard.gameObject(), "Title", "Trophy times", 22, kMuted, TextAnchor::MiddleLeft, true);
  Place(timesTitle.gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -12}, {-48, 34});
  for (int i = 0; i < 4; ++i) {
    // Entry 3 lands at -54 and entry 0 at -192, whose 42 high row ends at 234, just inside the
    // card's 240. The arrays keep their bronze-first index although the rows are drawn in reverse.
    const float y = -54 - 46.0f * static_cast<float>(3 - i);  // platinum on top
    const std::string kind = TrophyName(static_cast<TrophyType>(i));
    engine::GameObject& row = Node(scene, timesCard.gameObject(), kind);
    Place(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {-48, 42});
    engine::Text& dot = Label(scene, row, "Dot", "●", 24, TrophyColor(static_cast<TrophyType>(i)), TextAnchor::MiddleLeft);
    Place(dot.gameObject(), {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {30, 0});
    engine::Text& name = Label(scene, row, "Name", kind, 22, kText, TextAnchor::MiddleLeft);
    Place(name.gameObject(), {0, 0}, {0.5f, 1}, {0, 0.5f}, {34, 0}, {-34, 0});
    texts.trophyTimes[i] = &Label(scene, row, "Time", "", 22, kText, TextAnchor::MiddleRight, true);
    // The time stops 44 before the row's right end, which leaves room for the 36 wide tick and a
    // gap of 8.
    Place(texts.trophyTimes[i]->gameObject(), {0.4f, 0}, {1, 1}, {1, 0.5f}, {-44, 0}, {-44, 0});
    texts.trophyMarks[i] = &Label(scene, row, "Won", "", 24, kSuccess, TextAnchor::MiddleRight, true);
    Place(texts.trophyMarks[i]->gameObject(), {1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {36, 0});
  }
  engine::Image& statsCard = Panel(scene, screen, "Stats", kCard, 18);
  Place(statsCard.gameObject(), {0.5f, 1}, {1, 1}, {0, 1}, {24, -358}, {-72, 146});
  engine::GameObject& statsLeft = Node(scene, statsCard.gameObject(), "Left");
  Fill(statsLeft, 24, 0, 0, 0);
  // Fill() first spans the whole card; pulling one anchor to the middle afterwards leaves this
  // node the left half, and the same step on the other anchor gives its neighbour the right half.
  statsLeft.GetComponent<engine::RectTransform>()->anchorMax = {0.5f, 1};
  engine::GameObject& statsRight = Node(scene, statsCard.gameObject(), "Right");
  Fill(statsRight, 24, 0, 24, 0);
  statsRight.GetComponent<engine::RectTransform>()->anchorMin = {0.5f, 0};
  // Rows are 40 high and 42 apart, so the third, at -94, ends at 134 within the card's 146. A
  // fourth would not fit without a taller card.
  texts.personalBest = &Row(scene, statsLeft, "Best", "Best time", -10, 40);
  texts.nextTrophy = &Row(scene, statsLeft, "Next", "Next trophy", -52, 40);
  texts.worldRank = &Row(scene, statsRight, "WorldRank", "World rank", -10, 40);
  texts.nationalRank = &Row(scene, statsRight, "NationalRank", "National rank", -52, 40);
  texts.worldRecord = &Row(scene, statsLeft, "WorldRecord", "World record", -94, 40);
  texts.nationalRecord = &Row(scene, statsRight, "NationalRecord", "National rec.", -94, 40);
  // This caption is a placeholder, which SetDetails() replaces with the race, unlock or locked
  // wording.
  built.start = &Button(scene, screen, "Start", "RACE  ▶", kAccent, 32);
  Place(built.start->gameObject(), {0.5f, 0}, {1, 0}, {0, 0}, {24, 24}, {-72, 84});
  AddRaceButtonMarker(scene, *built.start, texts);
  return built;
}

}  // namespace Redirar
