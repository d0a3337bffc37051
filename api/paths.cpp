#include "api/paths.h"

#include <fmt/format.h>

namespace Redirar::Paths {

namespace {

// Spelled-out ASCII ranges keep the answer independent of the locale, unlike isalnum. Bytes from
// 0x80 up fail every test, so each byte of a multi-byte UTF-8 character is escaped.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

// Writes the high half of the byte, then the low half: 0xC3 gives 12 and 3, so "%C3". The
// parameter must stay unsigned, since a negative char would index before the start of kHex.
void AppendEscaped(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

// No country becomes an empty text, but a country of 0 is still a value and is written "0".
std::string Country(std::optional<std::uint32_t> country) {
  return country ? fmt::format("{}", *country) : std::string();
}

}  // namespace

std::string FormEncode(std::string_view text) {
  std::string out;
  // Three characters per byte is the worst case, so the loop does not have to grow the text.
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    // A literal "+" is not unreserved and becomes "%2B", which keeps it distinct from a space.
    if (c == ' ')
      out += '+';
    else if (IsUnreserved(c))
      out += static_cast<char>(c);
    else
      AppendEscaped(out, c);
  }
  return out;
}

std::string PathSegment(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  // Dots are unreserved, so the loop below would let ".." through; here it becomes "%2E%2E". A dot
  // beside other characters, as in "a.b", stays as it is. An empty text also takes this branch and
  // comes back empty.
  if (text.find_first_not_of('.') == std::string_view::npos) {
    // "." and ".." would vanish or climb when the path is normalised.
    for (unsigned char c : text) AppendEscaped(out, c);
    return out;
  }
  for (unsigned char c : text) {
    if (IsUnreserved(c))
      out += static_cast<char>(c);
    else
      AppendEscaped(out, c);
  }
  return out;
}

std::string GooglePlayPlayer(std::string_view gid) { return fmt::format("users/{0}/googleplay", PathSegment(gid)); }

std::string DevicePlayer(std::string_view deviceId) {
  return fmt::format("users/{0}/device", PathSegment(deviceId));
}

std::string LinkAccounts(std::int32_t deviceAccountId) { return fmt::format("users/{0}/links", deviceAccountId); }

// Unescaped, the "+" of an offset such as "+02:00" would be decoded as a space by a form decoder.
std::string UserIntro(std::int32_t userId, std::string_view date) {
  return fmt::format("intros/{0}?date={1}", userId, FormEncode(date));
}

std::string UserProfile(std::int32_t userId) { return fmt::format("users/{0}", userId); }

std::string TrackPosition(std::int32_t userId, std::uint32_t track) {
  return fmt::format("positions/{0}/tracks/{1}", userId, track);
}

std::string TrophiesPosition(std::int32_t userId) { return fmt::format("positions/{0}/trophies", userId); }

std::string TrophiesSeen(std::int32_t userId) { return fmt::format("trophies/{0}/seen", userId); }

std::string Leaderboards(std::uint32_t track, std::uint32_t offset, std::uint32_t limit,
                         std::optional<std::uint32_t> country) {
  return fmt::format("leaderboards/{0}?offset={1}&limit={2}&country={3}", track, offset, limit, Country(country));
}

// The path starts with the singular "leaderboard", unlike the track boards above.
std::string MultiplayerLeaderboards(std::int32_t userId, std::uint32_t offset, std::uint32_t limit,
                                    std::optional<std::uint32_t> country) {
  return fmt::format("leaderboard/multiplayer?user_id={0}&offset={1}&limit={2}&country={3}", userId, offset, limit,
                     Country(country));
}

// The flags are turned into 1 and 0 because fmt would print a bool as "true" or "false".
std::string Ghosts(std::int32_t userId, std::uint32_t track, bool personal, bool world, bool national) {
  return fmt::format("ghosts/{0}/tracks/{1}?pb={2}&wr={3}&nr={4}", userId, track, personal ? 1 : 0, world ? 1 : 0,
                     national ? 1 : 0);
}

std::string RivalGhost(std::int32_t userId, std::uint32_t track, std::uint32_t rank,
                       std::optional<std::uint32_t> country) {
  return fmt::format("ghosts/{0}/tracks/{1}?pb=0&wr=0&nr=0&rank={2}&country={3}", userId, track, rank, Country(country));
}

std::string FindRoom(std::int32_t userId) { return fmt::format("rooms/find?user_id={0}", userId); }

std::string Room(std::uint32_t roomId) { return fmt::format("rooms/{0}", roomId); }

std::string RoomRaceTimes(std::uint32_t roomId) { return fmt::format("rooms/{0}/racetimes", roomId); }

std::string RoomUser(std::uint32_t roomId, std::int32_t userId) {
  return fmt::format("rooms/{0}/users/{1}", roomId, userId);
}

std::string FinishRoom(std::uint32_t roomId, std::int32_t userId) {
  return fmt::format("rooms/{0}/finish?user_id={1}", roomId, userId);
}

std::string Customizations(std::int32_t userId) { return fmt::format("customizations/{0}", userId); }

std::string UnlockedCustomizations(std::int32_t userId) {
  return fmt::format("customizations/{0}/unlocked", userId);
}

std::string OneSignalUser(std::uint32_t subscriptionId) { return fmt::format("onesignalusers/{0}", subscriptionId); }

std::string NextPromo(std::int32_t userId) { return fmt::format("promos/{0}/next", userId); }

std::string PromoBackground(std::uint32_t promoId) { return fmt::format("promos/{0}/background", promoId); }

std::string AdvertToken(std::int64_t promoId) { return fmt::format("promos/{0}/tokens", promoId); }

}  // namespace Redirar::Paths
