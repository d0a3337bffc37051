/*
 * Builds the SVG drawings of a track. The constructor does the work that depends on the track
 * alone: it widens a copy of the definition, works out the frame and stores ready strings for the
 * layers under a lap, the marks over it and a plain outline. Svg and PairSvg put lap lines between
 * the first two, and Thumbnail wraps the third. Recorded samples go through LapPoints, which
 * projects them onto the centre line and moves them sideways by the same scale as the road, and
 * RangeOfPoints turns their speeds into the ends of the colour ramp.
 */
#include "web/track_map.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "web/html.h"

namespace Redirar::Server::Web {
namespace {

// In map metres, with y growing downwards as SVG has it; that is why ToMap negates z.
struct Point {
  float x, y;
};

// Seen from above: x to the right, z up the page.
Point ToMap(const engine::Vector3& world) { return {world.x, -world.z}; }

// Writes an SVG points list, "x,y x,y", to a tenth of a metre. The separator after the last pair
// is dropped, and an empty list gives an empty string.
std::string PointsOf(const std::vector<Point>& points) {
  std::string out;
  out.reserve(points.size() * 14);
  for (const Point& p : points) fmt::format_to(std::back_inserter(out), "{:.1f},{:.1f} ", p.x, p.y);
  if (!out.empty()) out.pop_back();
  return out;
}

// A positive `lateral` lies to the right of the driving direction, a negative one to the left.
Point Across(const Race::LinePoint& p, float lateral) { return ToMap(p.position + p.right * lateral); }

// The line from `from` to `to` metres along the centre line, `lateral` metres to its
// right; on a closed line a stretch may run on over the start.
std::vector<Point> Stretch(const Race::DrivingLine& line, float from, float to, float lateral) {
  std::vector<Point> out;
  // The ends are taken at exactly a and b, and the strict comparisons below keep a line point that
  // sits on an end from being added twice.
  auto run = [&](float a, float b) {
    out.push_back(Across(line.At(a), lateral));
    for (const auto& p : line.Points())
      if (p.distance > a && p.distance < b) out.push_back(Across(p, lateral));
    out.push_back(Across(line.At(b), lateral));
  };
  // On a closed line of 1000 m, a stretch from 950 to 40 becomes 950 to 1000 followed by 0 to 40.
  if (line.Closed() && from > to) {
    run(from, line.Length());
    run(0, to);
  } else {
    run(from, to);
  }
  return out;
}

float SideSign(TrackSide side) { return side == TrackSide::Left ? -1.0f : 1.0f; }

// A band beside the road, stroked along its middle.
std::string Band(const Race::DrivingLine& line, float from, float to, float lateral, float width,
                 const char* colour, const std::string& extra = "") {
  return fmt::format(R"(<polyline points="{}" stroke="{}" stroke-width="{:.1f}"{}/>)",
                     PointsOf(Stretch(line, from, to, lateral)), colour, width, extra);
}

// A short line across the road at `distance`.
std::string Across(const Race::DrivingLine& line, float distance, float halfWidth, const char* colour,
                   const char* extra) {
  const Race::LinePoint p = line.At(distance);
  const Point a = Across(p, -halfWidth), b = Across(p, halfWidth);
  return fmt::format(R"(<line x1="{:.1f}" y1="{:.1f}" x2="{:.1f}" y2="{:.1f}" stroke="{}"{}/>)", a.x, a.y, b.x, b.y,
                     colour, extra);
}

// Slow to fast.
constexpr std::array<const char*, 6> kSpeedColours{"#3b82f6", "#22d3ee", "#a3e635", "#facc15", "#f97316", "#ef4444"};

// Point i carries the speed of the stretch from point i - 1 to i, so the first has none of its own
// until LapPoints fills it in.
struct LapPoint {
  Point at;
  float speed;  // km/h over the stretch that ends here
};

// One point every few metres (a lap has a sample per physics step, far more than a
// picture needs), placed on the widened road as far to the side as the car was on
// the real one. Speeds come from the true positions.
std::vector<LapPoint> LapPoints(const CarDataCollection& record, const Race::DrivingLine& line, float scale) {
  std::vector<LapPoint> out;
  const CarData* last = nullptr;
  float along = -1;
  // Projects a sample onto the centre line, handing over the distance found for the one before it
  // (-1 at first), so the samples have to be placed in driving order.
  auto place = [&](const CarData& s) {
    const Race::DrivingLine::Projection p = line.Project(s.GetPostion(), along);
    along = p.distance;
    return Across(line.At(p.distance), p.lateral * scale);
  };
  for (const CarData& s : record.list) {
    // One value that is not finite would spread into the coordinates and the averaged speeds.
    if (!std::isfinite(s.position.x) || !std::isfinite(s.position.z) || !std::isfinite(s.raceTime)) continue;
    if (!last) {
      out.push_back({place(s), 0});
      last = &s;
      continue;
    }
    const float dx = s.position.x - last->position.x, dz = s.position.z - last->position.z;
    const float metres = std::sqrt(dx * dx + dz * dz);
    const float seconds = s.raceTime - last->raceTime;
    // A skipped sample leaves `last` alone, so short steps add up until the car is 3 m from the
    // last kept point. A standing car adds no points, and a time that does not advance never
    // becomes a divisor.
    if (metres < 3.0f || seconds <= 0) continue;
    // Metres per second times 3.6 is km/h: 4 m in 0.08 s is 50 m/s, or 180 km/h.
    out.push_back({place(s), metres / seconds * 3.6f});
    last = &s;
  }
  // The launch point was stored with speed 0, which would pull down the averages near the start.
  if (out.size() > 1) out.front().speed = out[1].speed;
  // Sampled positions jitter from step to step; the colour follows the speed over ~20 m.
  std::vector<float> smooth(out.size());
  // Averages up to three neighbours on either side; kept points are at least 3 m apart, so a full
  // window covers 18 m or more. At the ends it shrinks: point 0 averages points 0 to 3. The
  // results go to a separate buffer so that later windows still read unsmoothed speeds.
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::size_t from = i >= 3 ? i - 3 : 0, to = std::min(out.size() - 1, i + 3);
    float sum = 0;
    for (std::size_t k = from; k <= to; ++k) sum += out[k].speed;
    smooth[i] = sum / static_cast<float>(to - from + 1);
  }
  for (std::size_t i = 0; i < out.size(); ++i) out[i].speed = smooth[i];
  return out;
}

// Takes the 5th and 95th percentiles of the sorted speeds, rounded outwards to whole km/h; with
// 101 points these are entries 5 and 95. Fewer than two points give 0 and 0.
TrackMap::SpeedRange RangeOfPoints(const std::vector<LapPoint>& points) {
  if (points.size() < 2) return {};
  std::vector<float> speeds;
  for (const LapPoint& p : points) speeds.push_back(p.speed);
  std::sort(speeds.begin(), speeds.end());
  // The ends of the ramp leave out the odd spike (a bump, the launch).
  auto at = [&](double q) { return speeds[static_cast<std::size_t>(q * static_cast<double>(speeds.size() - 1))]; };
  TrackMap::SpeedRange r{static_cast<int>(std::floor(at(0.05))), static_cast<int>(std::ceil(at(0.95)))};
  // Svg divides by fast - slow, so the range must span at least 1: a steady 180 km/h becomes 180
  // to 181.
  if (r.fast <= r.slow) r.fast = r.slow + 1;
  return r;
}

}  // namespace

// The order matters: the bounds give the scale, the scale widens the definition, and the margin
// and all the layers are measured from the widened values.
TrackMap::TrackMap(const Redirar::Track& track) : line_(track.line) {
  const Race::DrivingLine& line = line_;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  std::vector<Point> centre;
  for (const auto& p : line.Points()) {
    const Point m = ToMap(p.position);
    centre.push_back(m);
    x0 = std::min(x0, m.x), y0 = std::min(y0, m.y), x1 = std::max(x1, m.x), y1 = std::max(y1, m.y);
  }
  // The road about a sixtieth of the map across, never narrower than it is.
  const float extent = std::max(x1 - x0, y1 - y0);
  // With an extent of 1200 m and a road 10 m wide, 1200 / 60 / 10 gives a scale of 2. The lower
  // bound on the width keeps the division away from zero.
  scale_ = std::clamp(extent / 60 / std::max(track.definition.width, 1.0f), 1.0f, 4.0f);
  // Only this copy is widened; the track's own definition stays true to size.
  TrackDefinition d = track.definition;
  d.width *= scale_;
  d.runOff *= scale_;
  for (auto& s : d.sides)
    if (s.runOff) *s.runOff *= scale_;
  for (auto& z : d.penaltyZones) z.offset *= scale_, z.width *= scale_;
  // Half the road plus the run-off, taken as at least 10, plus 25 to spare: a widened road of 20
  // with a run-off of 8 gives 10 + 10 + 25 = 45 on each side.
  const float margin = d.width / 2 + std::max(d.runOff, 10.0f) + 25;
  minX_ = x0 - margin;
  minY_ = y0 - margin;
  width_ = x1 - x0 + 2 * margin;
  height_ = y1 - y0 + 2 * margin;

  const char* shape = line.Closed() ? "polygon" : "polyline";
  const std::string points = PointsOf(centre);
  std::string& r = road_;
  // Grass, edge and road are one line stroked three times; the page carries it once.
  fmt::format_to(std::back_inserter(r), R"(<defs><{} id="centre-line" points="{}"/></defs>)", shape, points);
  // Later elements cover earlier ones, so the order is grass, gravel, pale edge, road, kerbs and
  // penalty zones. The edge is wider than the road by 1.2 times the scale, which leaves 0.6 times
  // the scale showing on either side.
  r += R"(<g fill="none" stroke-linejoin="round" stroke-linecap="round">)";
  fmt::format_to(std::back_inserter(r), R"(<use href="#centre-line" class="grass" stroke="#2f5238" stroke-width="{:.1f}"/>)",
                 d.width + 2 * d.runOff);
  for (const SideRun& s : d.sides) {
    if (s.runOffMaterial != "Gravel") continue;
    // A side run without its own run-off uses the track's, and both are already widened.
    const float runOff = s.runOff.value_or(d.runOff);
    for (TrackSide side : s.sides)
      r += Band(line, s.from, s.to, SideSign(side) * (d.width / 2 + runOff / 2), runOff, "#b89f70");
  }
  fmt::format_to(std::back_inserter(r), R"(<use href="#centre-line" stroke="#e9e6dc" stroke-width="{:.1f}"/>)",
                 d.width + 1.2f * scale_);
  fmt::format_to(std::back_inserter(r), R"(<use href="#centre-line" class="road" stroke="#454a53" stroke-width="{:.1f}"/>)",
                 d.width);
  for (const KerbRun& k : d.kerbs)
    for (TrackSide side : k.sides) {
      // The band is 1.2 times the scale wide and centred half of that beyond the road, so its
      // inner edge meets the road's edge.
      const float lateral = SideSign(side) * (d.width / 2 + 0.6f * scale_);
      // A solid white band goes under red dashes of equal length and gap, which makes the stripes.
      // Butt ends replace the group's round ones, which would lengthen each dash into its gap.
      r += Band(line, k.from, k.to, lateral, 1.2f * scale_, "#f4f4f4", R"( stroke-linecap="butt")");
      r += Band(line, k.from, k.to, lateral, 1.2f * scale_, "#d63a32",
                fmt::format(R"( stroke-linecap="butt" stroke-dasharray="{0:.1f} {0:.1f}")", 2.5f * scale_));
    }
  // The offset runs from the road's edge to the near side of the zone: half a road of 10, offset 2
  // and width 4 put the middle at 14.
  for (const PenaltyZoneDefinition& z : d.penaltyZones)
    r += Band(line, z.from, z.to, SideSign(z.side) * (d.width / 2 + z.offset + z.width / 2), z.width, "#e0483e",
              R"( stroke-opacity="0.55" stroke-linecap="butt")");
  r += "</g>";
  std::string& m = marks_;
  const auto& checkpoints = track.checkpointDistances;
  // The last checkpoint is the finish and is drawn separately. Writing i + 1 < size also copes
  // with an empty list, where size - 1 would wrap around.
  for (std::size_t i = 0; i + 1 < checkpoints.size(); ++i)
    m += Across(line, checkpoints[i], d.width / 2, "#ffd447",
                R"( stroke-width="2" vector-effect="non-scaling-stroke" class="split")");
  if (!checkpoints.empty()) {
    // A last checkpoint at or past the end of the line is pulled back to one centimetre before it.
    const float finish = std::min(checkpoints.back(), line.Length() - 0.01f);
    m += Across(line, finish, d.width / 2 + 1, "#ffffff", R"( stroke-width="6" vector-effect="non-scaling-stroke")");
    m += Across(line, finish, d.width / 2 + 1, "#111111",
                R"( stroke-width="6" stroke-dasharray="3 3" vector-effect="non-scaling-stroke" class="finish")");
  }
  // Which way the lap runs: an arrow on the grid.
  const Race::LinePoint grid = line.At(d.gridDistance);
  // Grows with the road but stays at least 1/45 of the map's width, so it can still be seen on a
  // large circuit.
  const float size = std::max(d.width * 1.6f, width_ / 45);
  const Point tip = ToMap(grid.position + grid.forward * size);
  const Point left = Across(grid, -size * 0.55f), right = Across(grid, size * 0.55f);
  fmt::format_to(std::back_inserter(m),
                 R"(<polygon class="direction" points="{:.1f},{:.1f} {:.1f},{:.1f} {:.1f},{:.1f}" fill="#ffffff" )"
                 R"(fill-opacity="0.9" stroke="#111111" stroke-width="1" vector-effect="non-scaling-stroke"/>)",
                 tip.x, tip.y, left.x, left.y, right.x, right.y);

  // Carries its own copy of the points, since Thumbnail writes no defs for a use element to refer
  // to. The stroke is at least 1/45 of the longer side.
  fmt::format_to(std::back_inserter(outline_),
                 R"(<{} points="{}" fill="none" stroke="#c9d1dc" stroke-width="{:.1f}" stroke-linejoin="round"/>)",
                 shape, points, std::max(d.width, std::max(width_, height_) / 45));
}

std::string TrackMap::ViewBox() const {
  return fmt::format("{:.1f} {:.1f} {:.1f} {:.1f}", minX_, minY_, width_, height_);
}

// Goes through the same two steps as Svg, so the numbers match the colours drawn for that record.
TrackMap::SpeedRange TrackMap::RangeOf(const CarDataCollection& record) const {
  return RangeOfPoints(LapPoints(record, line_, scale_));
}

// Leaves the svg element open: the caller has to add marks_ and the closing tag.
std::string TrackMap::Open(const std::string& label) const {
  std::string out = fmt::format(
      R"(<svg class="track-map" xmlns="http://www.w3.org/2000/svg" viewBox="{}" role="img" aria-label="{}">)",
      ViewBox(), EscapeHtml(label));
  fmt::format_to(std::back_inserter(out), R"(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" fill="#243c2b"/>)",
                 minX_, minY_, width_, height_);
  return out + road_;
}

std::string TrackMap::Svg(const CarDataCollection* record, const std::string& label) const {
  std::string out = Open(label);
  if (record) {
    const std::vector<LapPoint> lap = LapPoints(*record, line_, scale_);
    const SpeedRange range = RangeOfPoints(lap);
    if (lap.size() > 1) {
      std::vector<Point> all;
      for (const LapPoint& p : lap) all.push_back(p.at);
      out += R"(<g class="record" fill="none" stroke-linejoin="round" stroke-linecap="round">)";
      fmt::format_to(std::back_inserter(out),
                     R"(<polyline points="{}" stroke="#0b0f14" stroke-opacity="0.7" stroke-width="6" )"
                     R"(vector-effect="non-scaling-stroke"/>)",
                     PointsOf(all));
      // Runs of one colour share a polyline; each run starts where the last one ended.
      auto bucket = [&](float speed) {
        // With a range of 100 to 220, a speed of 165 gives 65 / 120 * 6 = 3.25 and so colour 3.
        // Speeds outside the range are clamped to the end colours.
        const float t = (speed - static_cast<float>(range.slow)) / static_cast<float>(range.fast - range.slow);
        return std::clamp(static_cast<int>(t * static_cast<float>(kSpeedColours.size())), 0,
                          static_cast<int>(kSpeedColours.size()) - 1);
      };
      std::size_t start = 0;
      // A run takes its colour from point start + 1, because the speed at `start` belongs to the
      // stretch before it. If points 1 to 4 have colours 2, 2, 4, 4, the runs are points 0 to 2
      // and 2 to 4. The extra turn at i == size writes out the last run.
      for (std::size_t i = 1; i <= lap.size(); ++i) {
        if (i < lap.size() && bucket(lap[i].speed) == bucket(lap[start + 1].speed)) continue;
        std::vector<Point> run;
        for (std::size_t k = start; k < i; ++k) run.push_back(lap[k].at);
        fmt::format_to(std::back_inserter(out),
                       R"(<polyline points="{}" stroke="{}" stroke-width="3.5" vector-effect="non-scaling-stroke"/>)",
                       PointsOf(run), kSpeedColours[static_cast<std::size_t>(bucket(lap[start + 1].speed))]);
        start = i - 1;
        if (start + 1 >= lap.size()) break;
      }
      out += "</g>";
    }
  }
  return out + marks_ + "</svg>";
}

std::string TrackMap::PairSvg(const CarDataCollection& lap, const CarDataCollection& reference,
                              const std::string& label) const {
  std::string out = Open(label);
  // Each line in one colour of its own: two speed ramps on one road could not be told apart.
  // Where both drove the same line the wider reference shows as a rim around the lap.
  for (const auto& [ghost, css, colour, width] : {std::tuple{&reference, "reference", kReferenceColour, 5.5f},
                                                  std::tuple{&lap, "lap", kLapColour, 2.5f}}) {
    std::vector<Point> all;
    for (const LapPoint& p : LapPoints(*ghost, line_, scale_)) all.push_back(p.at);
    // A line needs two points; a lap with fewer is left out and the rest of the map is still
    // drawn.
    if (all.size() < 2) continue;
    fmt::format_to(std::back_inserter(out),
                   R"(<g class="{0}" fill="none" stroke-linejoin="round" stroke-linecap="round">)"
                   R"(<polyline points="{1}" stroke="#0b0f14" stroke-opacity="0.7" stroke-width="{3:.1f}" )"
                   R"(vector-effect="non-scaling-stroke"/>)"
                   R"(<polyline points="{1}" stroke="{2}" stroke-width="{4:.1f}" vector-effect="non-scaling-stroke"/></g>)",
                   css, PointsOf(all), colour, width + 2.5f, width);
  }
  return out + marks_ + "</svg>";
}

std::string TrackMap::Thumbnail(const std::string& label) const {
  return fmt::format(R"(<svg class="track-thumb" xmlns="http://www.w3.org/2000/svg" viewBox="{}" role="img" )"
                     R"(aria-label="{}">{}</svg>)",
                     ViewBox(), EscapeHtml(label), outline_);
}

}  // namespace Redirar::Server::Web
