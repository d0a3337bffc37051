/*
 * Turns the game's operations into HTTP requests and the transport's results into classified
 * replies. An operation formats a path, fills a record when it has a body, and reaches Send, which
 * chooses the headers and starts the transfer; the result is classified, then handed through Plain
 * or Reading to the caller. With incomplete settings Send queues an offline answer instead, and
 * Pump delivers both kinds. Operations that name the player read userId_ at the moment of the
 * call, so UserIntro has to be issued before them; until then the id is 0.
 */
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

// Sizes the buffer at four characters per started group of three bytes: 5 bytes give 4 * ((5 + 2)
// / 3) = 8. EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator
// and is not part of the count it returns. Empty input gives an empty string.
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
  // The error text becomes the body, so Classify can offer it as the reason. A transfer that
  // finished without a status line takes the same road, since there is no code to read.
  if (!result.transferred || result.statusLine.empty()) return Classify(kNoStatusCode, result.errorText);
  return Classify(StatusCodeFromStatusLine(result.statusLine), result.body);
}

// A DELETE reports curl's numeric status; a failed transfer reports 0, never a 2xx.
Response DeleteResponse(const HttpResult& result) {
  // Zero lies outside both the 2xx and the 4xx ranges, so Classify ends at Unreachable with the
  // error text as its reason.
  if (!result.transferred) return Classify(0, result.errorText);
  return Classify(static_cast<std::int32_t>(result.responseCode), result.body);
}

// The clamp comes before the cast so that the negation cannot overflow: 250 becomes -250, while
// 3000000000 is first cut to 2147483647 and becomes -2147483647.
std::int32_t Negated(std::uint32_t price) {
  return -static_cast<std::int32_t>(std::min<std::uint32_t>(price, std::numeric_limits<std::int32_t>::max()));
}

// A negative id becomes 0 instead of wrapping around: -1 would otherwise turn into 4294967295.
std::uint32_t Unsigned(std::int32_t userId) { return static_cast<std::uint32_t>(std::max(userId, 0)); }

// Serves the log texts; a method that is neither Post nor Delete reads as GET.
const char* MethodName(Method method) {
  return method == Method::Post ? "POST" : method == Method::Delete ? "DELETE" : "GET";
}

}  // namespace

// The transport exists even before any settings do, because Pump, Wait and InFlight use it without
// a null check.
Api::Api() : transport_(std::make_unique<HttpTransport>()) {}

// Configure builds the transport, so none is made here first.
Api::Api(ApiSettings settings) { Configure(std::move(settings)); }

Api::~Api() = default;

void Api::OnSingletonCreate() {
  // Settings that a caller already supplied in full win over the default configuration file.
  if (configured_) return;
  try {
    Configure(LoadApiSettings(DefaultConfigFile()));
  } catch (const std::exception& e) {
    // The game still runs offline; every request answers 599 with this reason.
    spdlog::error("api: {}", e.what());
  }
}

// Missing() returning an empty text is what counts as configured. The transport is rebuilt because
// the CA file is handed to its constructor. Refusals already queued, the player's id and the held
// tokens survive the change.
void Api::Configure(ApiSettings settings) {
  settings_ = std::move(settings);
  const std::string missing = settings_.Missing();
  configured_ = missing.empty();
  TransportSettings transport;
  transport.caFile = settings_.CaFile;
  transport_ = std::make_unique<HttpTransport>(std::move(transport));
  if (configured_) {
    // Said once per server: the lazy set-up on first use and a caller's own both come here.
    static std::string announced;
    // The text is shared by every Api object in the process and holds just the last server
    // announced, so going from one server to another and back logs three lines.
    if (const std::string server = settings_.server.ToString(); server != announced) {
      spdlog::info("api: talking to the {}", server);
      announced = server;
    }
  } else
    spdlog::warn("api: the game server is not configured (missing {}); playing offline", missing);
}

void Api::Pump() {
  // Refusals first: they were asked for before anything the transport completes now.
  auto refused = std::move(refused_);
  // A moved-from vector has no guaranteed content, hence the clear. Answers run from the local
  // copy, so a handler that sends another request while unconfigured appends to refused_ without
  // disturbing this loop, and that answer waits for the next Pump.
  refused_.clear();
  for (auto& answer : refused) {
    // Caught per answer, so one failing handler does not cost the others their replies.
    try {
      answer();
    } catch (const std::exception& e) {
      spdlog::error("api: a reply handler failed: {}", e.what());
    }
  }
  transport_->Pump();
}

// A queued refusal is already work for the next Pump, so waiting on the transport would only delay
// it.
void Api::Wait(std::chrono::milliseconds timeout) {
  if (!refused_.empty()) return;
  transport_->Wait(timeout);
}

// Counts queued refusals too, so a loop that pumps until this reaches zero delivers them as well.
// Refusals that Pump is handing out at the moment have left the queue and no longer count.
std::size_t Api::InFlight() const { return transport_->InFlight() + refused_.size(); }

std::string Api::GetUrl(std::string_view endpoint) const { return settings_.server.GetAddress(endpoint); }

// Basic authentication encodes the name and password joined by a colon: "a" and "b" give "Basic
// YTpi". The first colon ends the name, so User must not contain one.
std::string Api::AuthorizationHeader() const {
  return fmt::format("Basic {0}", Base64(fmt::format("{0}:{1}", settings_.User, settings_.Password)));
}

// Built afresh for each request, so credentials replaced by Configure apply from the next one.
HttpHeaders Api::GetHeaders() const {
  return {{"Content-Type", "application/json"}, {"Authorization", AuthorizationHeader()}};
}

HttpHeaders Api::GetPlayerHeaders() const {
  HttpHeaders headers = GetHeaders();
  // Read from the Session on each call, so a key stored there later reaches the next request
  // without reconfiguring.
  const std::string& key = Kestrix::Saves::Session::GetInstance().PlayerKey();
  if (!key.empty()) headers.emplace_back("X-Player-Key", key);
  return headers;
}

// An empty callback has to stay an empty Done: Send tests for that, whereas a wrapper around it
// would look valid and throw when called.
Api::Done Api::Plain(Callback callback) {
  if (!callback) return nullptr;
  return [callback = std::move(callback)](Response response) { callback(response); };
}

// Keeps an empty callback empty, as Plain does, and otherwise leaves the parsing to ReadReply when
// the reply arrives. Only the pointer wrappedIn is captured, so the text must outlive the request;
// the callers pass string literals. As the template is defined here, code in other source files
// cannot instantiate it.
template <Json::Record T>
Api::Done Api::Reading(ReplyCallback<T> callback, const char* wrappedIn) {
  if (!callback) return nullptr;
  return [callback = std::move(callback), wrappedIn](Response response) {
    callback(ReadReply<T>(std::move(response), wrappedIn));
  };
}

void Api::Send(Method method, std::string_view endpoint, std::optional<std::string> body, Done done, For who) {
  const std::string what = fmt::format("{} {}", MethodName(method), endpoint);
  // Replaced before the configuration check, so neither the queued refusal nor the transport's
  // completion can call an empty function.
  if (!done) {
    spdlog::error("api: {} was sent without a callback; its reply is dropped", what);
    done = [](Response) {};
  }
  // The reason is composed now, so a later Configure does not change it. Nor does it revive the
  // request: a refused one is answered, not sent afterwards.
  if (!configured_) {
    refused_.push_back([done = std::move(done), why = "the game server is not configured (missing " +
                                                      settings_.Missing() + ")"] { done(OfflineResponse(why)); });
    return;
  }
  HttpRequest request;
  request.method = method;
  request.url = GetUrl(endpoint);
  // The link needs both extras, so it matches this test and the next: LinkAccounts can carry the
  // player's key and the proof, GetGooglePlayPlayer just the proof.
  const bool player = who == For::Player || who == For::PlayerAndGamesService;
  request.headers = player ? GetPlayerHeaders() : GetHeaders();
  if ((who == For::GamesService || who == For::PlayerAndGamesService) && !gamesServiceProof_.empty())
    request.headers.emplace_back("X-Games-Service-Proof", gamesServiceProof_);
  request.body = std::move(body);
  const bool isDelete = method == Method::Delete;
  // The completion captures its own copies and not the Api object. The method is reduced to a flag
  // because it decides which of the two classifications reads the result.
  transport_->Start(std::move(request), [done = std::move(done), isDelete, what](HttpResult result) {
    if (!result.transferred) spdlog::warn("api: {} got no reply: {}", what, result.errorText);
    done(isDelete ? DeleteResponse(result) : PlainResponse(result));
  });
}

void Api::Get(std::string_view endpoint, Done done, For who) {
  Send(Method::Get, endpoint, std::nullopt, std::move(done), who);
}

// Goes out as For::Anyone, so neither the player's key nor the proof is attached.
void Api::MakeRequest(std::string_view endpoint, Callback callback) { Get(endpoint, Plain(std::move(callback))); }

// A picture that came but cannot be shown is no answer either: ok() promises the texture.
void Api::MakeTexRequest(std::string_view endpoint, TextureCallback callback) {
  if (!callback) callback = [](const TextureResponse&) {};
  Get(endpoint, [callback = std::move(callback)](Response result) {
    TextureResponse response;
    // Moves the plain reply into the base part alone; the texture and the decoded flag keep their
    // initial values until the body is read.
    static_cast<Response&>(response) = std::move(result);
    if (response.ok()) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(response.body.data());
      response.decoded = response.tex.LoadImage(std::span(bytes, response.body.size()));
      if (!response.decoded) {
        // The outcome changes but the code does not, so an undecodable picture can still show 200;
        // callers have to go by ok().
        response.outcome = ApiOutcome::Unreachable;
        response.reason = "the picture could not be decoded";
      }
    }
    callback(response);
  });
}

// Sends no player key. LeaveRoom and UnsubscribeOneSignalUser call Send themselves because they
// need For::Player.
void Api::DeleteRequest(std::string_view endpoint, Callback callback) {
  Send(Method::Delete, endpoint, std::nullopt, Plain(std::move(callback)));
}

// --- accounts ---

void Api::GetGooglePlayPlayer(std::string_view id, ReplyCallback<CreateUserResponseData> callback) {
  Get(Paths::GooglePlayPlayer(id), Reading(std::move(callback)), For::GamesService);
}

void Api::GetDevicePlayer(std::string_view id, ReplyCallback<CreateUserResponseData> callback) {
  Get(Paths::DevicePlayer(id), Reading(std::move(callback)));
}

void Api::CreateUser(std::string id, std::string nickname, std::uint32_t country,
                     std::vector<std::uint32_t> unlockedTracks, ReplyCallback<CreateUserResponseData> callback) {
  CreateUserRequestData data;
  data.gid = std::move(id);
  data.nickname = std::move(nickname);
  // The country travels as decimal text: 34 is sent as "34".
  data.country = std::to_string(country);
  data.unlocked_tracks = std::move(unlockedTracks);
  Post(Paths::kUsers, data, Reading(std::move(callback)), For::GamesService);
}

void Api::CreateDeviceUser(std::string id, std::string nickname, std::uint32_t country,
                           std::vector<std::uint32_t> unlockedTracks, ReplyCallback<CreateUserResponseData> callback) {
  // Differs from CreateUser in filling device_id instead of gid, and in passing For::Anyone, since
  // Post would otherwise add the player's key.
  CreateUserRequestData data;
  data.device_id = std::move(id);
  data.nickname = std::move(nickname);
  data.country = std::to_string(country);
  data.unlocked_tracks = std::move(unlockedTracks);
  Post(Paths::kDeviceUsers, data, Reading(std::move(callback)), For::Anyone);
}

void Api::LinkAccounts(std::int32_t id, std::string gid, ReplyCallback<CreateUserResponseData> callback) {
  Post(Paths::LinkAccounts(id), LinkAccountsRequestData{std::move(gid)}, Reading(std::move(callback)),
       For::PlayerAndGamesService);
}

void Api::UserIntro(std::int32_t id, std::string_view date, ReplyCallback<UserIntroResponseData> callback) {
  // Set before the request is sent and not undone, so the id and the flag stay even when the intro
  // is refused or gets no reply.
  userId_ = id;
  authenticated_ = true;
  Get(Paths::UserIntro(id, date), Reading(std::move(callback)), For::Player);
}

void Api::UpdateUserProfile(std::string profile, Callback callback) {
  Post(Paths::UserProfile(userId_), UpdateUserProfileRequestData{std::move(profile)}, Plain(std::move(callback)));
}

// --- times, ranks, leaderboards, ghosts ---

void Api::FinishedRace(std::int32_t track, std::int64_t totalMilliseconds, std::vector<std::int64_t> splits,
                       const std::vector<EarnedTrophy>& rewards, std::string ghost,
                       ReplyCallback<UploadTimeResponseData> callback) {
  FinishedRaceRequestData data;
  data.user = userId_;
  data.track = track;
  data.time = totalMilliseconds;
  data.split_times = std::move(splits);
  // One pass fills both lists, so entry i of trophies and entry i of coins describe the same
  // reward.
  for (const EarnedTrophy& reward : rewards) {
    data.trophies.push_back(reward.trophy);
    data.coins.push_back(CoinsData::ForTrophy(reward.trophy, reward.coins));
  }
  data.ghost = std::move(ghost);
  Post(Paths::kFinishedRaces, data, Reading(std::move(callback)));
}

void Api::TrackPosition(std::uint32_t track, ReplyCallback<PositionResponseData> callback) {
  Get(Paths::TrackPosition(userId_, track), Reading(std::move(callback)));
}

void Api::TrophiesPosition(ReplyCallback<TrophiesPositionResponseData> callback) {
  Get(Paths::TrophiesPosition(userId_), Reading(std::move(callback)));
}

void Api::TrophiesSeen(Callback callback) {
  // A GET that carries the player's key, unlike the position look-ups above.
  Get(Paths::TrophiesSeen(userId_), Plain(std::move(callback)), For::Player);
}

void Api::Leaderboards(std::uint32_t track, std::uint32_t offset, std::uint32_t limit,
                       std::optional<std::uint32_t> country, ReplyCallback<LeaderboardsResponseData> callback) {
  // "items" is passed on to ReadReply as the wrapper of this reply; the multiplayer board below is
  // read without one.
  Get(Paths::Leaderboards(track, offset, limit, country), Reading(std::move(callback), "items"));
}

void Api::MultiplayerLeaderboards(std::uint32_t offset, std::uint32_t limit, std::optional<std::uint32_t> country,
                                  ReplyCallback<MultiplayerLeaderboardsResponseData> callback) {
  Get(Paths::MultiplayerLeaderboards(userId_, offset, limit, country), Reading(std::move(callback)));
}

void Api::Ghosts(std::uint32_t trackId, bool personal, bool world, bool national,
                 ReplyCallback<GhostsResponseData> callback) {
  Get(Paths::Ghosts(userId_, trackId, personal, world, national), Reading(std::move(callback)));
}

void Api::RivalGhost(std::uint32_t trackId, std::uint32_t rank, std::optional<std::uint32_t> country,
                     ReplyCallback<GhostsResponseData> callback) {
  Get(Paths::RivalGhost(userId_, trackId, rank, country), Reading(std::move(callback)));
}

// --- coins ---

void Api::UnlockTrack(std::uint32_t track, std::uint32_t price, ReplyCallback<CoinTransactionResponseData> callback) {
  // The five unlocks post to the same path and differ in their record, whose data part names what
  // is bought. The price goes out negative: 250 is sent as -250.
  UnlockTrackRequestData data;
  data.user = Unsigned(userId_);
  data.value = Negated(price);
  data.data.track = track;
  Post(Paths::kTransactions, data, Reading(std::move(callback)));
}

void Api::UnlockDifficulty(std::uint32_t difficulty, std::uint32_t price,
                           ReplyCallback<CoinTransactionResponseData> callback) {
  UnlockDifficultyRequestData data;
  data.user = userId_;
  data.value = Negated(price);
  data.data.difficulty = difficulty;
  Post(Paths::kTransactions, data, Reading(std::move(callback)));
}

void Api::UnlockDecal(std::uint32_t decal, std::uint32_t price, ReplyCallback<CoinTransactionResponseData> callback) {
  UnlockedDecalRequestData data;
  data.user = userId_;
  data.value = Negated(price);
  data.data.decal = decal;
  Post(Paths::kTransactions, data, Reading(std::move(callback)));
}

void Api::UnlockColor(std::uint32_t color, std::uint32_t price, ReplyCallback<CoinTransactionResponseData> callback) {
  UnlockedColorRequestData data;
  data.user = userId_;
  data.value = Negated(price);
  data.data.color = color;
  Post(Paths::kTransactions, data, Reading(std::move(callback)));
}

void Api::UnlockAddon(std::uint32_t addon, std::uint32_t price, ReplyCallback<CoinTransactionResponseData> callback) {
  UnlockedAddonRequestData data;
  data.user = userId_;
  data.value = Negated(price);
  data.data.addon = addon;
  Post(Paths::kTransactions, data, Reading(std::move(callback)));
}

void Api::PurchaseCoins(std::string productId, std::int32_t coins, std::string transactionId, std::string payload,
                        ReplyCallback<PurchaseCoinsResponseData> callback) {
  PurchaseCoinsRequestData data;
  data.user = Unsigned(userId_);
  // Not negated, unlike the unlock prices: 500 coins are sent as 500.
  data.value = coins;
  data.data.product = std::move(productId);
  data.data.transaction = std::move(transactionId);
  data.data.payload = std::move(payload);
  Post(Paths::kPurchases, data, Reading(std::move(callback)));
}

void Api::RewardFreeCoins(std::string datetime, ReplyCallback<FreeCoinsRewarded> callback) {
  // Free coins follow a watched advert: its token goes with the claim.
  std::string token = TakeAdvertToken();
  // The token has left the Api by now, whatever becomes of the claim, so a repeated call goes
  // without one unless a new token was requested in between. An empty token selects the record
  // that has no place for it.
  if (token.empty())
    return Post(Paths::kFreeCoins, FreeCoinsRequestData{Unsigned(userId_), std::move(datetime)},
                Reading(std::move(callback)));
  Post(Paths::kFreeCoins, AdvertFreeCoinsRequestData{Unsigned(userId_), std::move(datetime), std::move(token)},
       Reading(std::move(callback)));
}

// --- fuel ---

void Api::Fuel(std::int32_t amount, std::uint32_t source, ReplyCallback<RefuelResponseData> callback,
               std::string advertToken) {
  // The token comes from the caller; this method does not look at the one RequestAdvertToken
  // keeps, so whoever wants to spend that one takes it first.
  if (advertToken.empty())
    return Post(Paths::kFuels, FuelRequestData{Unsigned(userId_), source, amount}, Reading(std::move(callback)));
  Post(Paths::kFuels, AdvertFuelRequestData{Unsigned(userId_), source, amount, std::move(advertToken)},
       Reading(std::move(callback)));
}

void Api::InitFuel(ReplyCallback<RefuelResponseData> callback) {
  Post(Paths::kFuelInits, InitFuelRequestData{Unsigned(userId_)}, Reading(std::move(callback)));
}

// --- multiplayer rooms ---

void Api::FindRoom(ReplyCallback<RoomResponseData> callback) {
  Get(Paths::FindRoom(userId_), Reading(std::move(callback)), For::Player);
}

void Api::RoomTick(std::uint32_t roomId, ReplyCallback<RoomResponseData> callback) {
  Get(Paths::Room(roomId), Reading(std::move(callback)));
}

void Api::RoomRaceTimes(std::uint32_t roomId, ReplyCallback<RoomRaceTimesResponseData> callback) {
  // RoomRaceTime posts to this same path; the method alone separates reading the times from
  // handing one in.
  Get(Paths::RoomRaceTimes(roomId), Reading(std::move(callback), "times"));
}

void Api::RoomRaceTime(std::uint32_t roomId, std::int64_t raceTime, std::vector<std::int64_t> splits,
                       std::string ghost, ReplyCallback<RoomRaceTimeKeptData> callback) {
  RoomRaceTimeRequestData data{Unsigned(userId_), raceTime, std::move(splits), std::move(ghost)};
  Post(Paths::RoomRaceTimes(roomId), data, Reading(std::move(callback)));
}

void Api::LeaveRoom(std::uint32_t roomId, Callback callback) {
  // The path names both the room and the player, so the player's id must be set before leaving.
  Send(Method::Delete, Paths::RoomUser(roomId, userId_), std::nullopt, Plain(std::move(callback)), For::Player);
}

void Api::FinishRoom(std::uint32_t roomId, ReplyCallback<RoomFinishResponseData> callback) {
  Get(Paths::FinishRoom(roomId, userId_), Reading(std::move(callback)), For::Player);
}

// --- customizations ---

void Api::Skins(ReplyCallback<CustomizationFetcherResponseData> callback) {
  Get(Paths::Customizations(userId_), Reading(std::move(callback)), For::Player);
}

void Api::Skins(Skin carBody, Skin wheels, Skin helmet, Callback callback) {
  SkinsRequestData data{std::move(carBody), std::move(wheels), std::move(helmet)};
  // Shares its path with the overload above: a GET reads the customizations, this POST sends the
  // three skins.
  Post(Paths::Customizations(userId_), data, Plain(std::move(callback)));
}

void Api::UnlockedCustomizations(ReplyCallback<UnlockedFetcherResponseData> callback) {
  Get(Paths::UnlockedCustomizations(userId_), Reading(std::move(callback)), For::Player);
}

// --- push and promotions ---

void Api::SubscribeOneSignalUser(std::string externalId, Callback callback) {
  Post(Paths::kOneSignalUsers, SubsribeOneSignalUserRequest{Unsigned(userId_), std::move(externalId)},
       Plain(std::move(callback)));
}

void Api::UnsubscribeOneSignalUser(std::uint32_t internalId, Callback callback) {
  // Addressed by the internal id, not by the external id that was given when subscribing.
  Send(Method::Delete, Paths::OneSignalUser(internalId), std::nullopt, Plain(std::move(callback)), For::Player);
}

void Api::NextPromo(ReplyCallback<NextPromoResponseData> callback) {
  Get(Paths::NextPromo(userId_), Reading(std::move(callback)), For::Player);
}

void Api::PromoBackground(std::uint32_t promoId, TextureCallback callback) {
  MakeTexRequest(Paths::PromoBackground(promoId), std::move(callback));
}

void Api::RequestAdvertToken(std::int64_t promoId) {
  // Cleared before asking, so a token from an earlier promotion cannot go with this one's reward,
  // and a failed or pending request leaves none to take. When two requests overlap, the last
  // successful reply to arrive wins.
  advertToken_.clear();
  Post(Paths::AdvertToken(promoId), AdvertTokenRequestData{Unsigned(userId_)},
       Reading(ReplyCallback<AdvertTokenResponseData>([this](const Reply<AdvertTokenResponseData>& reply) {
         if (reply.ok()) advertToken_ = reply->token;
       })));
}

void Api::PromoView(std::int32_t promoId, bool clicked, Callback callback) {
  // The click is sent as a number: promotion 7 seen by player 42 gives {7, 42, 1, 1} when clicked
  // and {7, 42, 1, 0} when not.
  Post(Paths::kPromos, PromoViewData{promoId, userId_, 1, clicked ? 1 : 0}, Plain(std::move(callback)));
}

}  // namespace Redirar
