/*
 * Takes the player through a room: finding it, polling it, closing it or leaving it. Replies are
 * written to the room state, whose events come back here to load the track, switch the polling or
 * close the room. The tick field says what OnFrame polls: the room's record while the lobby fills,
 * the race times afterwards, or nothing. Menus, loading sign, fuel and error messages are reached
 * through hooks that may be unset. OnCreate must run before OnEnable, which subscribes to the
 * state and finisher it sets up.
 */
#include "multiplayer/multiplayer_behaviour.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "api/api.h"
#include "api/room_records.h"
#include "engine/game_object.h"
#include "multiplayer/multiplayer_game_state.h"
#include "multiplayer/room_texts.h"
#include "multiplayer/seconds_countdown_behaviour.h"
#include "progress/track_catalogue.h"

void MultiplayerBehaviour::OnCreate() {
  state = &MultiplayerGameState::GetInstance();
  // A component already on the object is used as it is, and a new one is added only where none is
  // found. The sender is given the same downloader that the polling uses.
  downloader = gameObject().GetComponent<FetchMultiplayerTimesBehaviour>();
  if (!downloader) downloader = &gameObject().AddComponent<FetchMultiplayerTimesBehaviour>();
  finisher = gameObject().GetComponent<FinishMultiplayerRoomBehaviour>();
  if (!finisher) finisher = &gameObject().AddComponent<FinishMultiplayerRoomBehaviour>();
  sender = gameObject().GetComponent<SendMultiplayerTimeBehaviour>();
  if (!sender) sender = &gameObject().AddComponent<SendMultiplayerTimeBehaviour>();
  sender->downloader = downloader;
}

void MultiplayerBehaviour::OnEnable() {
  // The order of these four tokens matters: OnDisable unsubscribes them by index.
  tokens = {state->OnStartRace.Subscribe([this](std::int32_t track) {
              if (hooks.loadTrack) hooks.loadTrack(track);
            }),
            state->OnEndRace.Subscribe([this] { CloseRoom(); }), state->OnFullLobby.Subscribe([this] { FullLobby(); }),
            state->OnResults.Subscribe([this] { Results(); })};
  failToken = finisher->OnFail.Subscribe([this](const Redirar::Response& failure) { CloseRoomFail(failure); });
}

void MultiplayerBehaviour::OnDisable() {
  // The room state may be gone before this object is, and then there is nothing to unsubscribe
  // from. The size check keeps the indexes valid when no tokens are held.
  if (MultiplayerGameState::HasInstance() && tokens.size() == 4) {
    state->OnStartRace.Unsubscribe(tokens[0]);
    state->OnEndRace.Unsubscribe(tokens[1]);
    state->OnFullLobby.Unsubscribe(tokens[2]);
    state->OnResults.Unsubscribe(tokens[3]);
  }
  tokens.clear();
  finisher->OnFail.Unsubscribe(failToken);
}

void MultiplayerBehaviour::FindRoom() {
  if (hooks.loading) hooks.loading(true);
  tick = Tick::Room;
  Redirar::Api::GetInstance().FindRoom(liveness_.Guard([this](const auto& r) { RoomFound(r); }));
}

void MultiplayerBehaviour::RoomFound(const Redirar::Reply<Redirar::RoomResponseData>& reply) {
  switch (reply.outcome) {
    case Redirar::ApiOutcome::Ok:
      break;
    case Redirar::ApiOutcome::Refused:
      // Too little fuel is an everyday answer: the player is told, but it is not logged as the
      // other refusals are.
      if (reply.refusal == Redirar::Refusal::NotEnoughFuel) return FallbackToMenu(RoomTexts::kNotEnoughFuel);
      if (hooks.logException) hooks.logException("Failed to find a multiplayer room " + std::to_string(reply.code));
      return FallbackToMenu(RoomTexts::kNoRoomFound);
    case Redirar::ApiOutcome::Unreachable:
    case Redirar::ApiOutcome::Offline:
      // Counted with the other failures (599: no reply, 503: offline); the player is told
      // the server is down rather than that no room was found.
      if (hooks.logException) hooks.logException("Failed to find a multiplayer room " + std::to_string(reply.code));
      return FallbackToMenu(RoomTexts::kServerDown);
  }
  const std::optional<Redirar::RoomResponseData>& room = reply.value;
  if (hooks.logScreen) hooks.logScreen("Lobby");
  Call(hooks.showLobby);
  ApplyRoom(*room);
  roomId = room->id;
  // Without a start time there are no race times to wait for, so the loading sign goes at once.
  // Otherwise it stays until the first times have arrived.
  if (room->race_start_time == 0) {
    if (hooks.loading) hooks.loading(false);
    return;
  }
  tick = Tick::RaceTimes;
  // RaceTimesOnStart becomes the only listener and clears itself on its first run, so the replies
  // to later polls do not repeat the check for a finished room.
  downloader->OnTimesFetched.ReplaceAll([this] { RaceTimesOnStart(); });
  downloader->FetchTimes();
}

void MultiplayerBehaviour::ApplyRoom(const Redirar::RoomResponseData& room) {
  state->SetRoom(room.id, room.max_players, room.length);
  std::vector<LobbyPlayer> players;
  const auto me = Redirar::Api::GetInstance().UserId();
  for (const auto& user : room.users) {
    LobbyPlayer p;
    p.id = static_cast<std::uint32_t>(user.id);
    p.country = static_cast<std::uint32_t>(user.country);
    p.nickname = user.nickname;
    p.points = user.points;
    p.fuel = user.fuel;
    // The server charged the room's fee when it seated the player: every room record
    // says what is left, and the tank takes it from the first one on.
    if (user.id == me && hooks.serverFuel) hooks.serverFuel(user.fuel);
    players.push_back(std::move(p));
  }
  state->SetPlayers(std::move(players));
  std::optional<TrackData> track;
  if (tracksList) {
    try {
      track = tracksList->getTrack(static_cast<std::int32_t>(room.track));
    } catch (const std::exception&) {
    }
  }
  state->SetTrack(track);
  state->SetTimes(state->Timer().GetSeconds(), room);
}

void MultiplayerBehaviour::RaceTimesOnStart() {
  downloader->OnTimesFetched.Clear();
  if (hooks.loading) hooks.loading(false);
  CheckMultiplayer();
}

void MultiplayerBehaviour::CheckMultiplayer() {
  // A room can be entered after its window has passed; it is then closed right away, unless its
  // results are already held.
  if (state->IsFinished() && !state->HasResults()) CloseRoom();
}

void MultiplayerBehaviour::OnFrame() {
  // Polling needs both a room id and something to poll; clearing either one stops it.
  if (roomId == 0 || tick == Tick::None) return;
  timePassed += engine().time().deltaTime;
  if (timePassed <= refreshInterval) return;
  // Set to zero rather than reduced by the interval, so one long frame leads to one poll and not
  // to several in a row.
  timePassed = 0;
  if (tick == Tick::Room) RoomTick();
  else downloader->FetchTimes();
}

void MultiplayerBehaviour::RoomTick() {
  Redirar::Api::GetInstance().RoomTick(roomId, liveness_.Guard([this](const auto& r) { RoomTicked(r); }));
}

void MultiplayerBehaviour::RoomTicked(const Redirar::Reply<Redirar::RoomResponseData>& room) {
  // A reply with another id belongs to a room the player is no longer in.
  if (!room.ok() || room->id != roomId) return;  // the next poll tries again
  // Read before ApplyRoom overwrites the state, so the phone vibrates only on the poll that finds
  // the room newly full.
  const bool wasFull = state->IsFull();
  ApplyRoom(*room);
  if (!wasFull && state->IsFull()) Call(hooks.vibrate);
}

// Once the room is full its record need not be polled for new players; the same timer now fetches
// race times.
void MultiplayerBehaviour::FullLobby() { tick = Tick::RaceTimes; }

void MultiplayerBehaviour::LeaveRoom() {
  if (hooks.loading) hooks.loading(true);
  Redirar::Api::GetInstance().LeaveRoom(roomId, liveness_.Guard([this](const Redirar::Response& r) { RoomLeft(r); }));
}

void MultiplayerBehaviour::RoomLeft(const Redirar::Response& reply) {
  if (hooks.loading) hooks.loading(false);
  if (!reply.ok()) {
    // The player stays in the lobby; a room that filled meanwhile says so.
    if (reply.refusal == Redirar::Refusal::LimitReached && hooks.showError) hooks.showError(RoomTexts::kRoomFull);
    return;
  }
  // A negative fuel is not passed on, and a large one is capped: 300 becomes 255, where the cast
  // alone would wrap it to 44.
  if (const auto left = Redirar::Json::Read<Redirar::LeaveRoomResponseData>(reply.body);
      left && left->fuel >= 0 && hooks.serverFuel)
    hooks.serverFuel(static_cast<std::uint8_t>(std::min<int>(left->fuel, 255)));
  // Both the id and the state's room go back to 0, so polling stops and a lobby enabled later
  // draws empty rows.
  roomId = 0;
  tick = Tick::None;
  state->SetRoom(0, 0, 0);
  Call(hooks.exitMultiplayer);
  Call(hooks.backToMenu);
}

// Unlike RoomLeft, this keeps the room id and the room state: the polling stops, but the player
// has not left the room.
void MultiplayerBehaviour::BackToMenu() {
  tick = Tick::None;
  Call(hooks.backToMenu);
}

// The loading sign stays up through the finisher's retries and goes in Results, which runs on the
// results and on the final failure alike.
void MultiplayerBehaviour::CloseRoom() {
  if (hooks.loading) hooks.loading(true);
  finisher->FinishRoom();
}

void MultiplayerBehaviour::Results() {
  tick = Tick::None;
  if (hooks.loading) hooks.loading(false);
}

void MultiplayerBehaviour::CloseRoomFail(const Redirar::Response& failure) {
  // Called only to stop the polling and the loading sign before the error is shown; no results are
  // set here.
  Results();
  spdlog::warn("Closing room {} failed with {}: {}", roomId, failure.code, failure.reason);
  const bool down =
      failure.outcome == Redirar::ApiOutcome::Unreachable || failure.outcome == Redirar::ApiOutcome::Offline;
  if (hooks.showError) hooks.showError(down ? RoomTexts::kServerDown : RoomTexts::kCloseRoomFailed);
  if (hooks.logException) hooks.logException("Failed to close multiplayer room");
}

void MultiplayerBehaviour::FallbackToMenu(const std::string& error) {
  tick = Tick::None;
  if (hooks.loading) hooks.loading(false);
  Call(hooks.exitMultiplayer);
  if (hooks.showError) hooks.showError(error);
}

void MultiplayerBehaviour::SendRaceTime(std::int64_t milliseconds, std::vector<std::int64_t> splits, std::string ghost,
                                        std::function<void(const TimeAnswer&)> answered) {
  sender->SendRaceTime(milliseconds, std::move(splits), std::move(ghost),
                       [this, answered = std::move(answered)](const TimeAnswer& answer) {
                         // The error is shown first; the caller's function then gets accepted and
                         // refused answers alike.
                         if (!answer.accepted && hooks.showError) hooks.showError(answer.message);
                         if (answered) answered(answer);
                       });
}
