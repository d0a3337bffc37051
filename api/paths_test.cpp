/*
 * Pins the exact text of endpoint paths, their escaping, timestamps and server addresses, and the
 * status codes read from status lines. Each test calls the functions directly and compares whole
 * results, so nothing is sent over a network. The tests share no state and can run in any order.
 */
#include <ctime>

#include <gtest/gtest.h>

#include "api/date_time.h"
#include "api/paths.h"
#include "api/server_definition.h"
#include "api/status_line.h"

namespace Redirar {
namespace {

TEST(Paths, FormatDecimalNumbersAndEmptyCountry) {
  EXPECT_EQ(Paths::Leaderboards(5, 0, 20, std::nullopt), "leaderboards/5?offset=0&limit=20&country=");
  EXPECT_EQ(Paths::Leaderboards(5, 20, 20, 44), "leaderboards/5?offset=20&limit=20&country=44");
  EXPECT_EQ(Paths::Ghosts(12, 7, false, true, false), "ghosts/12/tracks/7?pb=0&wr=1&nr=0");
  EXPECT_EQ(Paths::Ghosts(12, 7, true, false, true), "ghosts/12/tracks/7?pb=1&wr=0&nr=1");
  EXPECT_EQ(Paths::RivalGhost(12, 7, 31, std::nullopt), "ghosts/12/tracks/7?pb=0&wr=0&nr=0&rank=31&country=");
  EXPECT_EQ(Paths::RivalGhost(12, 7, 2, 44), "ghosts/12/tracks/7?pb=0&wr=0&nr=0&rank=2&country=44");
  EXPECT_EQ(Paths::MultiplayerLeaderboards(1234567, 0, 50, std::nullopt),
            "leaderboard/multiplayer?user_id=1234567&offset=0&limit=50&country=");
  EXPECT_EQ(Paths::FinishRoom(8, 12), "rooms/8/finish?user_id=12");
  EXPECT_EQ(Paths::RoomUser(8, 12), "rooms/8/users/12");
  // Both ends of the number types: the user id keeps its sign, and 4294967295, the largest 32-bit
  // track, would print as -1 if it were formatted as signed.
  EXPECT_EQ(Paths::TrackPosition(-1, 4294967295u), "positions/-1/tracks/4294967295");
}

TEST(Paths, IntroDateIsFormEncoded) {
  // The "+" of the offset has to become %2B, since a bare plus reads back as a space in a
  // form-encoded query.
  EXPECT_EQ(Paths::UserIntro(12, "2018-06-01T14:03:09+02:00"), "intros/12?date=2018-06-01T14%3A03%3A09%2B02%3A00");
  // The last letter is two bytes in UTF-8, C3 and A9, and each byte is escaped on its own.
  EXPECT_EQ(Paths::FormEncode("a b&c=d/é"), "a+b%26c%3Dd%2F%C3%A9");
}

// Ids from the games service or the device must not be able to reach another endpoint.
TEST(Paths, OutsideIdsStayInsideTheirSegment) {
  EXPECT_EQ(Paths::GooglePlayPlayer("g08123-ab_c.d~e"), "users/g08123-ab_c.d~e/googleplay");
  // The dots stay as they are because the escaped slashes make this one segment that is not dots
  // only.
  EXPECT_EQ(Paths::DevicePlayer("../../promos?x=1#"), "users/..%2F..%2Fpromos%3Fx%3D1%23/device");
  EXPECT_EQ(Paths::DevicePlayer(".."), "users/%2E%2E/device");
  // A space is %20 here and not "+", which in a path is a literal plus.
  EXPECT_EQ(Paths::DevicePlayer("a b"), "users/a%20b/device");
}

TEST(DateTime, LocalTimeWithItsOffset) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so month 5 is June.
  t.tm_year = 2018 - 1900;
  t.tm_mon = 5;
  t.tm_mday = 1;
  t.tm_hour = 14;
  t.tm_min = 3;
  t.tm_sec = 9;
  EXPECT_EQ(FormatDateTime(t, 2 * 3600), "2018-06-01T14:03:09+02:00");
  // The offset is in seconds: -12600 is three and a half hours behind, with one sign for hours and
  // minutes together.
  EXPECT_EQ(FormatDateTime(t, -(3 * 3600 + 30 * 60)), "2018-06-01T14:03:09-03:30");
  EXPECT_EQ(FormatDateTime(t, 0), "2018-06-01T14:03:09+00:00");
  // The current time cannot be predicted, so only the length is compared.
  EXPECT_EQ(LocalDateTimeNow().size(), std::string("2018-06-01T14:03:09+02:00").size());
}

TEST(ServerDefinition, Addresses) {
  ServerDefinition server{"https://game.example", 8443, "Local"};
  EXPECT_EQ(server.GetAddress(), "https://game.example:8443");
  EXPECT_EQ(server.GetAddress("rooms/5"), "https://game.example:8443/rooms/5");
  EXPECT_EQ(server.ToString(), "Local server https://game.example:8443");
}

TEST(StatusLine, FirstThreeDigitCodeFromOneToFive) {
  struct Case {
    const char* line;
    int code;
  };
  // A code must be a run of exactly three digits starting with 1 to 5; with none found the result
  // is 599. In the last row 6001 is passed over as too long and 302 is taken.
  const Case cases[] = {
      {"HTTP/1.1 200 OK", 200},
      {"HTTP/1.1 201 Created", 201},
      {"HTTP/1.1 404 Not Found", 404},
      {"HTTP/2 503", 503},
      {"HTTP/1.1 600 Odd", 599},
      {"HTTP/1.1 099 Low", 599},
      {"HTTP/1.1 OK", 599},
      {"", 599},
      {"HTTP/1.1 6001 x 302", 302},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusCodeFromStatusLine(c.line), c.code) << c.line;
}

}  // namespace
}  // namespace Redirar
