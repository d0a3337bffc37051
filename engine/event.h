#pragma once
// Multicast events. Handlers run in subscription order; a handler removed while the
// event is dispatching is not called afterwards, and one added while dispatching
// waits for the next dispatch. Subscribe returns a token to remove the handler with.
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

using EventToken = std::uint64_t;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  EventToken Subscribe(Handler handler) {
    EventToken token = ++lastToken_;
    handlers_.push_back({token, std::move(handler), true});
    return token;
  }
  EventToken operator+=(Handler handler) { return Subscribe(std::move(handler)); }

  // Returns false when the token is not (or no longer) subscribed.
  bool Unsubscribe(EventToken token) {
    for (auto& entry : handlers_) {
      if (entry.token == token && entry.live) {
        entry.live = false;
        Compact();
        return true;
      }
    }
    return false;
  }

  // Drops every handler and keeps only `handler` (an assignment rather than an addition).
  EventToken ReplaceAll(Handler handler) {
    Clear();
    return Subscribe(std::move(handler));
  }

  void Clear() {
    for (auto& entry : handlers_) entry.live = false;
    Compact();
  }

  bool HasHandlers() const {
    for (const auto& entry : handlers_)
      if (entry.live) return true;
    return false;
  }

  void Invoke(Args... args) {
    ++dispatching_;
    // Index loop: handlers may subscribe while we run, which can reallocate.
    const std::size_t count = handlers_.size();
    for (std::size_t i = 0; i < count && i < handlers_.size(); ++i) {
      if (!handlers_[i].live) continue;
      Handler handler = handlers_[i].handler;  // a copy survives the handler removing itself
      handler(args...);
    }
    --dispatching_;
    Compact();
  }
  void operator()(Args... args) { Invoke(args...); }

 private:
  struct Entry {
    EventToken token;
    Handler handler;
    bool live;
  };

  void Compact() {
    if (dispatching_ > 0) return;
    std::erase_if(handlers_, [](const Entry& e) { return !e.live; });
  }

  std::vector<Entry> handlers_;
  EventToken lastToken_ = 0;
  int dispatching_ = 0;
};

// The subscriptions a component makes when it is enabled and drops when it is
// disabled: Add() subscribes, Clear() unsubscribes everything it added.
class Subscriptions {
 public:
  Subscriptions() = default;
  Subscriptions(const Subscriptions&) = delete;
  Subscriptions& operator=(const Subscriptions&) = delete;
  ~Subscriptions() { Clear(); }

  template <class... Args, class Handler>
  void Add(Event<Args...>& event, Handler&& handler) {
    EventToken token = event.Subscribe(std::forward<Handler>(handler));
    undo_.push_back([&event, token] { event.Unsubscribe(token); });
  }
  void Clear() {
    for (auto& undo : undo_) undo();
    undo_.clear();
  }

 private:
  std::vector<std::function<void()>> undo_;
};

// A callback list wired to a component in scene data or by code (buttons, timed events).
template <class... Args>
using EventList = Event<Args...>;

}  // namespace engine
