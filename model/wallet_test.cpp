// The wallet: a balance the server reported replaces the local one, a change without it
// is applied within 0 and the 32-bit limit, and displays hear each new balance once.
#include "model/wallet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr std::uint32_t kMost = std::numeric_limits<std::uint32_t>::max();

TEST(Wallet, AReportedBalanceWinsAndAChangeStaysWithinTheBalancesRange) {
  struct Case {
    std::uint32_t held;
    std::int64_t reported, change;
    std::uint32_t after;
  } cases[] = {
      {1000, 400, -300, 400},            // the server's balance, not 1000 - 300
      {1000, 0, 500, 0},                 // a reported 0 is a balance too
      {1000, -1, -300, 700},             // not reported: the price paid locally
      {200, -1, -300, 0},                // never below nothing
      {kMost - 5, -1, 100, kMost},       // never round to a small balance
      {10, std::int64_t{kMost} + 9, 0, kMost},  // a balance beyond 32 bits reads as the largest
  };
  for (const Case& c : cases) {
    Kestrix::Wallet wallet;
    wallet.SetCoins(c.held);
    wallet.Settle(c.reported, c.change);
    EXPECT_EQ(wallet.GetCoins(), c.after) << c.held << " " << c.reported << " " << c.change;
  }
}

TEST(Wallet, DisplaysHearEveryNewBalanceAndNothingWhenItStaysTheSame) {
  Kestrix::Wallet wallet;
  std::vector<std::uint32_t> heard;
  const auto token = wallet.OnChange.Subscribe([&](std::uint32_t balance) { heard.push_back(balance); });
  wallet.AddCoins(250);
  wallet.PayCoins(100);
  wallet.SetCoins(150);     // what it holds already
  wallet.Settle(150, 999);  // the same, reported
  wallet.PayCoins(500);
  EXPECT_EQ(heard, (std::vector<std::uint32_t>{250, 150, 0}));
  EXPECT_TRUE(wallet.HasCoins(0));
  EXPECT_FALSE(wallet.HasCoins(1));
  wallet.OnChange.Unsubscribe(token);
}

}  // namespace
