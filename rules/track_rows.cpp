/*
 * Reads the track and difficulty catalogues into rows, in file order. Both readers hand
 * ReadCatalogueFile a lambda that builds the whole list, so one bad row refuses the file.
 * ReadTrackRows also catches faults row by row, to say which track is at fault.
 */
#include "rules/track_rows.h"

#include "rules/catalogue_file.h"

namespace Redirar::Rules {

using nlohmann::json;

std::vector<TrackRow> ReadTrackRows(const std::filesystem::path& file) {
  return ReadCatalogueFile(file, [](const json& document) {
    std::vector<TrackRow> tracks;
    for (const json& row : RowsOf(document, "tracks")) {
      try {
        TrackRow t;
        const json& id = row.at("id");
        // Compared in 64 bits before narrowing: 5000000000 would otherwise wrap to some other
        // track's id.
        if (!id.is_number_integer() || id.get<std::int64_t>() < INT32_MIN || id.get<std::int64_t>() > INT32_MAX)
          throw std::invalid_argument("\"id\" must be a whole number of 32 bits");
        t.id = id.get<std::int32_t>();
        t.name = row.at("name").get<std::string>();
        t.difficultyId = UnsignedAt(row, "difficultyId");
        t.scene = row.at("scene").get<std::string>();
        t.preview = row.value("preview", "");
        t.tile = row.value("tile", "");
        t.pressedTile = row.value("pressedTile", "");
        t.requiredTimeForUpload = row.at("requiredTimeForUpload").get<float>();
        const json& times = row.at("trophyTimes");
        // Filled by position, slowest first; swapping two values would still compile.
        t.trophyTimes = {times.at("bronze").get<float>(), times.at("silver").get<float>(), times.at("gold").get<float>(),
                         times.at("platinum").get<float>()};
        t.leaderboardId = row.at("leaderboardId").get<std::string>();
        t.enabled = row.at("enabled").get<bool>();
        t.unlocked = row.at("unlocked").get<bool>();
        tracks.push_back(std::move(t));
      } catch (const std::exception& e) {
        // The row itself may be what is wrong, so each step is checked before the scene is read.
        // Without that, a row that is no object would throw again here and hide the first fault.
        const std::string scene = row.is_object() && row.contains("scene") && row.at("scene").is_string()
                                      ? row.at("scene").get<std::string>()
                                      : "?";
        throw std::invalid_argument("track " + scene + ": " + e.what());
      }
    }
    return tracks;
  });
}

std::vector<DifficultyRow> ReadDifficultyRows(const std::filesystem::path& file) {
  return ReadCatalogueFile(file, [](const json& document) {
    std::vector<DifficultyRow> difficulties;
    // Also filled by position. The requirement and the two prices have one type, so their order
    // must follow DifficultyRow.
    for (const json& row : RowsOf(document, "difficulties"))
      difficulties.push_back({UnsignedAt(row, "id"), row.at("name").get<std::string>(), row.value("background", ""),
                              row.value("pressed", ""), UnsignedAt(row, "trophyRequirement"),
                              UnsignedAt(row, "difficultyPrice"), UnsignedAt(row, "trackPrice")});
    return difficulties;
  });
}

}  // namespace Redirar::Rules
