#include "api/api.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>
#include <openssl/evp.h>
#include <spdlog/spdlog.h>

#include "api/paths.h"
#include "api/status_line.h"
#include "model/session.h"

namespace Redirar {

namespace {

using Method = HttpRequest::Method;

std::string Base64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// A reply whose transfer failed is a failure whatever status line came before the
// fault: a 200 with half a ghost must not pass for a 200.
Response PlainResponse(const HttpResult& result) {
  if (!result.transferred || result.statusLine.empty()) return {kNoStatusCode, result.errorText};
  return {StatusCodeFromStatusLine(result.statusLine), result.body};
}

// A DELETE reports curl's numeric status; a failed transfer reports 0, never a 2xx.
Response DeleteResponse(const HttpResult& result) {
  if (!result.transferred) return {0, result.errorText};
  return {static_cast<std::int32_t>(result.responseCode), result.body};
}

std::int32_t Negated(std::uint32_t price) {
  return -static_cast<std::int32_t>(std::min<std::uint32_t>(price, std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t Unsigned(std::int32_t userId) { return static_cast<std::uint32_t>(std::max(userId, 0)); }

const char* MethodName(Method method) {
  return method == Method::Post ? "POST" : method == Method::Delete ? "DELETE" : "GET";
}

}  // namespace

Api::Api() : transport_(std::make_unique<HttpTransport>()) {}

Api::Api(ApiSettings settings) { Configure(std::move(settings)); }

Api::~Api() = default;

void Api::OnSingletonCreate() {
  if (configured_) return;
  try {
    Configure(LoadApiSettings(DefaultConfigFile()));
  } catch (const std::exception& e) {
    // The game still runs offline; every request answers 599 with this reason.
    spdlog::error("api: {}", e.what());
  }
}

void Api::Configure(ApiSettings settings) {
  settings_ = std::move(settings);
  const std::string missing = settings_.Missing();
  configured_ = missing.empty();
  TransportSettings transport;
  transport.caFile = settings_.CaFile;
  transport_ = std::make_unique<HttpTransport>(std::move(transport));
  if (configured_)
    spdlog::info("api: talking to the {}", settings_.server.ToString());
  else
    spdlog::warn("api: the game server is not configured (missing {}); playing offline", missing);
}

void Api::Pump() {
  // Refusals first: they were asked for before anything the transport completes now.
  auto refused = std::move(refused_);
  refused_.clear();
  for (auto& [completion, result] : refused) {
    try {
      completion(std::move(result));
    } catch (const std::exception& e) {
      spdlog::error("api: a reply handler failed: {}", e.what());
    }
  }
  transport_->Pump();
}

void Api::Wait(std::chrono::milliseconds timeout) {
  if (!refused_.empty()) return;
  transport_->Wait(timeout);
}

std::size_t Api::InFlight() const { return transport_->InFlight() + refused_.size(); }

std::string Api::GetUrl(std::string_view endpoint) const { return settings_.server.GetAddress(endpoint); }

std::string Api::AuthorizationHeader() const {
  return fmt::format("Basic {0}", Base64(fmt::format("{0}:{1}", settings_.User, settings_.Password)));
}

HttpHeaders Api::GetHeaders() const {
  return {{"Content-Type", "application/json"}, {"Authorization", AuthorizationHeader()}};
}

HttpHeaders Api::GetPlayerHeaders() const {
  HttpHeaders headers = GetHeaders();
  const std::string& key = Kestrix::Saves::Session::GetInstance().PlayerKey();
  if (!key.empty()) headers.emplace_back("X-Player-Key", key);
  return headers;
}

void Api::Refuse(std::function<void(HttpResult)> completion, std::string why) {
  HttpResult result;
  result.errorText = std::move(why);
  refused_.emplace_back(std::move(completion), std::move(result));
}

void Api::Send(Method method, std::string_view endpoint, std::optional<std::string> body,
               std::function<void(HttpResult)> completion, For who) {
  if (!configured_) {
    Refuse(std::move(completion), "the game server is not configured (missing " + settings_.Missing() + ")");
    return;
  }
  HttpRequest request;
  request.method = method;
  request.url = GetUrl(endpoint);
  request.headers = who == For::Player ? GetPlayerHeaders() : GetHeaders();
  request.body = std::move(body);
  transport_->Start(std::move(request), std::move(completion));
}

void Api::Send(Method method, std::string_view endpoint, std::optional<std::string> body, Callback callback,
               For who) {
  if (!callback) {
    spdlog::error("api: {} {} was sent without a callback; its reply is dropped", MethodName(method), endpoint);
    callback = [](const Response&) {};
  }
  const bool isDelete = method == Method::Delete;
  Send(method, endpoint, std::move(body),
       [callback = std::move(callback), isDelete, what = fmt::format("{} {}", MethodName(method), endpoint)](
           HttpResult result) {
         if (!result.transferred) spdlog::warn("api: {} got no reply: {}", what, result.errorText);
         callback(isDelete ? DeleteResponse(result) : PlainResponse(result));
       },
       who);
}

void Api::PlayerGet(std::string_view endpoint, Callback callback) {
  Send(Method::Get, endpoint, std::nullopt, std::move(callback), For::Player);
}

void Api::PlayerDelete(std::string_view endpoint, Callback callback) {
  Send(Method::Delete, endpoint, std::nullopt, std::move(callback), For::Player);
}

void Api::MakeRequest(std::string_view endpoint, Callback callback) {
  Send(Method::Get, endpoint, std::nullopt, std::move(callback));
}

void Api::MakeTexRequest(std::string_view endpoint, TextureCallback callback) {
  if (!callback) callback = [](const TextureResponse&) {};
  Send(Method::Get, endpoint, std::nullopt, [callback = std::move(callback)](HttpResult result) {
    TextureResponse response;
    static_cast<Response&>(response) = PlainResponse(result);
    if (result.transferred) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(result.body.data());
      response.decoded = response.tex.LoadImage(std::span(bytes, result.body.size()));
    }
    callback(response);
  });
}

void Api::DeleteRequest(std::string_view endpoint, Callback callback) {
  Send(Method::Delete, endpoint, std::nullopt, std::move(callback));
}

// --- accounts ---

void Api::GetGooglePlayPlayer(std::string_view id, Callback callback) {
  MakeRequest(Paths::GooglePlayPlayer(id), std::move(callback));
}

void Api::GetDevicePlayer(std::string_view id, Callback callback) {
  MakeRequest(Paths::DevicePlayer(id), std::move(callback));
}

void Api::CreateUser(std::string id, std::string nickname, std::uint32_t country,
                     std::vector<std::uint32_t> unlockedTracks, Callback callback) {
  CreateUserRequestData data;
  data.gid = std::move(id);
  data.nickname = std::move(nickname);
  data.country = std::to_string(country);
  data.unlocked_tracks = std::move(unlockedTracks);
  MakeRequest(Paths::kUsers, std::move(callback), data);
}

void Api::CreateDeviceUser(std::string id, std::string nickname, std::uint32_t country,
                           std::vector<std::uint32_t> unlockedTracks, Callback callback) {
  CreateUserRequestData data;
  data.device_id = std::move(id);
  data.nickname = std::move(nickname);
  data.country = std::to_string(country);
  data.unlocked_tracks = std::move(unlockedTracks);
  MakeRequest(Paths::kDeviceUsers, std::move(callback), data);
}

void Api::LinkAccounts(std::int32_t id, std::string gid, Callback callback) {
  PlayerPost(Paths::LinkAccounts(id), std::move(callback), LinkAccountsRequestData{std::move(gid)});
}

void Api::UserIntro(std::int32_t id, std::string_view date, Callback callback) {
  userId_ = id;
  authenticated_ = true;
  PlayerGet(Paths::UserIntro(id, date), std::move(callback));
}

void Api::UpdateUserProfile(std::string profile, Callback callback) {
  PlayerPost(Paths::UserProfile(userId_), std::move(callback), UpdateUserProfileRequestData{std::move(profile)});
}

// --- times, ranks, leaderboards, ghosts ---

void Api::FinishedRace(std::int32_t track, std::int64_t totalMilliseconds, std::vector<std::int64_t> splits,
                       const std::vector<EarnedTrophy>& rewards, std::string ghost, Callback callback) {
  FinishedRaceRequestData data;
  data.user = userId_;
  data.track = track;
  data.time = totalMilliseconds;
  data.split_times = std::move(splits);
  for (const EarnedTrophy& reward : rewards) {
    data.trophies.push_back(reward.trophy);
    data.coins.push_back(CoinsData::ForTrophy(reward.trophy, reward.coins));
  }
  data.ghost = std::move(ghost);
  PlayerPost(Paths::kFinishedRaces, std::move(callback), data);
}

void Api::TrackPosition(std::uint32_t track, Callback callback) {
  MakeRequest(Paths::TrackPosition(userId_, track), std::move(callback));
}

void Api::TrophiesPosition(Callback callback) { MakeRequest(Paths::TrophiesPosition(userId_), std::move(callback)); }

void Api::TrophiesSeen(Callback callback) { PlayerGet(Paths::TrophiesSeen(userId_), std::move(callback)); }

void Api::Leaderboards(std::uint32_t track, std::uint32_t offset, std::uint32_t limit,
                       std::optional<std::uint32_t> country, Callback callback) {
  MakeRequest(Paths::Leaderboards(track, offset, limit, country), std::move(callback));
}

void Api::MultiplayerLeaderboards(std::uint32_t offset, std::uint32_t limit, std::optional<std::uint32_t> country,
                                  Callback callback) {
  MakeRequest(Paths::MultiplayerLeaderboards(userId_, offset, limit, country), std::move(callback));
}

void Api::Ghosts(std::uint32_t trackId, bool personal, bool world, bool national, Callback callback) {
  MakeRequest(Paths::Ghosts(userId_, trackId, personal, world, national), std::move(callback));
}

// --- coins ---

void Api::UnlockTrack(std::uint32_t track, std::uint32_t price, Callback callback) {
  UnlockTrackRequestData data;
  data.user = Unsigned(userId_);
  data.value = Negated(price);
  data.data.track = track;
  PlayerPost(Paths::kTransactions, std::move(callback), data);
}

void Api::UnlockDifficulty(std::uint32_t difficulty, std::uint32_t price, Callback callback) {
  UnlockDifficultyRequestData data;
  data.user = userId_;
  data.value = Negated(price);
  data.data.difficulty = difficulty;
  PlayerPost(Paths::kTransactions, std::move(callback), data);
}

void Api::UnlockDecal(std::uint32_t decal, std::uint32_t price, Callback callback) {
  UnlockedDecalRequestData data;
  data.user = userId_;
  data.value = Negated(price);
  data.data.decal = decal;
  PlayerPost(Paths::kTransactions, std::move(callback), data);
}

void Api::UnlockColor(std::uint32_t color, std::uint32_t price, Callback callback) {
  UnlockedColorRequestData data;
  data.user = userId_;
  data.value = Negated(price);
  data.data.color = color;
  PlayerPost(Paths::kTransactions, std::move(callback), data);
}

void Api::UnlockAddon(std::uint32_t addon, std::uint32_t price, Callback callback) {
  UnlockedAddonRequestData data;
  data.user = userId_;
  data.value = Negated(price);
  data.data.addon = addon;
  PlayerPost(Paths::kTransactions, std::move(callback), data);
}

void Api::PurchaseCoins(std::string productId, std::int32_t coins, std::string transactionId, std::string payload,
                        Callback callback) {
  PurchaseCoinsRequestData data;
  data.user = Unsigned(userId_);
  data.value = coins;
  data.data.product = std::move(productId);
  data.data.transaction = std::move(transactionId);
  data.data.payload = std::move(payload);
  PlayerPost(Paths::kPurchases, std::move(callback), data);
}

void Api::RewardFreeCoins(std::string datetime, Callback callback) {
  PlayerPost(Paths::kFreeCoins, std::move(callback), FreeCoinsRequestData{Unsigned(userId_), std::move(datetime)});
}

// --- fuel ---

void Api::Fuel(std::int32_t amount, std::uint32_t source, Callback callback) {
  PlayerPost(Paths::kFuels, std::move(callback), FuelRequestData{Unsigned(userId_), source, amount});
}

void Api::InitFuel(Callback callback) {
  PlayerPost(Paths::kFuelInits, std::move(callback), InitFuelRequestData{Unsigned(userId_)});
}

// --- multiplayer rooms ---

void Api::FindRoom(Callback callback) { PlayerGet(Paths::FindRoom(userId_), std::move(callback)); }

void Api::RoomTick(std::uint32_t roomId, Callback callback) { MakeRequest(Paths::Room(roomId), std::move(callback)); }

void Api::RoomRaceTimes(std::uint32_t roomId, Callback callback) {
  MakeRequest(Paths::RoomRaceTimes(roomId), std::move(callback));
}

void Api::RoomRaceTime(std::uint32_t roomId, std::int64_t raceTime, std::vector<std::int64_t> splits,
                       std::string ghost, Callback callback) {
  RoomRaceTimeRequestData data{Unsigned(userId_), raceTime, std::move(splits), std::move(ghost)};
  PlayerPost(Paths::RoomRaceTimes(roomId), std::move(callback), data);
}

void Api::LeaveRoom(std::uint32_t roomId, Callback callback) {
  PlayerDelete(Paths::RoomUser(roomId, userId_), std::move(callback));
}

void Api::FinishRoom(std::uint32_t roomId, Callback callback) {
  PlayerGet(Paths::FinishRoom(roomId, userId_), std::move(callback));
}

// --- customizations ---

void Api::Skins(Callback callback) { PlayerGet(Paths::Customizations(userId_), std::move(callback)); }

void Api::Skins(Skin carBody, Skin wheels, Skin helmet, Callback callback) {
  SkinsRequestData data{std::move(carBody), std::move(wheels), std::move(helmet)};
  PlayerPost(Paths::Customizations(userId_), std::move(callback), data);
}

void Api::UnlockedCustomizations(Callback callback) {
  PlayerGet(Paths::UnlockedCustomizations(userId_), std::move(callback));
}

// --- push and promotions ---

void Api::SubscribeOneSignalUser(std::string externalId, Callback callback) {
  PlayerPost(Paths::kOneSignalUsers, std::move(callback),
              SubsribeOneSignalUserRequest{Unsigned(userId_), std::move(externalId)});
}

void Api::UnsubscribeOneSignalUser(std::uint32_t internalId, Callback callback) {
  PlayerDelete(Paths::OneSignalUser(internalId), std::move(callback));
}

void Api::NextPromo(Callback callback) { PlayerGet(Paths::NextPromo(userId_), std::move(callback)); }

void Api::PromoBackground(std::uint32_t promoId, TextureCallback callback) {
  MakeTexRequest(Paths::PromoBackground(promoId), std::move(callback));
}

void Api::PromoView(std::int32_t promoId, bool clicked, Callback callback) {
  PlayerPost(Paths::kPromos, std::move(callback), PromoViewData{promoId, userId_, 1, clicked ? 1 : 0});
}

}  // namespace Redirar
