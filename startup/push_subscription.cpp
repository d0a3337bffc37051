/*
 * Starts the push service and compares this device with a given list of subscriptions, sending at
 * most one request per call.
 */
#include "startup/push_subscription.h"

#include <spdlog/spdlog.h>

#include "api/api.h"

namespace Redirar {

void OneSignalBehaviour::Start() {
  push_.Initialize(appId, [](const std::string&) {});
  push_.SetInFocusDisplayNone();
}

void OneSignalBehaviour::Subscription(std::uint32_t, const std::vector<OneSignalUser>& users) {
  const Tracking::PushDeviceState device = push_.State();
  // A device without a push id has nothing the server could address.
  if (device.pushId.empty()) return;
  for (const OneSignalUser& user : users) {
    if (user.osid != device.pushId) continue;
    if (!device.subscribed) Api::GetInstance().UnsubscribeOneSignalUser(user.id, [](const Response&) {});
    // A match ends the search even when nothing was sent, so a listed device never reaches the
    // subscribe request below.
    return;
  }
  if (device.subscribed) Api::GetInstance().SubscribeOneSignalUser(device.pushId, [](const Response&) {});
}

}  // namespace Redirar
