#pragma once
// Keeps the server's list of the player's push subscriptions in step with this device:
// after the start-up's synchronisation the device's push id is looked up in the list the
// intro reply brought. Listed and subscribed: nothing to do. Listed but no longer
// subscribed: that entry is removed. Not listed but subscribed: the device is added.
// Replies are not read; a failed request is simply made again at the next start-up,
// which compares again.
#include <cstdint>
#include <string>
#include <vector>

#include "services/push_service.h"
#include "startup/startup_steps.h"

namespace Redirar {

class OneSignalBehaviour : public PushSubscriber {
 public:
  explicit OneSignalBehaviour(Tracking::PushService& push, std::string appId = {})
      : appId(std::move(appId)), push_(push) {}
  // Starts the push service with the application id.
  void Start() override;
  std::string appId;  // the push service's id of this game (configuration)

  // `userId` is the server's; the request itself carries the id the client signed in with.
  void Subscribe(std::uint32_t userId, const std::vector<OneSignalUser>& users) override { Subscription(userId, users); }
  void Subscription(std::uint32_t userId, const std::vector<OneSignalUser>& users);

 private:
  Tracking::PushService& push_;
};

}  // namespace Redirar
