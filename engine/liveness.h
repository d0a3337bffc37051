#pragma once
// Callbacks that outlive their owner. A server reply lives on the Api, an advert's
// callback on the advert manager, a games-service sign-in inside the service: each may
// come back after the component that asked for it is destroyed. The owner holds a
// Liveness; what it hands out is guarded by it and does nothing once the owner is gone.
//
//   engine::Liveness liveness_;                      // a member of the owner
//   api.FindRoom(liveness_.Guard([this](const Redirar::Reply<Room>& r) { ... }));
//
// The owner's life ends with its destructor, or earlier with End() (a component whose
// OnDestroy runs before its memory goes, a singleton torn down with its scene). A guard
// checks at the moment it is called, so a callback already queued when the owner dies
// is dropped too. One thread: nothing here takes a lock.
#include <memory>
#include <utility>

namespace engine {

class Liveness {
 public:
  // What a callback carries to ask whether its owner still lives. An empty one (made
  // by default, or from no owner) answers no.
  class Token {
   public:
    Token() = default;
    bool Alive() const { return alive_ && *alive_; }

   private:
    friend class Liveness;
    explicit Token(std::shared_ptr<const bool> alive) : alive_(std::move(alive)) {}
    std::shared_ptr<const bool> alive_;
  };

  Liveness() = default;
  ~Liveness() { End(); }
  // The life belongs to one owner: a copy would either die with the wrong one or not at all.
  Liveness(const Liveness&) = delete;
  Liveness& operator=(const Liveness&) = delete;

  void End() { *alive_ = false; }
  bool Alive() const { return *alive_; }
  Token Watch() const { return Token(alive_); }

  // `callback` wrapped to run only while the owner lives; it takes the arguments the
  // callback takes and returns nothing.
  template <class F>
  auto Guard(F callback) const {
    return [token = Watch(), callback = std::move(callback)](auto&&... args) {
      if (token.Alive()) callback(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
