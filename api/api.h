#pragma once
// Api: the game's one client of its own server, a process-wide singleton.
//
// Every endpoint operation formats its path, builds its request record (a request with
// a record is a POST, one without a GET; the two deletes are DELETE) and hands it to the
// transport with the caller's callback. It returns at once; the callback runs exactly
// once, on the main thread, from the frame update that pumps the transport, with what
// became of the request (api/api_result.h): ok, refused with a reason, server
// unreachable, or offline. Callers switch on that; the status codes are read in one
// place only. An endpoint whose reply the game reads hands over a Reply<record>, its
// record parsed; the others a plain Response.
//
// A routine waits for a reply like this:
//   PendingReply<RoomResponseData> reply;
//   api.FindRoom(reply.Callback());
//   const Reply<RoomResponseData>& room = co_await reply;
//
// Requests that act for the player (everything but the account look-ups and creation
// and the public reads: positions, boards, ghosts, rooms, promotion pictures) also
// carry "X-Player-Key" with the key that start-up put into the Session, when it has one.
//
// Requests live on the Api object, so a reply still arrives after the scene that asked
// for it is gone; callers guard their own state (engine/liveness.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "api/api_result.h"
#include "api/api_settings.h"
#include "api/http_transport.h"
#include "api/json_record.h"
#include "api/records.h"
#include "api/texture.h"
#include "engine/routine.h"
#include "engine/singleton.h"

namespace Redirar {

struct TextureResponse : Response {
  Texture tex;
  bool decoded = false;  // the body was a picture within the size limits; ok() implies it
};

// A reply a routine can co_await. Copies share the one reply.
template <class Result>
class PendingResult {
 public:
  PendingResult() : slot_(std::make_shared<std::optional<Result>>()) {}

  // The callback to hand to an Api operation.
  std::function<void(const Result&)> Callback() const {
    return [slot = slot_, flag = flag_](const Result& response) {
      *slot = response;
      flag.Set();
    };
  }
  bool Ready() const { return flag_.IsSet(); }
  // Valid once Ready().
  const Result& Get() const { return **slot_; }

  bool await_ready() const noexcept { return Ready(); }
  void await_suspend(engine::Routine::Handle routine) const { engine::WaitFor(flag_).await_suspend(routine); }
  const Result& await_resume() const { return Get(); }

 private:
  std::shared_ptr<std::optional<Result>> slot_;
  engine::Flag flag_;
};

using PendingResponse = PendingResult<Response>;
template <class T>
using PendingReply = PendingResult<Reply<T>>;

class Api : public engine::Singleton<Api> {
 public:
  // For the requests whose reply body the game does not read.
  using Callback = std::function<void(const Response&)>;
  template <class T>
  using ReplyCallback = std::function<void(const Reply<T>&)>;
  using TextureCallback = std::function<void(const TextureResponse&)>;

  // Until configured, every request completes Offline with a text naming what is missing.
  Api();
  explicit Api(ApiSettings settings);
  ~Api() override;

  // Replaces the server, credentials and trusted CAs. Requests in flight are dropped.
  void Configure(ApiSettings settings);
  const ServerDefinition& server() const { return settings_.server; }

  // Advances every request without blocking and runs the callbacks of finished ones.
  // The engine calls it once per frame; headless tools may call it themselves.
  void Pump();
  // Blocks until a request has work or the timeout passes (tools and tests only).
  void Wait(std::chrono::milliseconds timeout);
  std::size_t InFlight() const;

  // --- transport ---
  std::string GetUrl(std::string_view endpoint) const;
  std::string AuthorizationHeader() const;
  HttpHeaders GetHeaders() const;
  // GetHeaders() and, when the session holds the player's key, "X-Player-Key".
  HttpHeaders GetPlayerHeaders() const;
  template <Json::Record R>
  static std::string GetData(const R& record) {
    return Json::ToText(record);
  }

  // GET `endpoint`.
  void MakeRequest(std::string_view endpoint, Callback callback);
  // POST `record` to `endpoint`.
  template <Json::Record R>
  void MakeRequest(std::string_view endpoint, Callback callback, const R& record) {
    Send(HttpRequest::Method::Post, endpoint, GetData(record), Plain(std::move(callback)));
  }
  // GET a picture.
  void MakeTexRequest(std::string_view endpoint, TextureCallback callback);
  void DeleteRequest(std::string_view endpoint, Callback callback);

  // --- the running game's facts ---
  std::int32_t UserId() const { return userId_; }
  bool authenticated() const { return authenticated_; }
  const std::string& GetExternalId() const { return externalId_; }
  void SetExternalId(std::string id) { externalId_ = std::move(id); }
  const std::string& GetExternalNickname() const { return externalNickname_; }
  void SetExternalNickname(std::string nickname) { externalNickname_ = std::move(nickname); }
  // The games service's proof of its player, sent with the look-up, creation and link by
  // games-service id so the server hands that road a key; empty when it can prove nothing.
  void SetGamesServiceProof(std::string proof) { gamesServiceProof_ = std::move(proof); }

  // --- accounts ---
  void GetGooglePlayPlayer(std::string_view id, ReplyCallback<CreateUserResponseData> callback);
  void GetDevicePlayer(std::string_view id, ReplyCallback<CreateUserResponseData> callback);
  void CreateUser(std::string id, std::string nickname, std::uint32_t country,
                  std::vector<std::uint32_t> unlockedTracks, ReplyCallback<CreateUserResponseData> callback);
  void CreateDeviceUser(std::string id, std::string nickname, std::uint32_t country,
                        std::vector<std::uint32_t> unlockedTracks, ReplyCallback<CreateUserResponseData> callback);
  void LinkAccounts(std::int32_t id, std::string gid, ReplyCallback<CreateUserResponseData> callback);
  // Issuing the intro makes `id` the player of every later request and marks the
  // client authenticated, before the reply arrives. `date` is LocalDateTimeNow().
  void UserIntro(std::int32_t id, std::string_view date, ReplyCallback<UserIntroResponseData> callback);
  void UpdateUserProfile(std::string profile, Callback callback);

  // --- times, ranks, leaderboards, ghosts ---
  void FinishedRace(std::int32_t track, std::int64_t totalMilliseconds, std::vector<std::int64_t> splits,
                    const std::vector<EarnedTrophy>& rewards, std::string ghost,
                    ReplyCallback<UploadTimeResponseData> callback);
  void TrackPosition(std::uint32_t track, ReplyCallback<PositionResponseData> callback);
  void TrophiesPosition(ReplyCallback<TrophiesPositionResponseData> callback);
  void TrophiesSeen(Callback callback);
  // `offset` counts rows from 0; no country asks for the world board.
  void Leaderboards(std::uint32_t track, std::uint32_t offset, std::uint32_t limit,
                    std::optional<std::uint32_t> country, ReplyCallback<LeaderboardsResponseData> callback);
  void MultiplayerLeaderboards(std::uint32_t offset, std::uint32_t limit, std::optional<std::uint32_t> country,
                               ReplyCallback<MultiplayerLeaderboardsResponseData> callback);
  void Ghosts(std::uint32_t trackId, bool personal, bool world, bool national,
              ReplyCallback<GhostsResponseData> callback);
  // The lap at `rank` of the track's world board, or of this country's, as the rival.
  void RivalGhost(std::uint32_t trackId, std::uint32_t rank, std::optional<std::uint32_t> country,
                  ReplyCallback<GhostsResponseData> callback);

  // --- coins --- (prices as shown to the player; the server receives their negation)
  void UnlockTrack(std::uint32_t track, std::uint32_t price, ReplyCallback<CoinTransactionResponseData> callback);
  void UnlockDifficulty(std::uint32_t difficulty, std::uint32_t price,
                        ReplyCallback<CoinTransactionResponseData> callback);
  void UnlockDecal(std::uint32_t decal, std::uint32_t price, ReplyCallback<CoinTransactionResponseData> callback);
  void UnlockColor(std::uint32_t color, std::uint32_t price, ReplyCallback<CoinTransactionResponseData> callback);
  void UnlockAddon(std::uint32_t addon, std::uint32_t price, ReplyCallback<CoinTransactionResponseData> callback);
  // Ok and created: the server booked the purchase now (its PurchaseCoinsResponseData);
  // ok but not created: it knew the purchase already (the body is InAppPurchaseResponseData).
  void PurchaseCoins(std::string productId, std::int32_t coins, std::string transactionId, std::string payload,
                     ReplyCallback<PurchaseCoinsResponseData> callback);
  void RewardFreeCoins(std::string datetime, ReplyCallback<FreeCoinsRewarded> callback);

  // --- fuel ---
  // `advertToken`: the view token of the advert watched for this fuel, when it was one.
  void Fuel(std::int32_t amount, std::uint32_t source, ReplyCallback<RefuelResponseData> callback,
            std::string advertToken = {});
  // Created: fuel set up now; ok but not created: it was set up already.
  void InitFuel(ReplyCallback<RefuelResponseData> callback);

  // --- multiplayer rooms ---
  void FindRoom(ReplyCallback<RoomResponseData> callback);
  void RoomTick(std::uint32_t roomId, ReplyCallback<RoomResponseData> callback);
  void RoomRaceTimes(std::uint32_t roomId, ReplyCallback<RoomRaceTimesResponseData> callback);
  void RoomRaceTime(std::uint32_t roomId, std::int64_t raceTime, std::vector<std::int64_t> splits,
                    std::string ghost, ReplyCallback<RoomRaceTimeKeptData> callback);
  void LeaveRoom(std::uint32_t roomId, Callback callback);
  void FinishRoom(std::uint32_t roomId, ReplyCallback<RoomFinishResponseData> callback);

  // --- customizations ---
  void Skins(ReplyCallback<CustomizationFetcherResponseData> callback);
  void Skins(Skin carBody, Skin wheels, Skin helmet, Callback callback);
  void UnlockedCustomizations(ReplyCallback<UnlockedFetcherResponseData> callback);

  // --- push and promotions ---
  void SubscribeOneSignalUser(std::string externalId, Callback callback);
  void UnsubscribeOneSignalUser(std::uint32_t internalId, Callback callback);
  void NextPromo(ReplyCallback<NextPromoResponseData> callback);
  void PromoBackground(std::uint32_t promoId, TextureCallback callback);
  void PromoView(std::int32_t promoId, bool clicked, Callback callback);
  // Asks for the view token of the promotion that starts playing as a rewarded video and
  // keeps it for the reward's claim; TakeAdvertToken hands it over once (empty for none).
  void RequestAdvertToken(std::int64_t promoId);
  std::string TakeAdvertToken() { return std::exchange(advertToken_, std::string()); }
  bool HoldsAdvertToken() const { return !advertToken_.empty(); }

 protected:
  void OnSingletonCreate() override;
  void OnFrame() override { Pump(); }

 private:
  // GamesService: a sign-in by games-service id, which carries the service's proof;
  // PlayerAndGamesService: the link, which acts for the player and registers the proof.
  enum class For { Anyone, Player, GamesService, PlayerAndGamesService };
  // What a request does once it is classified; empty when its caller gave no callback.
  using Done = std::function<void(Response)>;
  static Done Plain(Callback callback);
  template <Json::Record T>
  static Done Reading(ReplyCallback<T> callback, const char* wrappedIn = nullptr);

  void Send(HttpRequest::Method method, std::string_view endpoint, std::optional<std::string> body, Done done,
            For who = For::Anyone);
  void Get(std::string_view endpoint, Done done, For who = For::Anyone);
  // Every POST but the account creations acts for the player.
  template <Json::Record R>
  void Post(std::string_view endpoint, const R& record, Done done, For who = For::Player) {
    Send(HttpRequest::Method::Post, endpoint, GetData(record), std::move(done), who);
  }

  ApiSettings settings_;
  bool configured_ = false;
  std::unique_ptr<HttpTransport> transport_;
  // Requests that could not be sent answer from the next Pump, never from inside the call.
  std::vector<std::function<void()>> refused_;

  std::int32_t userId_ = 0;
  bool authenticated_ = false;
  std::string externalId_;
  std::string externalNickname_;
  std::string gamesServiceProof_;
  std::string advertToken_;
};

}  // namespace Redirar
