#pragma once
// The advert manager as the race sees it. Until an advert network is wired in, no
// interstitial is ever ready, so the null interstitial closes at once and the caller
// goes on; requests are counted so the game (and its tests) can see where adverts
// would have been shown.
#include <functional>

#include "engine/singleton.h"

namespace Kestrix::Adverts {

class AdvertManager : public engine::Singleton<AdvertManager> {
 public:
  // Shows an interstitial if one is ready, then calls `onClosed` (at once when none is).
  void ShowInterstitial(const std::function<void()>& onClosed) {
    ++interstitialRequests;
    if (onClosed) onClosed();
  }
  // The waiting timer between interstitials: held during tutorials, skipped in multiplayer.
  void StartWaiting() { waiting = true; }
  void StopWaiting() { waiting = false; }
  void SkipWaiting() { waiting = false; }

  int interstitialRequests = 0;
  bool waiting = false;
};

}  // namespace Kestrix::Adverts
