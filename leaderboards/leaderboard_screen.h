#pragma once
// The leaderboard screen: one board at a time (a track's best times, world or national,
// or the multiplayer points ranking) as a scrolling list that loads a page at a time
// from a LeaderboardProvider, with the player's own row pinned below it. The same
// component serves the main menu and the race's pause menu; their states choose the
// board and the tabs, the screen only reads the machine's "IsLocalLeaderboard" and
// "TrackID".
//
// A page is asked for when the list is scrolled to its end; a busy loading mark keeps a
// second request out while one is on its way. Reloading for another board stops the
// page still on its way, so only the new board's rows are ever shown. Row displays come
// from a pool and go back to it when the board is cleared; none is destroyed.
//
// The first page of a track board also brings the player's stored statistic of the
// track up to date (best time, rank and record), so the track's detail shows what the
// board showed.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/base_behaviour.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "leaderboards/leaderboard_providers.h"
#include "model/track_time.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Scene;
class ScrollView;
class StateMachine;
class Text;
}  // namespace engine
class NationalitiesListBehaviour;

class EmptyLeaderboardProviderException : public std::logic_error {
 public:
  EmptyLeaderboardProviderException() : std::logic_error("The leaderboard state has no provider") {}
};

// A row of a track's world or national board as a lap someone drove: what pressing the
// row hands on, to race, watch or study that lap.
struct BoardLap {
  std::uint32_t track = 0;
  std::uint32_t rank = 0;
  std::optional<std::uint32_t> country;  // the national board's; none: the world's
  std::string nickname;
  TrackTime time;
};

class LeaderboardBehaviour;

class LeaderboardRowBehaviour : public engine::BaseBehaviour {
 public:
  void SetValues(const LeaderboardRow& row, const NationalitiesListBehaviour* nationalities);
  void SetBackground(bool isOdd);
  // Hands the row's lap to the board's `onLapChosen`; nothing for a row that is no lap.
  void Choose() const;

  std::optional<BoardLap> lap;  // set while the row shows a track board's time
  const LeaderboardBehaviour* board = nullptr;

  engine::Text* placement = nullptr;
  engine::Text* nickname = nullptr;
  engine::Text* points = nullptr;  // the value column, whatever the board's value is
  engine::Image* nationality = nullptr;
  engine::Text* country = nullptr;  // the country's code, where its flag has no picture
  engine::Image* background = nullptr;
  engine::Color OddBackground{0.16f, 0.2f, 0.3f, 1};
  engine::Color EvenBackground{0.12f, 0.155f, 0.235f, 1};
};

// A first-in-first-out pool whose owner makes new instances when it runs dry.
template <class T>
class ObjectPool {
 public:
  class Owner {
   public:
    virtual ~Owner() = default;
    virtual T* CreateInstance() = 0;
  };
  ObjectPool(int capacity, Owner& behaviour) : behaviour(behaviour) {
    for (int i = 0; i < capacity; ++i) AddInstance();
  }
  void AddInstance() { instances.push_back(behaviour.CreateInstance()); }
  T* GetInstance() {
    if (instances.empty()) AddInstance();
    T* instance = instances.front();
    instances.pop_front();
    return instance;
  }
  void ReturnInstance(T* instance) { instances.push_back(instance); }

  std::deque<T*> instances;
  Owner& behaviour;
};

class LeaderboardRowCacheBehaviour : public engine::BaseBehaviour, public ObjectPool<LeaderboardRowBehaviour>::Owner {
 public:
  // Builds one row display under the given parent.
  using RowTemplate = std::function<LeaderboardRowBehaviour&(engine::Scene&, engine::GameObject& parent)>;
  LeaderboardRowCacheBehaviour(int capacity, RowTemplate rowTemplate)
      : capacity(capacity), rowTemplate(std::move(rowTemplate)) {}

  LeaderboardRowBehaviour* GetRow() { return cache->GetInstance(); }
  void ReturnRow(LeaderboardRowBehaviour* row);
  LeaderboardRowBehaviour* CreateInstance() override;
  void ResetRow(LeaderboardRowBehaviour& row);
  std::size_t Pooled() const { return cache ? cache->instances.size() : 0; }

  int capacity;
  RowTemplate rowTemplate;
  std::unique_ptr<ObjectPool<LeaderboardRowBehaviour>> cache;

 protected:
  void OnCreate() override;
};

class LeaderboardBehaviour : public engine::BaseBehaviour {
 public:
  void Reload(std::shared_ptr<LeaderboardProvider> provider);
  void SetTitle(const std::string& text);
  void SetValueTitle(const std::string& text);
  // The world and national tabs' captions ("World times", "National points"); an empty
  // one keeps what the tab says.
  void SetTabCaptions(const std::string& world, const std::string& national);
  void ShowButtonAsActive(engine::Button* button);
  void ShowButtonAsNotActive(engine::Button* button);
  // Follows the scroll view; asks for the next page at the end of the list.
  void OnScroll(engine::Vector2 scroll);
  // Moves the list by `rows` rows (down for positive): the scroll buttons of keyboard
  // and gamepad players, who reach the next page the same way as a wheel does.
  void ScrollRows(float rows);

  std::size_t RowsShown() const;
  bool Loading() const;
  const std::shared_ptr<LeaderboardProvider>& Provider() const { return provider; }

  engine::StateMachine* machine = nullptr;
  engine::Text* title = nullptr;
  engine::Text* valueTitle = nullptr;
  engine::Button* local = nullptr;
  engine::Button* global = nullptr;
  engine::Button* points = nullptr;  // the multiplayer tab, where the screen has one
  engine::ScrollView* scrollRect = nullptr;
  engine::GameObject* rows = nullptr;
  float rowHeight = 34;
  LeaderboardsListBehaviour* leaderboardList = nullptr;
  const NationalitiesListBehaviour* nationalitiesList = nullptr;
  const TracksListBehaviour* tracksList = nullptr;
  LeaderboardRowCacheBehaviour* cache = nullptr;
  std::string titlePrefix;
  engine::GameObject* loadingAnimation = nullptr;
  LeaderboardRowBehaviour* player = nullptr;
  // What the list says when a board has no rows, or could not be loaded; hidden otherwise.
  engine::Text* message = nullptr;
  engine::GameObject* retry = nullptr;  // shown with the failure text
  std::string emptyText = "No one is on this board yet.";
  std::string failedText = "The leaderboard could not be loaded.\nCheck your connection and try again.";
  engine::Color activeTab{0.93f, 0.33f, 0.18f, 1};
  engine::Color inactiveTab{0.17f, 0.22f, 0.33f, 1};
  engine::Color activeTabBorder{1.0f, 0.79f, 0.26f, 1};
  std::uint8_t count = 50;
  std::uint8_t max = 200;
  std::uint8_t thresholdCount = 0;
  bool allLoaded = false;
  std::shared_ptr<LeaderboardProvider> provider;
  engine::Vector2 previousScroll{0, 1};
  // Pressing a row of a track board; unset, rows are only read.
  std::function<void(const BoardLap&)> onLapChosen;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLateFrame() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"machine", machine != nullptr}, {"scrollRect", scrollRect != nullptr}, {"rows", rows != nullptr},
            {"cache", cache != nullptr}, {"player", player != nullptr}};
  }

 private:
  void ClearLeaderboard(const LeaderboardProvider& provider);
  engine::Routine LoadScores(std::shared_ptr<LeaderboardProvider> provider);
  engine::Routine LoadMoreScores(std::uint8_t offset);
  // Waits for the page and shows its rows after those shown; false when it never came.
  engine::Routine AwaitPage(std::shared_ptr<LeaderboardScores> page);
  void AppendRows(const LeaderboardScores& page, std::size_t firstPosition);
  void SetScrollHeight(std::size_t rowCount);
  void RefreshStatistic(const LeaderboardScores& page, bool local) const;
  std::optional<std::int32_t> Country(bool& local) const;
  void ShowMessage(const LeaderboardScores& page);
  void SetLoading(bool loading);

  engine::RectTransform* rowsRect_ = nullptr;
  engine::RoutineHandle loading_;
  bool busy_ = false;
};

// The look of the screen, built into `screen` (a stretched content page).
struct LeaderboardScreenParts {
  engine::Button* global = nullptr;
  engine::Button* local = nullptr;
  engine::Button* points = nullptr;  // the multiplayer tab; nullptr where the screen has none
  LeaderboardBehaviour* leaderboard = nullptr;
};
struct LeaderboardScreenOptions {
  engine::StateMachine* machine = nullptr;
  LeaderboardsListBehaviour* leaderboardList = nullptr;
  const NationalitiesListBehaviour* nationalities = nullptr;
  const TracksListBehaviour* tracks = nullptr;
  bool pointsTab = true;
  std::uint8_t count = 50;
  int poolCapacity = 40;
  // Fired by the tabs: "GlobalLeaderboard", "LocalLeaderboard", "PointsLeaderboard".
  std::function<void(const std::string&)> fire;
};
LeaderboardScreenParts BuildLeaderboardScreen(engine::Scene& scene, engine::GameObject& screen,
                                              const LeaderboardScreenOptions& options);
