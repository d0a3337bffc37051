// Tabs show one pane and mark their tab; pages walk their panels and say when the last
// one shows and when they end.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "widgets/pages.h"
#include "widgets/tabs.h"

namespace Redirar {
namespace {

// The engine is declared first because scene and root are references initialised from it, and
// members initialise in declaration order.
struct Panels : ::testing::Test {
  engine::Engine engine;
  engine::Scene& scene = engine.ActiveScene();
  engine::GameObject& root = scene.CreateObject("Root");
  std::vector<engine::GameObject*> Make(const std::string& prefix, int n) {
    std::vector<engine::GameObject*> made;
    for (int i = 0; i < n; ++i) made.push_back(&scene.CreateObject(prefix + std::to_string(i), &root));
    return made;
  }
  // The label child gives ChangeTab a text to recolour, as it looks for one with
  // GetComponentInChildren.
  engine::Button& NewButton(const std::string& name) {
    engine::GameObject& o = scene.CreateObject(name, &root);
    scene.CreateObject("Label", &o).AddComponent<engine::Text>();
    return o.AddComponent<engine::Button>();
  }
};

TEST_F(Panels, ATabShowsItsPaneAloneInTheActiveColours) {
  std::vector<engine::Button*> tabs{&NewButton("World"), &NewButton("National")};
  const auto panes = Make("Pane", 2);
  auto& t = root.AddComponent<TabsBehaviour>(tabs, panes);
  t.ChangeTab(0);
  // Pressing the button rather than calling ChangeTab(1) also checks the subscription made in the
  // constructor.
  tabs[1]->Press();
  EXPECT_FALSE(panes[0]->ActiveSelf());
  EXPECT_TRUE(panes[1]->ActiveSelf());
  EXPECT_EQ(t.Current(), 1u);
  const engine::ColorBlock on = tabs[1]->Colors(), off = tabs[0]->Colors();
  for (const engine::Color& c : {on.normal, on.highlighted, on.pressed}) EXPECT_EQ(c, t.ActiveNavBackground);
  for (const engine::Color& c : {off.normal, off.highlighted, off.pressed}) EXPECT_EQ(c, t.NavBackground);
  EXPECT_EQ(tabs[1]->gameObject().GetComponentInChildren<engine::Text>()->GetColor(), t.ActiveNavColor);
  EXPECT_EQ(tabs[0]->gameObject().GetComponentInChildren<engine::Text>()->GetColor(), t.NavColor);
  // Pane 0 is hidden at this point, so the check below holds only if ActivateAll turns it back on.
  t.ActivateAll();
  EXPECT_TRUE(panes[0]->ActiveSelf() && panes[1]->ActiveSelf());
}

TEST_F(Panels, PagesSayTheirLastPageAndEndOnTheNextPress) {
  // One page is the edge case where the first page is also the last. Both rounds share one root,
  // so the count goes into the object names to tell them apart.
  for (int count : {1, 3}) {
    engine::Button& next = NewButton("Next" + std::to_string(count));
    const auto panels = Make("Page" + std::to_string(count) + "-", count);
    auto& pages = root.AddComponent<PagesBehaviour>(&next, panels);
    std::vector<std::string> said;
    // Subscribed before the first frame, so nothing raised during that frame is missed. Page() is
    // read when the event fires, which records the index at that moment.
    pages.onLastPage.Subscribe([&] { said.push_back("last " + std::to_string(pages.Page())); });
    pages.onPagesEnd.Subscribe([&] { said.push_back("end"); });
    engine.Frame(0.02f);
    EXPECT_TRUE(panels[0]->ActiveSelf());
    for (int i = 1; i < count; ++i) EXPECT_FALSE(panels[static_cast<std::size_t>(i)]->ActiveSelf());
    // One press per page: with three pages, two presses go from page 0 to page 2 and the third
    // ends them.
    for (int i = 0; i < count; ++i) next.Press();
    // The whole list is compared, so a repeated event or a wrong order fails as well as a missing
    // one.
    const std::vector<std::string> expected =
        count == 1 ? std::vector<std::string>{"last 0", "end"} : std::vector<std::string>{"last 2", "end"};
    EXPECT_EQ(said, expected) << count;
    EXPECT_FALSE(panels.back()->ActiveSelf()) << "the last page hides as the pages end";
  }
}

}  // namespace
}  // namespace Redirar
