/*
 * Holds the process's one session in a function-local static. Creating a session overwrites that
 * object in place, so references taken earlier see the new values.
 */
#include "model/session.h"

namespace Kestrix::Saves {

namespace {
Session& Current() {
  static Session session;
  return session;
}
}  // namespace

Session& Session::GetInstance() { return Current(); }

Session& Session::CreateSession(std::int32_t multiplayerWinsInRow, bool singleplayerWin, bool specialOfferGameTime) {
  Session& session = Current();
  // Moved out first, because the reset would wipe it.
  std::string key = std::move(session.playerKey);
  session = Session{};
  session.playerKey = std::move(key);
  session.multiplayerWinsInRow = multiplayerWinsInRow;
  session.singleplayerWin = singleplayerWin;
  session.specialOfferGameTime = specialOfferGameTime;
  return session;
}

}  // namespace Kestrix::Saves
