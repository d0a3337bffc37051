#pragma once
// The player's placement by trophy count, in the world and in the nation, with the
// number of ranked players in each, as the server last reported it. The end of a race
// refreshes it before and after the upload, so the results show how the race moved it.
#include <cstdint>
#include <string>

#include "saves/object_record.h"
#include "model/saveable.h"

struct TrophiesPositions : ISaveable {
  TrophiesPositions() = default;
  TrophiesPositions(std::uint32_t worldRank, std::uint32_t nationalRank, std::uint32_t worldPlayers,
                    std::uint32_t nationalPlayers)
      : worldRank(worldRank), nationalRank(nationalRank), worldPlayers(worldPlayers), nationalPlayers(nationalPlayers) {}
  std::string GetObjectId() const override { return "trophiesPositions"; }

  std::uint32_t worldRank = 0;
  std::uint32_t nationalRank = 0;
  std::uint32_t worldPlayers = 0;
  std::uint32_t nationalPlayers = 0;
};

template <>
struct Kestrix::Saves::ObjectRecord<TrophiesPositions> {
  static constexpr std::string_view kClass = "TrophiesPositions";
  static nlohmann::json Write(const TrophiesPositions& p) {
    return {{"worldRank", p.worldRank},
            {"nationalRank", p.nationalRank},
            {"worldPlayers", p.worldPlayers},
            {"nationalPlayers", p.nationalPlayers}};
  }
  static TrophiesPositions Read(const nlohmann::json& f) {
    return {f.at("worldRank").get<std::uint32_t>(), f.at("nationalRank").get<std::uint32_t>(),
            f.at("worldPlayers").get<std::uint32_t>(), f.at("nationalPlayers").get<std::uint32_t>()};
  }
};
