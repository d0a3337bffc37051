/*
 * Dresses the shared trophy rules in the game's types: the rule picks a kind from the race time in
 * seconds, and getTrophy pairs that kind with this track's time for it.
 */
#include "progress/trophy.h"

#include <fmt/format.h>

#include <functional>

// Mixes the same two fields that operator== compares, so equal trophies must hash alike.
std::size_t Trophy::GetHashCode() const {
  return time_.GetHashCode() + 11 * std::hash<std::int32_t>{}(static_cast<std::int32_t>(type_)) + 847;
}

std::string Trophy::ToString() const { return fmt::format("[Trophy: type={}, time={}]", TrophyName(type_), time_.ToString()); }

std::string TrophyData::ToString() const { return fmt::format("{}: {}", TrophyName(type), coins); }

float TrackTrophyTimes::operator[](int index) const { return Of(static_cast<TrophyType>(index)); }

Trophy TrackTrophyTimes::currentTrophy(TrackTime raceTime) const {
  return getTrophy(Redirar::Rules::CurrentTrophy(*this, raceTime.seconds()));
}

Trophy TrackTrophyTimes::nextTrophy(TrackTime raceTime) const {
  return getTrophy(Redirar::Rules::NextTrophy(*this, raceTime.seconds()));
}

Trophy TrackTrophyTimes::getTrophy(TrophyType type) const { return Trophy::WithTimeInSeconds(type, Of(type)); }
