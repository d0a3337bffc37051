/*
 * Reads a track's JSON file into a TrackDefinition and refuses it at the first fault.
 * ReadTrackFile parses the text and hands it to ParseTrack, which wraps each JSON object in a
 * Reader; the Reader fetches fields by type and throws TrackFileError naming the file, the object
 * and the field. The rules checked here need no geometry, such as ranges, unique numbers and known
 * materials. Fields are read in an order that matters, because later defaults and limits depend on
 * the name, the closed flag and the grid distance.
 */
#include "track/track_definition.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "engine/resources.h"

namespace Redirar {

using nlohmann::json;

namespace {

// Reads fields of one JSON object, naming the object in every complaint.
class Reader {
 public:
  // Keeps a reference to the object, so the JSON has to outlive the Reader; a temporary would
  // dangle.
  Reader(const json& object, std::string file, std::string where)
      : object_(object), file_(std::move(file)), where_(std::move(where)) {
    if (!object_.is_object()) Fail("must be an object");
  }

  [[noreturn]] void Fail(const std::string& fault) const {
    // Gives for example "file: corner 2: fault", and for the top object, whose place is empty,
    // just "file: fault".
    throw TrackFileError(fmt::format("{}: {}{}", file_, where_.empty() ? "" : where_ + ": ", fault));
  }

  bool Has(const char* key) const { return object_.contains(key); }

  // The fallback covers a missing key only. A key that is there with the wrong type still fails.
  float Number(const char* key, std::optional<float> fallback = std::nullopt) const {
    if (!Has(key)) {
      if (fallback) return *fallback;
      Fail(fmt::format("\"{}\" is missing", key));
    }
    const json& v = object_.at(key);
    if (!v.is_number()) Fail(fmt::format("\"{}\" must be a number", key));
    const double d = v.get<double>();
    if (!std::isfinite(d)) Fail(fmt::format("\"{}\" must be finite", key));
    return static_cast<float>(d);
  }
  // Empty means the file did not say, which lets BuildTrack keep the track's own value; a number
  // such as 0 would hide that.
  std::optional<float> OptionalNumber(const char* key) const {
    if (!Has(key)) return std::nullopt;
    return Number(key);
  }
  int Integer(const char* key) const {
    // A number written as 3.0 is stored as floating point and refused, even though its value is
    // whole.
    if (!Has(key) || !object_.at(key).is_number_integer()) Fail(fmt::format("\"{}\" must be a whole number", key));
    return object_.at(key).get<int>();
  }
  std::string Text(const char* key, std::optional<std::string> fallback = std::nullopt) const {
    if (!Has(key)) {
      if (fallback) return *fallback;
      Fail(fmt::format("\"{}\" is missing", key));
    }
    if (!object_.at(key).is_string()) Fail(fmt::format("\"{}\" must be a text", key));
    return object_.at(key).get<std::string>();
  }
  bool Flag(const char* key, bool fallback) const {
    if (!Has(key)) return fallback;
    if (!object_.at(key).is_boolean()) Fail(fmt::format("\"{}\" must be true or false", key));
    return object_.at(key).get<bool>();
  }
  const json& List(const char* key, bool required) const {
    // Static because a reference to it is returned: the caller loops over it after this call has
    // ended.
    static const json empty = json::array();
    if (!Has(key)) {
      if (required) Fail(fmt::format("\"{}\" is missing", key));
      return empty;
    }
    if (!object_.at(key).is_array()) Fail(fmt::format("\"{}\" must be a list", key));
    return object_.at(key);
  }
  std::vector<TrackSide> Sides() const {
    const std::string side = Text("side");
    if (side == "left") return {TrackSide::Left};
    if (side == "right") return {TrackSide::Right};
    if (side == "both") return {TrackSide::Left, TrackSide::Right};
    Fail(fmt::format("\"side\" must be \"left\", \"right\" or \"both\", not \"{}\"", side));
  }
  void Range(float& from, float& to) const {
    from = Number("from");
    to = Number("to");
    // An empty stretch is refused as well: from 50 to 50 fails.
    if (from < 0 || to <= from) Fail(fmt::format("\"from\" {} and \"to\" {} must give a stretch ahead", from, to));
  }

 private:
  const json& object_;
  std::string file_;
  std::string where_;
};

}  // namespace

bool IsRunOffMaterial(const std::string& m) {
  static const std::set<std::string> names{"Asphalt", "Kerb", "Grass", "Gravel", "Sand"};
  return names.contains(m);
}

bool IsBarrierMaterial(const std::string& m) { return m == "Pneu_barrier" || m == "Track"; }

TrackDefinition ParseTrack(const json& document, const std::string& file) {
  const Reader top(document, file, "");
  TrackDefinition t;
  t.file = file;
  t.name = top.Text("name");
  if (t.name.empty() || t.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") != std::string::npos)
    top.Fail(fmt::format("\"name\" \"{}\" must be lower-case letters, digits, '-' or '_'", t.name));
  t.title = top.Text("title", t.name);
  t.scene = top.Text("scene", "track-" + t.name);
  // The scene can be left out, but if given it must match the name: "oval" allows only
  // "track-oval".
  if (t.scene != "track-" + t.name) top.Fail(fmt::format("\"scene\" must be \"track-{}\", not \"{}\"", t.name, t.scene));
  t.difficulty = top.Text("difficulty");
  if (t.difficulty != "easy" && t.difficulty != "medium" && t.difficulty != "hard")
    top.Fail(fmt::format("\"difficulty\" must be \"easy\", \"medium\" or \"hard\", not \"{}\"", t.difficulty));
  t.closed = top.Flag("closed", true);
  t.night = top.Flag("night", false);
  t.width = top.Number("width");
  if (t.width < 6 || t.width > 40) top.Fail(fmt::format("\"width\" {} must lie between 6 and 40 m", t.width));
  t.runOff = top.Number("runOff", 10.0f);
  if (t.runOff < 0.5f || t.runOff > 80) top.Fail(fmt::format("\"runOff\" {} must lie between 0.5 and 80 m", t.runOff));
  t.runOffMaterial = top.Text("runOffMaterial", std::string("Grass"));
  if (!IsRunOffMaterial(t.runOffMaterial)) top.Fail(fmt::format("unknown run-off material \"{}\"", t.runOffMaterial));
  t.barrier = top.Text("barrier", std::string("Pneu_barrier"));
  if (!IsBarrierMaterial(t.barrier)) top.Fail(fmt::format("unknown barrier material \"{}\"", t.barrier));

  const json& corners = top.List("corners", true);
  // Three corners are the fewest that enclose an area; an open line needs just a start and an end.
  if (corners.size() < (t.closed ? 3u : 2u))
    top.Fail(fmt::format("a {} track needs at least {} corners", t.closed ? "closed" : "open", t.closed ? 3 : 2));
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Reader r(corners[i], file, fmt::format("corner {}", i));
    TrackCorner c;
    c.x = r.Number("x");
    c.z = r.Number("z");
    c.y = r.Number("y", 0.0f);
    // The ends of an open track have no bend, so their radius may be missing and the 8 m minimum
    // is not applied.
    const bool end = !t.closed && (i == 0 || i + 1 == corners.size());
    c.radius = r.Number("radius", end ? std::optional<float>(0.0f) : std::nullopt);
    if (!end && c.radius < 8) r.Fail(fmt::format("\"radius\" {} must be at least 8 m", c.radius));
    c.bank = r.Number("bank", 0.0f);
    if (std::abs(c.bank) > 20) r.Fail(fmt::format("\"bank\" {} must lie within 20 degrees", c.bank));
    c.width = r.OptionalNumber("width");
    if (c.width && (*c.width < 6 || *c.width > 40)) r.Fail(fmt::format("\"width\" {} must lie between 6 and 40 m", *c.width));
    t.corners.push_back(c);
  }

  static const json none = json::object();
  // A missing section is read as an empty object, so its fields take their defaults. The empty
  // object is static, which lets the Reader hold a reference to it.
  const Reader grid(top.Has("grid") ? document.at("grid") : none, file, "grid");
  t.gridDistance = grid.Number("distance", 10.0f);
  const Reader lights(top.Has("startLights") ? document.at("startLights") : none, file, "startLights");
  // Follows the grid: a grid at 10 m puts the lights at 35 m unless the file says otherwise.
  t.lightsDistance = lights.Number("distance", t.gridDistance + 25);
  t.lightsHeight = lights.Number("height", 6.0f);

  const json& checkpoints = top.List("checkpoints", true);
  std::set<int> positions;
  for (std::size_t i = 0; i < checkpoints.size(); ++i) {
    const Reader r(checkpoints[i], file, fmt::format("checkpoint {}", i));
    CheckpointDefinition c;
    c.position = r.Integer("position");
    c.distance = r.Number("distance");
    c.finish = r.Flag("finish", false);
    // insert reports false for a value already in the set; unique positions also make the sort
    // below unambiguous.
    if (!positions.insert(c.position).second) r.Fail(fmt::format("position {} is used twice", c.position));
    t.checkpoints.push_back(c);
  }
  std::sort(t.checkpoints.begin(), t.checkpoints.end(),
            [](const auto& a, const auto& b) { return a.position < b.position; });
  const auto finishes = std::count_if(t.checkpoints.begin(), t.checkpoints.end(), [](const auto& c) { return c.finish; });
  // Needs the sorted list, where back() has the highest position. An empty list has no finish, so
  // the first test stops before back() is called.
  if (finishes != 1 || !t.checkpoints.back().finish)
    top.Fail("exactly one checkpoint must be the finish, and it must have the highest position");
  // The finish is not a split, and the check above guarantees there is one, so the subtraction
  // cannot go below 0. A track has 4 to 7 checkpoints in all.
  const std::size_t splits = t.checkpoints.size() - 1;
  if (splits < 3 || splits > 6) top.Fail(fmt::format("{} split checkpoints; a track has 3 to 6", splits));

  const json& zones = top.List("penaltyZones", false);
  std::set<int> ids;
  for (std::size_t i = 0; i < zones.size(); ++i) {
    const Reader r(zones[i], file, fmt::format("penalty zone {}", i));
    PenaltyZoneDefinition z;
    z.id = r.Integer("id");
    if (!ids.insert(z.id).second) r.Fail(fmt::format("id {} is used twice", z.id));
    r.Range(z.from, z.to);
    const auto sides = r.Sides();
    // "both" gives two sides and is refused; leaving "side" out already fails in Sides.
    if (sides.size() != 1) r.Fail("a penalty zone lies on one side");
    z.side = sides.front();
    z.offset = r.Number("offset", 1.5f);
    z.width = r.Number("width", 10.0f);
    if (z.offset < 0 || z.width < 1) r.Fail("\"offset\" must be 0 or more and \"width\" at least 1 m");
    t.penaltyZones.push_back(z);
  }
  const json& sides = top.List("sides", false);
  for (std::size_t i = 0; i < sides.size(); ++i) {
    const Reader r(sides[i], file, fmt::format("side {}", i));
    SideRun s;
    s.sides = r.Sides();
    r.Range(s.from, s.to);
    // Run-off, its material and the barrier each stay empty unless given, and BuildTrack then
    // leaves that property as it was.
    s.runOff = r.OptionalNumber("runOff");
    if (s.runOff && (*s.runOff < 0.5f || *s.runOff > 80)) r.Fail(fmt::format("\"runOff\" {} must lie between 0.5 and 80 m", *s.runOff));
    if (r.Has("runOffMaterial")) {
      s.runOffMaterial = r.Text("runOffMaterial");
      if (!IsRunOffMaterial(*s.runOffMaterial)) r.Fail(fmt::format("unknown run-off material \"{}\"", *s.runOffMaterial));
    }
    if (r.Has("barrier")) {
      s.barrier = r.Text("barrier");
      if (!IsBarrierMaterial(*s.barrier)) r.Fail(fmt::format("unknown barrier material \"{}\"", *s.barrier));
    }
    t.sides.push_back(s);
  }
  const json& kerbs = top.List("kerbs", false);
  for (std::size_t i = 0; i < kerbs.size(); ++i) {
    const Reader r(kerbs[i], file, fmt::format("kerb {}", i));
    KerbRun k;
    k.sides = r.Sides();
    r.Range(k.from, k.to);
    t.kerbs.push_back(k);
  }
  return t;
}

TrackDefinition ReadTrackFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw TrackFileError(fmt::format("{}: cannot be opened", path.string()));
  // With exceptions turned off, bad JSON comes back as a discarded value, so the caller gets a
  // TrackFileError as for a file that cannot be opened.
  json document = json::parse(in, nullptr, false);
  if (document.is_discarded()) throw TrackFileError(fmt::format("{}: is not valid JSON", path.string()));
  return ParseTrack(document, path.string());
}

std::vector<std::filesystem::path> TrackFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.starts_with("track-") && name.ends_with(".json")) files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting keeps the list the same from one run to the next.
  std::sort(files.begin(), files.end());
  return files;
}

std::filesystem::path DefaultTracksFolder() { return engine::ContentDirectory() / "tracks"; }

}  // namespace Redirar
