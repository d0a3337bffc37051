/*
 * Keeps one local player's sign-in, achievements and scores in a single JSON file. Each report
 * reads the file afresh, changes the parsed state and writes the whole of it back before it tells
 * of success, so the file is the only record of progress. In memory there is just user_, which
 * Authenticate sets; until then reports fail and score pages are invalid, while AchievementList,
 * Achievements and Score still read the file. The callbacks run before the call returns.
 */
#include "services/games_service.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <spdlog/spdlog.h>

#include "engine/atomic_file.h"
#include "engine/resources.h"

namespace Redirar {

namespace {

// Keeps two cases apart: no file gives an empty object, from which Authenticate makes a new
// player, while a file that does not parse or lacks a text "playerId" gives nothing. Merging them
// would replace a damaged file's player with a new one.
std::optional<nlohmann::json> ReadState(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return nlohmann::json::object();
  std::ifstream in(file);
  try {
    nlohmann::json state = nlohmann::json::parse(in);
    if (!state.is_object() || !state.contains("playerId") || !state["playerId"].is_string()) return std::nullopt;
    return state;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Returns false instead of throwing, so callers can pass the result on. The dump is inside the try
// as well, because it throws on text that is not valid UTF-8.
bool WriteState(const std::filesystem::path& file, const nlohmann::json& state) {
  try {
    std::filesystem::create_directories(file.parent_path());
    engine::WriteFileAtomically(file, state.dump(2));
    return true;
  } catch (const std::exception& e) {
    spdlog::warn("Games service: cannot write {}: {}", file.string(), e.what());
    return false;
  }
}

// Each digit carries 4 random bits, so 32 digits make 128 bits and 64 make 256.
std::string RandomHex(std::string prefix, int digits) {
  std::random_device random;
  static const char* hex = "0123456789abcdef";
  for (int i = 0; i < digits; ++i) prefix += hex[random() % 16];
  return prefix;
}

}  // namespace

void LocalGamesService::Authenticate(const std::function<void(std::optional<GamesServiceUser>)>& done) {
  std::optional<nlohmann::json> state = ReadState(File());
  if (!state) {
    spdlog::warn("Games service: {} is damaged; sign-in failed", File().string());
    done(std::nullopt);
    return;
  }
  // The id is a name other players may see; the secret beside it, made with it and never
  // shown, is what proves to the game server that this installation is that player. An
  // installation from before secrets gets one now, which the server learns at the next link.
  const bool fresh = !state->contains("playerId") || !state->contains("playerSecret");
  // Only true when there was no file, since ReadState rejects a file without an id.
  if (!state->contains("playerId")) (*state)["playerId"] = RandomHex("local-", 32);
  if (!state->contains("playerSecret")) (*state)["playerSecret"] = RandomHex("", 64);
  // An id that was not saved would be another one at the next start, so a failed write fails the
  // sign-in. With both values already present nothing is written.
  if (fresh && !WriteState(File(), *state)) {
    done(std::nullopt);
    return;
  }
  user_ = GamesServiceUser{(*state)["playerId"].get<std::string>(), OperatingSystemUserName(),
                           (*state)["playerSecret"].get<std::string>()};
  done(user_);
}

namespace {

// Reads the resource on every call. An entry without an id or a name throws and ends the reading,
// but the entries before it are still returned because the list lives outside the try. A missing
// "steps" gives 0, which marks an achievement that is not incremental.
std::vector<AchievementProgress> ConfiguredAchievements() {
  std::vector<AchievementProgress> out;
  try {
    const std::optional<std::string> text = engine::LoadResourceText("achievements.json");
    if (!text) throw std::runtime_error("achievements.json is missing");
    const nlohmann::json list = nlohmann::json::parse(*text);
    for (const auto& a : list) {
      AchievementProgress p;
      p.id = a.at("id").get<std::string>();
      p.name = a.at("name").get<std::string>();
      p.description = a.value("description", "");
      p.totalSteps = a.value("steps", 0);
      out.push_back(std::move(p));
    }
  } catch (const std::exception& e) {
    spdlog::warn("Games service: cannot read the achievements: {}", e.what());
  }
  return out;
}

bool Listed(const nlohmann::json& state, const std::string& id) {
  if (!state.contains("achievements") || !state["achievements"].is_array()) return false;
  for (const auto& a : state["achievements"])
    if (a == id) return true;
  return false;
}

}  // namespace

// The empty callback drops the result; a new unlock is still announced through onUnlocked.
void LocalGamesService::UnlockAchievement(const std::string& id) { ReportAchievementProgress(id, 100, {}); }

void LocalGamesService::ReportAchievementProgress(const std::string& id, double percent, std::function<void(bool)> done) {
  // The callback may be empty, as it is when UnlockAchievement calls.
  auto finish = [&done](bool ok) {
    if (done) done(ok);
  };
  std::optional<nlohmann::json> state = ReadState(File());
  const auto all = ConfiguredAchievements();
  const auto it = std::find_if(all.begin(), all.end(), [&](const AchievementProgress& a) { return a.id == id; });
  if (!user_ || !state || it == all.end()) return finish(false);
  // A report of 60 percent is accepted without being written. An achievement already listed also
  // succeeds here, so it is neither stored nor announced twice.
  if (percent < 100 || Listed(*state, id)) return finish(true);
  auto& list = (*state)["achievements"];
  // The lookup above adds a null for a missing key, so this covers both a first unlock and a value
  // of the wrong type.
  if (!list.is_array()) list = nlohmann::json::array();
  list.push_back(id);
  // Saved before it is announced, so onUnlocked is not called for an unlock that was lost.
  if (!WriteState(File(), *state)) return finish(false);
  AchievementProgress unlocked = *it;
  unlocked.unlocked = true;
  unlocked.steps = unlocked.totalSteps;
  if (onUnlocked) onUnlocked(unlocked);
  finish(true);
}

void LocalGamesService::IncrementAchievement(const std::string& id, std::int32_t steps, std::function<void(bool)> done) {
  auto finish = [&done](bool ok) {
    if (done) done(ok);
  };
  std::optional<nlohmann::json> state = ReadState(File());
  const auto all = ConfiguredAchievements();
  const auto it = std::find_if(all.begin(), all.end(), [&](const AchievementProgress& a) { return a.id == id; });
  // Steps make sense only for an achievement with a total, and they can only go up.
  if (!user_ || !state || it == all.end() || it->totalSteps <= 0 || steps <= 0) return finish(false);
  if (Listed(*state, id)) return finish(true);
  auto& counts = (*state)["achievementSteps"];
  if (!counts.is_object()) counts = nlohmann::json::object();
  // A saved count that is not an integer starts again from 0.
  const std::int64_t before = counts.contains(id) && counts[id].is_number_integer() ? counts[id].get<std::int64_t>() : 0;
  // Added in 64 bits, so a large step count cannot overflow, and capped at the total: 8 steps plus
  // 5 with a total of 10 gives 10 and unlocks.
  const std::int64_t now = std::min<std::int64_t>(before + steps, it->totalSteps);
  counts[id] = now;
  const bool unlocks = now >= it->totalSteps;
  if (unlocks) {
    auto& list = (*state)["achievements"];
    if (!list.is_array()) list = nlohmann::json::array();
    list.push_back(id);
  }
  // One write carries both the new count and the unlock, so neither is saved without the other.
  if (!WriteState(File(), *state)) return finish(false);
  if (unlocks && onUnlocked) {
    AchievementProgress unlocked = *it;
    unlocked.unlocked = true;
    unlocked.steps = unlocked.totalSteps;
    onUnlocked(unlocked);
  }
  finish(true);
}

// Joins the configured achievements with the saved progress. With an unreadable state they are
// returned as locked with no steps.
std::vector<AchievementProgress> LocalGamesService::AchievementList() const {
  std::vector<AchievementProgress> all = ConfiguredAchievements();
  const std::optional<nlohmann::json> state = ReadState(File());
  if (!state) return all;
  for (AchievementProgress& a : all) {
    a.unlocked = Listed(*state, a.id);
    // The state is const here, where looking up a missing key is undefined, so contains has to
    // come first. The clamp keeps a saved 12 at 10 when the configured total is 10.
    if (state->contains("achievementSteps") && (*state)["achievementSteps"].contains(a.id) &&
        (*state)["achievementSteps"][a.id].is_number_integer())
      a.steps = static_cast<std::int32_t>(
          std::clamp<std::int64_t>((*state)["achievementSteps"][a.id].get<std::int64_t>(), 0, a.totalSteps));
    // An achievement unlocked by a direct report may have few or no counted steps, so its steps
    // are raised to the total.
    if (a.unlocked) a.steps = a.totalSteps;
  }
  return all;
}

void LocalGamesService::ReportScore(const std::string& leaderboard, std::int64_t score) {
  // SubmitScore calls its callback without testing it, so it needs a real one even when the answer
  // is ignored.
  SubmitScore(leaderboard, score, [](bool) {});
}

void LocalGamesService::SubmitScore(const std::string& leaderboard, std::int64_t score, std::function<void(bool)> done) {
  std::optional<nlohmann::json> state = ReadState(File());
  // Zero and negative scores are refused: as the lowest value wins, one would stay the best for
  // good.
  if (!user_ || !state || score <= 0) return done(false);
  auto& scores = (*state)["scores"];
  if (!scores.is_object()) scores = nlohmann::json::object();
  // Race times: the lower, the better; a slower one is taken and changes nothing.
  if (scores.contains(leaderboard) && scores[leaderboard].is_number_integer() &&
      scores[leaderboard].get<std::int64_t>() <= score)
    return done(true);
  scores[leaderboard] = score;
  done(WriteState(File(), *state));
}

void LocalGamesService::LoadTopScores(const std::string& leaderboard, int count,
                                      std::function<void(GamesServiceScorePage)> done) {
  GamesServiceScorePage page;
  page.leaderboard = leaderboard;
  // A player without a score still gets a valid page, only an empty one.
  page.valid = user_.has_value() && ReadState(File()).has_value();
  if (page.valid)
    if (const std::optional<std::int64_t> best = Score(leaderboard)) {
      const GamesServiceScore mine{user_->id, 1, *best};
      page.playerScore = mine;
      // A count of 0 or less leaves the list empty, but playerScore is filled all the same.
      if (count > 0) page.scores.push_back(mine);
    }
  // Moves on by the count asked for, not by the scores found: asking for 10 gives 10 even with one
  // score on the page.
  page.next = std::max(count, 0);
  done(std::move(page));
}

void LocalGamesService::LoadMoreScores(const GamesServiceScorePage& after, int count,
                                       std::function<void(GamesServiceScorePage)> done) {
  // One player: every page after the first is empty.
  GamesServiceScorePage page;
  page.leaderboard = after.leaderboard;
  page.valid = after.valid && user_.has_value();
  page.next = after.next + std::max(count, 0);
  done(std::move(page));
}

void LocalGamesService::LoadPlayers(const std::vector<std::string>& ids,
                                    std::function<void(std::vector<GamesServiceUser>)> done) {
  std::vector<GamesServiceUser> found;
  // Only the signed-in user can be found, and repeated ids still give one entry.
  if (user_ && std::find(ids.begin(), ids.end(), user_->id) != ids.end()) found.push_back(*user_);
  done(std::move(found));
}

// Lists the ids as saved, without checking them against the configured achievements.
std::vector<std::string> LocalGamesService::Achievements() const {
  std::optional<nlohmann::json> state = ReadState(File());
  std::vector<std::string> out;
  if (state && state->contains("achievements") && (*state)["achievements"].is_array())
    for (const auto& a : (*state)["achievements"])
      if (a.is_string()) out.push_back(a.get<std::string>());
  return out;
}

std::optional<std::int64_t> LocalGamesService::Score(const std::string& leaderboard) const {
  std::optional<nlohmann::json> state = ReadState(File());
  if (!state || !state->contains("scores") || !(*state)["scores"].contains(leaderboard) ||
      !(*state)["scores"][leaderboard].is_number_integer())
    return std::nullopt;
  return (*state)["scores"][leaderboard].get<std::int64_t>();
}

std::string OperatingSystemUserName() {
  // The administrator's and the system's accounts (below Debian's first user id) are
  // nobody's name: a game started as root offers no nickname rather than "root".
  if (getuid() < 1000) return "";
  // An empty account name counts as none and falls through to $USER. The name is copied out on
  // return, since the record belongs to the C library and a later call may overwrite it.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
  if (const char* user = std::getenv("USER"); user && *user) return user;
  return "Player";
}

bool GamesServiceEnabled(const std::filesystem::path& configFile) {
  // When the variable is set the file is not read, and any value but "off" turns the service on.
  if (const char* env = std::getenv("REDIRAR_GAMES_SERVICE")) return std::string(env) != "off";
  if (configFile.empty()) return true;
  try {
    std::ifstream in(configFile);
    const nlohmann::json config = nlohmann::json::parse(in);
    // Only a JSON true or false counts; the text "false" is ignored and leaves the service on.
    if (config.contains("games_service") && config["games_service"].is_boolean()) return config["games_service"].get<bool>();
  } catch (const std::exception&) {
    // The server settings report a bad config file; here it just leaves the service on.
  }
  return true;
}

}  // namespace Redirar
