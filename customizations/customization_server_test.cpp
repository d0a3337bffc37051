// Buying, fetching and saving customizations against the real redirar-server on a
// loopback port, with the shipped catalogue: the player's owned lists and coins change
// only after the server's success reply.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "api/date_time.h"
#include "api/intro_records.h"
#include "api/player_records.h"
#include "api/test_support.h"
#include "customizations/customization_server.h"
#include "customizations/skins_loader.h"
#include "engine/resources.h"
#include "model/session.h"
#include "server/testing/server_process.h"

namespace Kestrix::Customizations {
namespace {

using Redirar::Api;
using Redirar::Response;
using Redirar::Server::Testing::ServerProcess;
using ::testing::Contains;
using ::testing::Not;

struct CustomizationServer : ::testing::Test {
  ServerProcess server{REDIRAR_SERVER_BINARY,
                       "sqlite:" + (Redirar::Server::Testing::Secrets().dir /
                                    ("custom-" + std::to_string(Redirar::Server::Testing::FreePort()) + ".db"))
                                       .string(),
                       engine::ContentDirectory().string(),
                       // The coins to buy with come from an advert's free coins, claimed
                       // without a view token: buying is what is tried here.
                       {"--accept-unverified-advert-rewards"}};
  Api api{[&] {
    Redirar::ApiSettings s;
    s.server = {"https://127.0.0.1", static_cast<std::uint32_t>(server.port()), "test"};
    s.User = "game";
    s.Password = Redirar::Server::Testing::TestSecrets::kPassword;
    s.CaFile = Redirar::Server::Testing::Secrets().cert.string();
    return s;
  }()};
  std::uint32_t coins = 0;  // the local wallet
  int persisted = 0;
  PlayerState* state = nullptr;

  Response Ask(const std::function<void(Api::Callback)>& send) {
    Response reply;
    send([&](const Response& r) { reply = r; });
    Redirar::Testing::Drain(api);
    return reply;
  }

  Redirar::UserIntroResponseData Intro(std::int32_t id) {
    const Response r = Ask([&](auto cb) { api.UserIntro(id, Redirar::LocalDateTimeNow(), cb); });
    EXPECT_EQ(r.code, 200) << r.body;
    return Redirar::Json::Read<Redirar::UserIntroResponseData>(r.body).value_or(Redirar::UserIntroResponseData{});
  }

  // What the start-up does with the intro: the ownership state and the skins' looks.
  void StartUp(std::int32_t id) {
    const auto intro = Intro(id);
    coins = intro.coins;
    state = &PlayerState::CreateFromServer("Ana", {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, Trophies{}, intro.customizations.decals,
                                           intro.customizations.colors, intro.customizations.addons, intro.skins, 0);
    CustomizationSkinsLoader().LoadSkinTextures(*state);
  }

  void SetUp() override {
    Response created = Ask([&](auto cb) { api.CreateDeviceUser("dev-custom", "Ana", 5, {1}, cb); });
    ASSERT_EQ(created.code, 201) << created.body;
    const auto ana = Redirar::Json::Read<Redirar::CreateUserResponseData>(created.body).value();
    Saves::Session::GetInstance().SetPlayerKey(ana.key);
    userId = ana.id;
    StartUp(userId);
  }
  std::int32_t userId = 0;

  long OwnedTimes(std::uint32_t decal) const {
    const auto owned = state->GetUnlockedDecals();
    return std::count(owned.begin(), owned.end(), decal);
  }

  // Pays what the server charged, without taking the balance it reports.
  Wallet LocalWallet() {
    return {[this] { return coins; }, [this](std::uint32_t price) { coins -= std::min(price, coins); },
            [this] { ++persisted; }, nullptr};
  }
};

TEST_F(CustomizationServer, BuyingChangesOwnershipOnlyAfterTheSuccessReply) {
  ASSERT_THAT(state->GetUnlockedDecals(), Contains(1u));  // free
  ASSERT_THAT(state->GetUnlockedDecals(), Not(Contains(8u)));
  CarDecal decal = *ShippedCatalogue().decals.FindDecal(8);
  ASSERT_EQ(decal.price, 100u);
  CustomizationShop shop(api, *state, LocalWallet());
  std::vector<std::uint32_t> short_of;
  int failed = 0, bought = 0;
  shop.onInsufficientFunds += [&](std::uint32_t price) { short_of.push_back(price); };
  shop.onFail += [&] { ++failed; };
  shop.onDecalBought += [&](const CarDecal& d) {
    ++bought;
    EXPECT_EQ(d.id, 8u);
  };

  // Without the coins no request is sent at all.
  coins = 0;
  EXPECT_FALSE(shop.BuyDecal(decal));
  EXPECT_FALSE(shop.InFlight());
  EXPECT_EQ(short_of, std::vector<std::uint32_t>{100});

  ASSERT_EQ(Ask([&](auto cb) { api.RewardFreeCoins(Redirar::LocalDateTimeNow(), cb); }).code, 201);
  coins = Intro(userId).coins;
  ASSERT_GE(coins, 100u);
  const std::uint32_t before = coins;

  // A price the server does not agree with is refused, and nothing changes.
  CarDecal stale = decal;
  stale.price = 90;
  EXPECT_TRUE(shop.BuyDecal(stale));
  Redirar::Testing::Drain(api);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(coins, before);
  EXPECT_FALSE(state->IsDecalUnlocked(8));
  EXPECT_EQ(persisted, 0);

  EXPECT_TRUE(shop.BuyDecal(decal));
  EXPECT_TRUE(shop.InFlight());
  EXPECT_FALSE(state->IsDecalUnlocked(8));  // not before the reply
  EXPECT_EQ(coins, before);
  Redirar::Testing::Drain(api);
  EXPECT_EQ(bought, 1);
  EXPECT_EQ(coins, before - 100);
  EXPECT_EQ(OwnedTimes(8), 1);
  EXPECT_EQ(persisted, 1);

  // Bought again (a retry whose first reply was lost): the decal is listed once.
  EXPECT_TRUE(shop.BuyDecal(decal));
  Redirar::Testing::Drain(api);
  EXPECT_EQ(bought, 2);
  EXPECT_EQ(OwnedTimes(8), 1);

  // The server turns down what the local wallet thinks it can pay: 402, nothing charged.
  const Addon addon = *ShippedCatalogue().decals.FindAddon(2);
  coins = 10'000;
  EXPECT_TRUE(shop.BuyAddon(addon));
  Redirar::Testing::Drain(api);
  EXPECT_EQ(short_of, (std::vector<std::uint32_t>{100, addon.price}));
  EXPECT_EQ(coins, 10'000u);
  EXPECT_FALSE(state->IsAddonUnlocked(2));

  // The server's own lists agree.
  UnlockedFetcher fetcher(api);
  std::vector<std::uint32_t> decals, addons;
  fetcher.onFetched += [&](auto d, auto, auto a) { decals = d, addons = a; };
  fetcher.Fetch();
  Redirar::Testing::Drain(api);
  EXPECT_THAT(decals, Contains(8u));
  EXPECT_THAT(addons, Not(Contains(2u)));
}

TEST_F(CustomizationServer, ASavedSkinComesBackOnTheNextStartUp) {
  EXPECT_EQ(state->GetSkins().car_body.decal, 1u);
  EXPECT_EQ(state->GetSkinsTextures().carBody.shader, "Decal_R");
  EXPECT_EQ(state->GetSkinsTextures().carBody.colors.size(), 2u);

  CustomizationPersister persister(api);
  int saved = 0, refused = 0;
  persister.onPersisted += [&] { ++saved; };
  persister.onFailed += [&] { ++refused; };
  Customization skins = state->GetSkins();
  // Black (free) as the main colour and the second free body decal, which has two
  // decal colours.
  skins.car_body = {9, {13, 2, 14}, 1};
  persister.Persist(skins);
  Redirar::Testing::Drain(api);
  ASSERT_EQ(saved, 1);

  // An add-on the player does not own is refused; the saved skin stays.
  Customization unowned = skins;
  unowned.car_body.addon = 2;
  persister.Persist(unowned);
  Redirar::Testing::Drain(api);
  EXPECT_EQ(refused, 1);

  CustomizationFetcher fetcher(api);
  std::optional<Customization> fetched;
  fetcher.onFetched += [&](Customization c) { fetched = c; };
  fetcher.Fetch();
  Redirar::Testing::Drain(api);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->car_body.decal, 9u);
  EXPECT_EQ(fetched->car_body.colors, (std::vector<std::uint32_t>{13, 2, 14}));
  EXPECT_EQ(fetched->car_body.addon, 1u);

  StartUp(userId);
  EXPECT_EQ(state->GetSkins().car_body.decal, 9u);
  const SkinTextures& body = state->GetSkinsTextures().carBody;
  EXPECT_EQ(body.shader, "Decal_RG");
  ASSERT_EQ(body.colors.size(), 3u);
  EXPECT_EQ(body.colors[0], ShippedCatalogue().dyes.GetById(13)->color);
}

}  // namespace
}  // namespace Kestrix::Customizations
