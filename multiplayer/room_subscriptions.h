#pragma once
// Subscriptions to the room state, a process-wide object that may be gone when a scene
// object is destroyed at exit: they are dropped only while it still exists.
#include <functional>
#include <vector>

#include "multiplayer/multiplayer_game_state.h"

class RoomSubscriptions {
 public:
  RoomSubscriptions() = default;
  RoomSubscriptions(const RoomSubscriptions&) = delete;
  RoomSubscriptions& operator=(const RoomSubscriptions&) = delete;
  ~RoomSubscriptions() { Clear(); }

  template <class... Args, class Handler>
  void Add(engine::Event<Args...>& event, Handler&& handler) {
    const engine::EventToken token = event.Subscribe(std::forward<Handler>(handler));
    undo_.push_back([&event, token] { event.Unsubscribe(token); });
  }
  void Clear() {
    if (MultiplayerGameState::HasInstance())
      for (auto& undo : undo_) undo();
    undo_.clear();
  }

 private:
  std::vector<std::function<void()>> undo_;
};
