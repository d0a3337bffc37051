/*
 * Builds the HTML section that compares two laps as one string, from the top down: summary, gap
 * chart, speed chart with its key, costly corners. A Chart fixes the scales of one picture, and
 * the value lines, traces and distance labels are all placed through it, so they agree. The
 * comparison must hold at least one distance sample, and the differences and both speed lists must
 * be as long as the distances, because one index reads them all. Driver names arrive as plain text
 * and are escaped where they enter the markup.
 */
#include "web/lap_compare_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "model/track_time.h"
#include "web/html.h"
#include "web/track_map.h"

namespace Redirar::Server::Web {
namespace {

// The tool's own formats, so the page and its output read alike.
std::string Seconds(float s) { return fmt::format("{:+.3f} s", s); }
std::string Metres(float m) { return fmt::format("{:.0f} m", m); }

// A chart's drawing area inside its 720 x 220 picture: distance across, a value up.
struct Chart {
  // The margins leave room for text: value labels end left of 64, and distance labels sit below
  // 186.
  static constexpr float kLeft = 64, kRight = 704, kTop = 14, kBottom = 186;
  float from, to;     // distances at the left and right edges
  float low, high;    // values at the bottom and top edges
  // Linear from distance to picture units, so `from` and `to` must differ. On a lap from 0 to 3200
  // m, 800 m lands at 64 + 0.25 * 640 = 224.
  float X(float d) const { return kLeft + (d - from) / (to - from) * (kRight - kLeft); }
  // SVG's y grows downwards, hence the subtraction from the bottom edge. Clamping keeps a value
  // outside the scale on the border instead of outside the drawing area.
  float Y(float v) const { return kBottom - (std::clamp(v, low, high) - low) / (high - low) * (kBottom - kTop); }
};

// Leaves the svg element open; the chart functions append its end tag. The label is escaped here,
// so callers pass names as they are.
std::string Open(const std::string& css, const std::string& label) {
  return fmt::format(R"(<svg class="chart {}" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 720 220" role="img" )"
                     R"(aria-label="{}">)",
                     css, EscapeHtml(label));
}

// The text goes in unescaped, which suits the numbers the charts pass. It ends 6 units left of the
// area, and the 4 units added to y bring its middle near the line.
std::string ValueLine(const Chart& chart, float v, const std::string& text) {
  const float y = chart.Y(v);
  return fmt::format(R"(<line class="grid" x1="{}" y1="{:.1f}" x2="{}" y2="{:.1f}"/>)"
                     R"(<text class="axis" x="{}" y="{:.1f}" text-anchor="end">{}</text>)",
                     Chart::kLeft, y, Chart::kRight, y, Chart::kLeft - 6, y + 4, text);
}

std::string DistanceAxis(const Chart& chart) {
  std::string out;
  const float tick = NiceCeil((chart.to - chart.from) / 6);
  // Starts at the first multiple of the tick inside the range: from 130 m with a tick of 200,
  // ceil(0.65) * 200 = 200.
  for (float d = std::ceil(chart.from / tick) * tick; d <= chart.to; d += tick)
    fmt::format_to(std::back_inserter(out), R"(<text class="axis" x="{:.1f}" y="206" text-anchor="middle">{}</text>)",
                   chart.X(d), Metres(d));
  return out;
}

// About one point per two units across: a lap has a point every two metres.
std::string Trace(const Chart& chart, const LapComparison& c, const std::vector<float>& values, const char* css,
                  const char* colour) {
  // With 2000 samples the step is 6; below 640 samples it is 1 and every sample is drawn.
  const std::size_t every = std::max<std::size_t>(1, c.distance.size() / 320);
  std::string points;
  auto add = [&](std::size_t i) {
    fmt::format_to(std::back_inserter(points), "{:.1f},{:.1f} ", chart.X(c.distance[i]), chart.Y(values[i]));
  };
  for (std::size_t i = 0; i < c.distance.size(); i += every) add(i);
  // The step can jump past the last sample (2000 samples stop at index 1998), so it is added by
  // itself to carry the line to the end of the lap. Where the loop already reached it, the doubled
  // point changes nothing visible.
  add(c.distance.size() - 1);
  // Drops the space left after the last point.
  points.pop_back();
  return fmt::format(R"(<polyline class="{}" points="{}" fill="none" stroke="{}" stroke-width="2" )"
                     R"(stroke-linejoin="round"/>)",
                     css, points, colour);
}

std::string GapChart(const LapComparison& c, const ComparedLaps& names) {
  float largest = 0;
  for (const float d : c.difference) largest = std::max(largest, std::abs(d));
  // The floor of 0.05 s gives two nearly equal laps a usable scale, as a range of zero would make
  // Y divide by zero.
  const float range = NiceCeil(std::max(largest, 0.05f));
  // Equal limits on both sides put zero at mid-height, y = 100, so losses rise above it and gains
  // fall below.
  const Chart chart{c.distance.front(), c.distance.back(), -range, range};
  std::string out = Open("gap-chart", fmt::format("Time gap of {} against {} over the lap", names.lap, names.reference));
  out += ValueLine(chart, range, fmt::format("+{:g} s", range));
  out += ValueLine(chart, 0, "0");
  out += ValueLine(chart, -range, fmt::format("-{:g} s", range));
  // Splits are drawn before the trace, so the curve stays on top of their lines. A difference of
  // exactly zero is styled as a gain.
  for (const SplitMark& split : c.splits) {
    const float x = chart.X(split.distance);
    fmt::format_to(std::back_inserter(out),
                   R"(<line class="split" x1="{0:.1f}" y1="{1}" x2="{0:.1f}" y2="{2}"/>)"
                   R"(<text class="split-label {3}" x="{4:.1f}" y="{5}">Split {6} {7}</text>)",
                   x, Chart::kTop, Chart::kBottom, split.difference > 0 ? "loss" : "gain", x + 4, Chart::kBottom - 6,
                   split.position, Seconds(split.difference));
  }
  out += Trace(chart, c, c.difference, "gap", "#f4f4f4");
  out += DistanceAxis(chart);
  return out + "</svg>";
}

std::string SpeedChart(const LapComparison& c, const ComparedLaps& names) {
  float fastest = 0;
  for (const auto* speeds : {&c.lap.speed, &c.reference.speed})
    for (const float v : *speeds) fastest = std::max(fastest, v);
  // Rounds up to a full 50 km/h: 212 gives 250, 200 stays 200, and a lap without speed still gets
  // 50.
  const float top = std::ceil(std::max(fastest, 50.0f) / 50) * 50;
  const Chart chart{c.distance.front(), c.distance.back(), 0, top};
  std::string out = Open("speed-chart", fmt::format("Speed of {} and {} over the lap", names.lap, names.reference));
  out += ValueLine(chart, top, fmt::format("{:.0f} km/h", top));
  out += ValueLine(chart, top / 2, fmt::format("{:.0f}", top / 2));
  out += ValueLine(chart, 0, "0");
  // The reference goes first, so the compared lap is painted over it where the two meet.
  out += Trace(chart, c, c.reference.speed, "reference", TrackMap::kReferenceColour);
  out += Trace(chart, c, c.lap.speed, "lap", TrackMap::kLapColour);
  out += DistanceAxis(chart);
  return out + "</svg>";
}

std::string Key(const ComparedLaps& names) {
  return fmt::format(R"(<p class="key"><span class="swatch lap"></span>{}<span class="swatch reference"></span>{}</p>)",
                     EscapeHtml(names.lap), EscapeHtml(names.reference));
}

std::string CornerList(const LapComparison& c) {
  std::string out = R"(<h3>The corners that cost the most</h3>)";
  // Without a losing corner the heading stays and a sentence replaces the list.
  if (c.costliest.empty()) return out + R"(<p class="no-corner">No corner cost time</p>)";
  out += R"(<ol class="corners">)";
  // Keeps the order of the comparison's list, which the ordered list then numbers from 1.
  for (const CornerLoss& corner : c.costliest)
    fmt::format_to(std::back_inserter(out),
                   R"(<li><span class="where">Corner at {} ({:.0f} to {:.0f} m)</span> )"
                   R"(<span class="lost">{}</span></li>)",
                   Metres(corner.apex), corner.from, corner.to, Seconds(corner.timeLost));
  return out + "</ol>";
}

}  // namespace

std::string ComparisonPanel(const LapComparison& c, const ComparedLaps& names) {
  std::string out = R"(<section class="panel compare-panel" id="compare"><h2>Lap comparison</h2>)";
  fmt::format_to(std::back_inserter(out),
                 R"(<p class="summary"><span class="nick">{}</span> {} against <span class="nick">{}</span> {}: )"
                 R"(<strong class="final">{}</strong></p>)",
                 EscapeHtml(names.lap), TrackTime(c.lap.raceTime).ToString(), EscapeHtml(names.reference),
                 TrackTime(c.reference.raceTime).ToString(), Seconds(c.finalDifference));
  out += R"(<h3>Time gap</h3><p class="hint">Above the line: time lost against the faster lap.</p>)";
  out += GapChart(c, names);
  out += "<h3>Speed</h3>" + Key(names) + SpeedChart(c, names);
  out += CornerList(c);
  return out + "</section>";
}

}  // namespace Redirar::Server::Web
