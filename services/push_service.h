#pragma once
// The device's push-notification service as the game sees it. The desktop has none: its
// NullPushService has no push id and is never subscribed, so the server is never asked
// to address this device.
#include <functional>
#include <string>

namespace Tracking {

struct PushDeviceState {
  std::string pushId;  // the push service's id of this device; empty when it has none
  bool subscribed = false;
};

class PushService {
 public:
  virtual ~PushService() = default;
  // `opened` is called with a notification the player opened.
  virtual void Initialize(const std::string& appId, std::function<void(const std::string&)> opened) = 0;
  // Notifications arriving while the game is in front are not shown.
  virtual void SetInFocusDisplayNone() = 0;
  virtual PushDeviceState State() const = 0;
};

class NullPushService : public PushService {
 public:
  void Initialize(const std::string&, std::function<void(const std::string&)>) override {}
  void SetInFocusDisplayNone() override {}
  PushDeviceState State() const override { return {}; }
};

}  // namespace Tracking
