#pragma once
// Replies outlive the component that asked (they live on the Api), so each room
// component hands out callbacks that do nothing once it is gone.
#include <functional>
#include <memory>

#include "api/api.h"

class ReplyGuard {
 public:
  ~ReplyGuard() { *alive_ = false; }
  Redirar::Api::Callback operator()(std::function<void(const Redirar::Response&)> handler) const {
    return [alive = alive_, handler = std::move(handler)](const Redirar::Response& reply) {
      if (*alive) handler(reply);
    };
  }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
