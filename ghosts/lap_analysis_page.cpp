/*
 * Turns a finished LapComparison into rectangles, texts and polylines in a single pass, then waits
 * for a press that closes the result. BuildLapAnalysisPage makes the root canvas and a fixed-size
 * content object, and Page places each panel's pieces flat on that object in canvas units. Both
 * plots map distance through Plot with the same edges, so a place on the track has the same x in
 * each. The map and the corner list number the corners in one shared order, that of costliest.
 * After building, OnFrame and the button both lead to Continue, which hides the root.
 */
#include "ghosts/lap_analysis_page.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "model/track_time.h"
#include "widgets/ui_builders.h"
#include "track/track.h"

namespace Redirar {
namespace {

using engine::Color;
using engine::TextAnchor;

constexpr Color kBackground{0.07f, 0.08f, 0.1f, 1};
constexpr Color kPanel{0.12f, 0.13f, 0.16f, 1};
constexpr Color kGrid{1, 1, 1, 0.12f};
constexpr Color kText{0.92f, 0.93f, 0.95f, 1};
constexpr Color kDim{0.62f, 0.65f, 0.7f, 1};
constexpr Color kLap{1.0f, 0.62f, 0.18f, 1};
constexpr Color kReference{0.38f, 0.76f, 1.0f, 1};
// The page's tests tell these colours apart by channel: red above 0.8 marks a bar of lost time,
// green under 0.35 a strongly lost piece of the map, and red above 0.45 a piece that is still near
// kNeutral.
constexpr Color kLoss{0.93f, 0.27f, 0.22f, 1};
constexpr Color kGain{0.27f, 0.82f, 0.38f, 1};
constexpr Color kNeutral{0.5f, 0.52f, 0.56f, 1};

// The sign is printed for gains and losses alike, as it is what tells them apart: 0.25 reads
// "+0.250 s" and -0.25 reads "-0.250 s".
std::string Seconds(float s) { return fmt::format("{:+.3f} s", s); }
std::string Metres(float m) { return fmt::format("{:.0f} m", m); }

Color Mix(Color a, Color b, float t) {
  return {engine::Lerp(a.r, b.r, t), engine::Lerp(a.g, b.g, t), engine::Lerp(a.b, b.b, t), engine::Lerp(a.a, b.a, t)};
}

// Places everything by its bottom-left corner in canvas units on the page's root.
struct Page {
  engine::Scene& scene;
  engine::GameObject& root;

  engine::GameObject& Box(const std::string& name, float x, float y, float w, float h, Color color) {
    engine::GameObject& o = scene.CreateObject(name, &root);
    auto& rect = o.AddComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    rect.anchoredPosition = {x, y};
    rect.sizeDelta = {w, h};
    auto& image = o.AddComponent<engine::Image>();
    image.SetColor(color);
    // Boxes are decoration, so they must not catch taps meant for the Continue button.
    image.raycastTarget = false;
    return o;
  }

  // A line through points given as fractions of the rect at (x, y, w, h).
  engine::Polyline& Line(const std::string& name, float x, float y, float w, float h, std::vector<engine::Vector2> points,
                         Color color, float width) {
    engine::GameObject& o = scene.CreateObject(name, &root);
    auto& rect = o.AddComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    rect.anchoredPosition = {x, y};
    rect.sizeDelta = {w, h};
    auto& line = o.AddComponent<engine::Polyline>();
    line.points = std::move(points);
    line.closed = false;
    line.width = width;
    line.SetColor(color);
    return line;
  }

  engine::Text& Label(const std::string& name, float x, float y, float w, float h, const std::string& text, int size,
                      TextAnchor alignment = TextAnchor::MiddleLeft, Color color = kText) {
    engine::GameObject& o = scene.CreateObject(name, &root);
    auto& rect = o.AddComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    rect.anchoredPosition = {x, y};
    rect.sizeDelta = {w, h};
    auto& label = o.AddComponent<engine::Text>();
    label.text = text;
    label.fontSize = size;
    label.alignment = alignment;
    label.SetColor(color);
    return label;
  }
};

// A plot area: distance across, a value up.
struct Plot {
  float x, y, w, h;
  float from, to;  // distances at the left and right edges
  // Linear, with no clamping: on a plot at x = 100, 730 wide, running from 0 to 1000 m, 500 m
  // lands at 465, and a distance outside the range lands outside the plot. `to` must differ from
  // `from`, or this divides by zero.
  float X(float distance) const { return x + (distance - from) / (to - from) * w; }
};

constexpr int kColumns = 182;  // 4 canvas units each on the 730-wide plots

// The point of the comparison nearest to the middle of column j.
std::size_t ColumnPoint(const LapComparison& c, int j) {
  const float from = c.distance.front(), to = c.distance.back();
  const float middle = from + (to - from) * (static_cast<float>(j) + 0.5f) / kColumns;
  // Finds the sample by division instead of a search, which relies on the distances being c.step
  // apart. With 0 to 1820 m and a step of 5 m, column 0 has its middle at 5 m and takes sample 1.
  const auto i = static_cast<std::size_t>(std::lround((middle - from) / c.step));
  return std::min(i, c.distance.size() - 1);
}

void DistanceAxis(Page& page, const Plot& plot, float labelY) {
  const float tick = NiceCeil((plot.to - plot.from) / 6);
  // Starts at the first multiple of the tick inside the plot, not at its left edge, so the labels
  // read as round distances: from 30 m with a tick of 500 m the first label is 500 m. The tick
  // must be above zero for the loop to end.
  for (float d = std::ceil(plot.from / tick) * tick; d <= plot.to; d += tick) {
    page.Box("Tick", plot.X(d) - 0.5f, plot.y - 5, 1, 5, kDim);
    page.Label("DistanceLabel", plot.X(d) - 40, labelY, 80, 14, Metres(d), 12, TextAnchor::MiddleCenter, kDim);
  }
}

void DifferencePlot(Page& page, const LapComparison& c, const LapAnalysisLabels& labels) {
  page.Box("DifferencePanel", 40, 392, 800, 236, kPanel);
  page.Label("DifferenceTitle", 56, 600, 500, 22, "Time difference: " + labels.lap + " against " + labels.reference, 18);
  page.Label("DifferenceHint", 456, 600, 370, 22, "above the line: time lost", 13, TextAnchor::MiddleRight, kDim);
  const Plot plot{100, 412, 730, 172, c.distance.front(), c.distance.back()};
  float largest = 0;
  for (const float d : c.difference) largest = std::max(largest, std::abs(d));
  // The floor of 0.05 s keeps two nearly equal laps from having tiny differences blown up to full
  // height, and keeps the division by range below away from zero when the laps are identical.
  const float range = NiceCeil(std::max(largest, 0.05f));
  const float zero = plot.y + plot.h / 2;
  page.Box("Grid", plot.x, plot.y + plot.h - 1, plot.w, 1, kGrid);
  page.Box("Grid", plot.x, plot.y, plot.w, 1, kGrid);
  page.Label("RangeLabel", 40, plot.y + plot.h - 8, 54, 16, fmt::format("+{:g} s", range), 12, TextAnchor::MiddleRight, kDim);
  page.Label("RangeLabel", 40, zero - 8, 54, 16, "0", 12, TextAnchor::MiddleRight, kDim);
  page.Label("RangeLabel", 40, plot.y - 8, 54, 16, fmt::format("-{:g} s", range), 12, TextAnchor::MiddleRight, kDim);
  const float columnWidth = plot.w / kColumns;
  for (int j = 0; j < kColumns; ++j) {
    const float v = c.difference[ColumnPoint(c, j)];
    // Half the plot's height stands for the full range: with a range of 0.5 s, a loss of 0.125 s
    // gives 0.25 * 172 / 2 = 21.5 units upwards, and a gain of the same size gives -21.5.
    const float height = std::clamp(v / range, -1.0f, 1.0f) * plot.h / 2;
    // Bars under half a unit would not be seen, so no object is made for them. A stretch where the
    // laps are level therefore has no bars at all, which the page's test relies on.
    if (std::abs(height) < 0.5f) continue;
    const float x = plot.x + static_cast<float>(j) * columnWidth;
    // A box grows upwards from its lower edge, so a gain starts below the zero line and gets a
    // positive height: for -21.5 it starts at zero - 21.5 and is 21.5 high.
    page.Box("DifferenceBar", x, height > 0 ? zero : zero + height, columnWidth, std::abs(height), height > 0 ? kLoss : kGain);
  }
  page.Box("ZeroLine", plot.x, zero - 1, plot.w, 2, kDim);
  for (const SplitMark& split : c.splits) {
    const float x = plot.X(split.distance);
    page.Box("Split" + std::to_string(split.position), x - 1, plot.y, 2, plot.h, {1, 1, 1, 0.45f});
    page.Label("SplitLabel" + std::to_string(split.position), x + 5, plot.y + plot.h - 18, 120, 16,
               fmt::format("Split {}  {:+.2f}", split.position, split.difference), 12, TextAnchor::MiddleLeft,
               split.difference > 0 ? kLoss : kGain);
  }
  // On the side the bars leave free at the finish.
  const float finishY = c.finalDifference > 0 ? plot.y + 4 : plot.y + plot.h - 38;
  // In the upper position the label ends below the row of split labels, so a split close to the
  // finish does not run into it. A difference of exactly zero counts as a gain here, as it does
  // for the splits.
  page.Label("FinishLabel", plot.x + plot.w - 200, finishY, 196, 16, "At the finish " + Seconds(c.finalDifference), 13,
             TextAnchor::MiddleRight, c.finalDifference > 0 ? kLoss : kGain);
  DistanceAxis(page, plot, 396);
}

void SpeedTrace(Page& page, const std::string& name, const Plot& plot, const LapComparison& c,
                const std::vector<float>& raw, float top, Color color) {
  // About one point per canvas unit across the plot, each the mean of the samples round
  // it: a sample's jitter (a kerb, a bump) and picking every so many samples made a
  // saw-tooth of a steady speed.
  const std::size_t every = std::max<std::size_t>(1, c.distance.size() / static_cast<std::size_t>(plot.w));
  // The mean reaches at least as far as the stride, so samples that are skipped still count in the
  // points next to them. With 5000 samples on a 730-wide plot the stride is 6, and each mean takes
  // in up to 13 samples. `raw` needs one speed for each entry of c.distance.
  const std::vector<float> speed = SmoothSpeeds(raw, std::max<std::size_t>(kSmoothing, every));
  std::vector<engine::Vector2> points;
  for (std::size_t i = 0; i < c.distance.size(); i += every)
    points.push_back({(c.distance[i] - plot.from) / (plot.to - plot.from), std::clamp(speed[i] / top, 0.0f, 1.0f)});
  // The stride seldom lands on the last sample, so the trace is carried to the right edge by hand.
  // When it does land there, the point is simply repeated.
  points.push_back({1, std::clamp(speed.back() / top, 0.0f, 1.0f)});
  page.Line(name, plot.x, plot.y, plot.w, plot.h, std::move(points), color, 2);
}

void SpeedPlot(Page& page, const LapComparison& c, const LapAnalysisLabels& labels) {
  page.Box("SpeedPanel", 40, 40, 800, 332, kPanel);
  page.Label("SpeedTitle", 56, 344, 300, 22, "Speed", 18);
  page.Box("LapKey", 470, 352, 18, 4, kLap);
  page.Label("LapKeyLabel", 494, 344, 150, 22, labels.lap, 14, TextAnchor::MiddleLeft, kLap);
  page.Box("ReferenceKey", 650, 352, 18, 4, kReference);
  page.Label("ReferenceKeyLabel", 674, 344, 160, 22, labels.reference, 14, TextAnchor::MiddleLeft, kReference);
  const Plot plot{100, 132, 730, 200, c.distance.front(), c.distance.back()};
  float fastest = 0;
  for (const auto* speeds : {&c.lap.speed, &c.reference.speed})
    for (const float v : *speeds) fastest = std::max(fastest, v);
  // Rounds up to a full 50 so that the two grid lines carry plain numbers: a fastest speed of 312
  // gives 350, with 175 at half height. Both traces share this scale, and the floor of 50 keeps it
  // above zero for a car that never moved.
  const float top = std::ceil(std::max(fastest, 50.0f) / 50) * 50;
  for (const float v : {top / 2, top}) {
    const float y = plot.y + v / top * plot.h;
    page.Box("Grid", plot.x, y, plot.w, 1, kGrid);
    page.Label("SpeedLabel", 40, y - 8, 54, 16, fmt::format("{:.0f}", v), 12, TextAnchor::MiddleRight, kDim);
  }
  page.Box("Grid", plot.x, plot.y, plot.w, 1, kGrid);
  page.Label("SpeedUnit", 40, plot.y - 8, 54, 16, "km/h", 12, TextAnchor::MiddleRight, kDim);
  SpeedTrace(page, "ReferenceSpeed", plot, c, c.reference.speed, top, kReference);
  SpeedTrace(page, "LapSpeed", plot, c, c.lap.speed, top, kLap);
  DistanceAxis(page, plot, 112);
  // Where each car braked, one row each under the distances.
  const struct {
    const char* name;
    const std::vector<BrakingZone>* zones;
    Color color;
    float y;
  } rows[] = {{"LapBraking", &c.lap.braking, kLap, 84}, {"ReferenceBraking", &c.reference.braking, kReference, 62}};
  page.Label("BrakingTitle", 100, 94, 200, 14, "Braking", 12, TextAnchor::MiddleLeft, kDim);
  for (const auto& row : rows) {
    page.Box("BrakingRow", plot.x, row.y + 3, plot.w, 2, kGrid);
    for (const BrakingZone& zone : *row.zones) {
      const float from = plot.X(zone.from), to = plot.X(zone.to);
      // A short dab on the brakes would shrink to nothing on a long lap: over 4000 m one unit is
      // about 5.5 m, so a 5 m zone would be 0.9 wide and is drawn 2 wide instead.
      page.Box(row.name, from, row.y, std::max(2.0f, to - from), 8, row.color);
    }
  }
  page.Label("BrakingLabel", 40, 80, 54, 16, "brakes", 12, TextAnchor::MiddleRight, kLap);
  page.Label("BrakingLabel", 40, 58, 54, 16, "brakes", 12, TextAnchor::MiddleRight, kReference);
}

void TrackMap(Page& page, const LapComparison& c, const Track& track) {
  page.Box("MapPanel", 870, 300, 370, 328, kPanel);
  page.Label("MapTitle", 886, 600, 340, 22, "Where time was gained and lost", 18);
  const float areaX = 890, areaY = 340, areaW = 330, areaH = 250;
  // Limits the map to about 500 pieces however long the lap is: 4000 m sampled each 2 m is walked
  // in steps of 8 m. A short lap keeps its own step, since finer pieces would only repeat samples.
  const float mapStep = std::max(c.step, (c.distance.back() - c.distance.front()) / 500);
  struct Point {
    float x, z;
    std::size_t i;
  };
  std::vector<Point> points;
  // The last step is cut to end exactly on the final distance, and the loop breaks after adding
  // that point, so the line reaches the finish without passing it. mapStep must be above zero.
  for (float s = c.distance.front();; s = std::min(s + mapStep, c.distance.back())) {
    const engine::Vector3 p = track.line.At(track.line.Wrap(s)).position;
    const auto i = std::min(c.distance.size() - 1, static_cast<std::size_t>(std::lround((s - c.distance.front()) / c.step)));
    points.push_back({p.x, p.z, i});
    if (s >= c.distance.back()) break;
  }
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (const Point& p : points) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
  // One scale for both axes keeps the track's shape, and the smaller of the two makes it fit. The
  // floor of 1 m covers a track with no extent along one axis: 0 by 1000 m gives min(330 / 1, 250
  // / 1000) = 0.25.
  const float scale = std::min(areaW / std::max(1.0f, maxX - minX), areaH / std::max(1.0f, maxZ - minZ));
  const float midX = (minX + maxX) / 2, midZ = (minZ + maxZ) / 2;
  auto toPage = [&](float x, float z) {
    return engine::Vector2{areaX + areaW / 2 + (x - midX) * scale, areaY + areaH / 2 + (z - midZ) * scale};
  };
  // Colour by how fast time went, against the brisk end of this lap's own rates.
  std::vector<float> rates;
  for (std::size_t i = 0; i < c.distance.size(); ++i) rates.push_back(std::abs(c.LossRate(i)));
  std::vector<float> sorted = rates;
  std::sort(sorted.begin(), sorted.end());
  // About the top fiftieth of the rates is left above this value and gets full colour, so one
  // sharp spike cannot make the rest look pale: of 1000 sorted rates it is number 980, counted
  // from zero. The floor keeps nearly equal laps close to grey and the division below away from
  // zero.
  const float brisk = std::max(2e-4f, sorted[sorted.size() * 49 / 50]);
  // One short piece of line per step, each in the colour of where it starts.
  auto fraction = [&](const Point& p) {
    // Line wants fractions of its rect, so the page position is turned back into one: x = 1055
    // becomes (1055 - 890) / 330 = 0.5.
    const engine::Vector2 at = toPage(p.x, p.z);
    return engine::Vector2{(at.x - areaX) / areaW, (at.y - areaY) / areaH};
  };
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    const float rate = c.LossRate(points[k].i);
    const float strength = std::clamp(std::abs(rate) / brisk, 0.0f, 1.0f);
    // A polyline has a single colour, hence an object for each piece. A rate of exactly zero is
    // named MapGain but has strength 0, so it stays neutral grey.
    page.Line(rate > 0 ? "MapLoss" : "MapGain", areaX, areaY, areaW, areaH, {fraction(points[k]), fraction(points[k + 1])},
              Mix(kNeutral, rate > 0 ? kLoss : kGain, strength), 6);
  }
  const engine::Vector2 start = toPage(points.front().x, points.front().z);
  page.Box("MapStart", start.x - 5, start.y - 5, 10, 10, kText);
  page.Label("MapStartLabel", start.x + 8, start.y - 8, 60, 16, "Start", 12, TextAnchor::MiddleLeft, kText);
  const engine::Vector2 centre{areaX + areaW / 2, areaY + areaH / 2};
  for (std::size_t k = 0; k < c.costliest.size(); ++k) {
    const engine::Vector3 apex = track.line.At(track.line.Wrap(c.costliest[k].apex)).position;
    const engine::Vector2 at = toPage(apex.x, apex.z);
    engine::Vector2 out{at.x - centre.x, at.y - centre.y};
    // The number is pushed 20 units away from the middle of the map. With an apex right at the
    // middle, `out` is zero, and the floor of 1 leaves the number on the apex instead of dividing
    // by zero.
    const float length = std::max(1.0f, std::sqrt(out.x * out.x + out.y * out.y));
    // Outside the line, but inside the map's own area, clear of the key and the title.
    const engine::Vector2 mark{std::clamp(at.x + out.x / length * 20, areaX - 8, areaX + areaW + 8),
                               std::clamp(at.y + out.y / length * 20, areaY, areaY + areaH - 6)};
    page.Box("CornerMark", mark.x - 12, mark.y - 12, 24, 24, {0.05f, 0.05f, 0.06f, 0.95f});
    page.Label("CornerMarkLabel", mark.x - 12, mark.y - 12, 24, 24, std::to_string(k + 1), 16, TextAnchor::MiddleCenter, kLoss);
  }
  page.Box("GainKey", 890, 312, 14, 14, kGain);
  page.Label("GainKeyLabel", 910, 310, 120, 18, "time gained", 13, TextAnchor::MiddleLeft, kDim);
  page.Box("LossKey", 1040, 312, 14, 14, kLoss);
  page.Label("LossKeyLabel", 1060, 310, 120, 18, "time lost", 13, TextAnchor::MiddleLeft, kDim);
}

void CornerList(Page& page, const LapComparison& c) {
  page.Box("CornersPanel", 870, 110, 370, 174, kPanel);
  page.Label("CornersTitle", 886, 252, 340, 22, "The corners that cost the most", 18);
  if (c.costliest.empty()) {
    page.Label("NoCorner", 886, 200, 340, 22, "No corner cost time", 16, TextAnchor::MiddleLeft, kGain);
    return;
  }
  for (std::size_t k = 0; k < c.costliest.size(); ++k) {
    const CornerLoss& corner = c.costliest[k];
    // Rows lie at 210, 174 and 138. A fourth would start at 102, below the panel's edge at 110, so
    // the layout has room for three corners.
    const float y = 210 - static_cast<float>(k) * 36;
    const std::string row = "Corner" + std::to_string(k + 1);
    page.Label(row + "Number", 886, y, 24, 24, std::to_string(k + 1), 18, TextAnchor::MiddleCenter, kLoss);
    page.Label(row, 918, y, 200, 24, "Corner at " + Metres(corner.apex), 17);
    page.Label(row + "Time", 1100, y, 124, 24, Seconds(corner.timeLost), 17, TextAnchor::MiddleRight, kLoss);
  }
}

}  // namespace

void LapAnalysisPage::OnCreate() {
  if (continueButton) continueButton->onClickAdded.Subscribe([this] { Continue(); });
}

void LapAnalysisPage::OnFrame() {
  const engine::Input* input = engine::Input::Current();
  // Without an input the page is still drawn and simply stays open.
  if (!input) return;
  // Gamepad A is the handbrake: only a fresh press counts.
  const bool handbrake = input->GetAxis("Handbrake") > 0.5f;
  // handbrakeHeld_ starts true, so the axis has to be seen at 0.5 or less once before a press
  // counts. Held, released, pressed gives no, no, yes.
  const bool pressedA = handbrake && !handbrakeHeld_;
  handbrakeHeld_ = handbrake;
  if (input->BackKeyDown() || input->GetKeyDown(engine::Key::Return) || input->GetKeyDown(engine::Key::Space) || pressedA)
    Continue();
}

void LapAnalysisPage::Continue() {
  // The button and a key can both ask in the same frame; the second call finds the page hidden and
  // stops, so onContinue runs once.
  if (!gameObject().ActiveSelf()) return;
  gameObject().SetActive(false);
  // Runs after the page is hidden, so a Continue called from inside the callback returns at the
  // check above.
  if (onContinue) onContinue();
}

LapAnalysisPage& BuildLapAnalysisPage(engine::Scene& scene, const LapComparison& comparison, const Track& track,
                                      const LapAnalysisLabels& labels) {
  engine::GameObject& root = scene.CreateObject("LapAnalysis");
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.scaler = engine::CanvasScaler::Fitting({1280, 720});
  canvas.sortingOrder = 40;
  root.AddComponent<engine::RectTransform>().Stretch();
  // The background covers the whole screen whatever its shape; the page itself keeps
  // its 1280 x 720 layout in the middle.
  engine::GameObject& background = scene.CreateObject("Background", &root);
  background.AddComponent<engine::RectTransform>().Stretch();
  background.AddComponent<engine::Image>().SetColor(kBackground);
  engine::GameObject& content = scene.CreateObject("Content", &root);
  Race::PlaceRect(content, {0.5f, 0.5f}, {0, 0}, {1280, 720});
  Page page{scene, content};

  page.Label("Title", 40, 664, 400, 40, "Lap analysis", 32);
  page.Label("Summary", 40, 636, 1200, 24,
             fmt::format("{} {}   against   {} {}   {}", labels.lap, TrackTime(comparison.lap.raceTime).ToString(),
                         labels.reference, TrackTime(comparison.reference.raceTime).ToString(),
                         Seconds(comparison.finalDifference)),
             18, TextAnchor::MiddleLeft, kDim);
  DifferencePlot(page, comparison, labels);
  SpeedPlot(page, comparison, labels);
  TrackMap(page, comparison, track);
  CornerList(page, comparison);
  engine::Button& next = Race::AddButton(scene, content, "Continue", "Continue", {1, 0}, {-40, 40}, {200, 52});
  // Comes last because the component takes the button just made. It sits on the root, so hiding
  // its object hides the background and the panels together.
  return root.AddComponent<LapAnalysisPage>(&next);
}

LapAnalysisPage& BuildLapAnalysisPage(engine::Scene& scene, const CarDataCollection& lap,
                                      const CarDataCollection& reference, const Track& track,
                                      const LapAnalysisLabels& labels) {
  // The comparison runs before any object is created, so a lap that cannot be compared throws
  // without leaving half a page in the scene. The page keeps no reference to the temporary result.
  return BuildLapAnalysisPage(scene, CompareLaps(lap, reference, track), track, labels);
}

std::vector<float> SmoothSpeeds(const std::vector<float>& speed, std::size_t reach) {
  std::vector<float> out(speed.size());
  double sum = 0;
  std::size_t from = 0, to = 0;  // the window [from, to) summed
  for (std::size_t i = 0; i < speed.size(); ++i) {
    // The test against reach keeps the unsigned subtraction from wrapping round. For 10 samples
    // and a reach of 3, the window is [0, 4) at i = 0, [2, 9) at i = 5 and [6, 10) at i = 9.
    const std::size_t low = i > reach ? i - reach : 0, high = std::min(speed.size(), i + reach + 1);
    // Both edges only move forwards, so each sample is added once and taken off at most once, and
    // the cost does not grow with the reach.
    for (; to < high; ++to) sum += speed[to];
    for (; from < low; ++from) sum -= speed[from];
    // The window contains sample i itself, so the count is at least one. {100, 200, 300} with a
    // reach of 1 becomes {150, 200, 250}.
    out[i] = static_cast<float>(sum / static_cast<double>(to - from));
  }
  return out;
}

}  // namespace Redirar
