/*
 * Turns a track definition into a sampled centre line, the surroundings at each sample and a mesh
 * grouped by material. LineBuilder first lays out the flat line and records an apex per corner;
 * BuildTrack then blends height, banking and width between the apexes, checks the definition's
 * places against the finished length, fills one TrackSample per line point and sends quads through
 * MeshParts. Samples and line points share the same index throughout, and SampleAt depends on
 * that. Faults found in the definition are thrown as TrackFileError, and the track is returned
 * read-only.
 */
#include "track/track.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace Redirar {

using engine::Vector3;

namespace {

constexpr float kStraightStep = 4.0f;
constexpr float kArcStep = 2.0f;
constexpr float kKerbWidth = 1.2f;
constexpr float kBarrierThickness = 0.6f;

Vector3 RightOf(Vector3 forward) { return {forward.z, 0, -forward.x}; }

[[noreturn]] void Fail(const TrackDefinition& d, const std::string& fault) {
  throw TrackFileError(fmt::format("{}: {}", d.file, fault));
}

// What a corner fixes at one point of the line: height, banking in radians and half the road's
// width. Interpolate fills in everything between two of them.
struct Apex {
  float distance;
  float y, roll, halfWidth;
};

// The centre line: straights between corners, each corner rounded by a tangent arc.
struct LineBuilder {
  // Only a reference: the definition has to outlive the builder, so BuildTrack may move it away
  // only once the builder is done.
  const TrackDefinition& d;
  std::vector<Race::LinePoint> points;
  std::vector<Apex> apexes;

  // Points under 5 cm from the last are dropped, so distances rise strictly and the pieces can
  // meet without doubling a point. Gaps are measured while every y is still 0, so sample distances
  // follow the flat plan and a climb adds nothing.
  void Add(Vector3 p, Vector3 forward, float curvature) {
    Race::LinePoint lp;
    lp.position = p;
    lp.forward = forward;
    lp.right = RightOf(forward);
    lp.curvature = curvature;
    if (!points.empty()) {
      const float gap = Vector3::Distance(points.back().position, p);
      if (gap < 0.05f) return;
      lp.distance = points.back().distance + gap;
    }
    points.push_back(lp);
  }
  // Leaves out the end point, which the next piece adds as its own first. 10 m gives ceil(10 / 4)
  // = 3 steps, with samples at 0, 3.33 and 6.67 m.
  void Straight(Vector3 from, Vector3 to) {
    const Vector3 dir = (to - from).Normalized();
    const float length = Vector3::Distance(from, to);
    const int steps = std::max(1, static_cast<int>(std::ceil(length / kStraightStep)));
    for (int i = 0; i < steps; ++i) Add(from + dir * (length * static_cast<float>(i) / steps), dir, 0);
  }

  void Build() {
    const auto& c = d.corners;
    const std::size_t n = c.size();
    auto at = [&](std::size_t i) { return Vector3{c[i % n].x, 0, c[i % n].z}; };
    std::vector<float> tangent(n, 0), turn(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      if (!d.closed && (i == 0 || i + 1 == n)) continue;
      const Vector3 in = (at(i) - at(i + n - 1)).Normalized();
      const Vector3 out = (at(i + 1) - at(i)).Normalized();
      if (in == Vector3{} || out == Vector3{}) Fail(d, fmt::format("corner {} stands on its neighbour", i));
      // Signed angle from the incoming to the outgoing direction, positive for a right-hand bend.
      const float angle = std::atan2(out.Dot(RightOf(in)), out.Dot(in));
      if (std::abs(angle) > 175 * engine::kDeg2Rad) Fail(d, fmt::format("corner {} turns back on itself", i));
      turn[i] = angle;
      // Distance from the corner at which the arc touches both straights: a radius of 20 m and a
      // 90 degree turn give 20 * tan(45) = 20 m. It grows without bound towards 180 degrees, hence
      // the limit of 175 above.
      tangent[i] = c[i].radius * std::tan(std::abs(angle) / 2);
    }
    const std::size_t segments = d.closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      const float length = Vector3::Distance(at(i), at(i + 1));
      if (tangent[i] + tangent[(i + 1) % n] > length)
        Fail(d, fmt::format("the bends of corners {} and {} need {:.0f} m between them but have {:.0f} m", i,
                            (i + 1) % n, tangent[i] + tangent[(i + 1) % n], length));
    }
    // A closed line starts halfway along its first straight, an open one at its first corner.
    const Vector3 start = d.closed ? (at(0) + at(1)) * 0.5f : at(0);
    Vector3 cursor = start;
    const std::size_t first = 1, last = d.closed ? n : n - 1;
    // Corner 0 of a closed line comes last, as k = n, because the line starts between corners 0
    // and 1. The apexes are thereby stored in order of distance, which Interpolate needs.
    for (std::size_t k = first; k <= last; ++k) {
      const std::size_t i = k % n;
      const Vector3 in = (at(i) - at(i + n - 1)).Normalized();
      const Vector3 entry = at(i) - in * tangent[i];
      Straight(cursor, entry);
      // The last tangent is 0, so the straight runs up to the corner itself, and its end point has
      // to be added here.
      if (!d.closed && k == last) {
        Add(at(i), in, 0);
        apexes.push_back({points.back().distance, c[i].y, 0, c[i].width.value_or(d.width) / 2});
        break;
      }
      const float sign = turn[i] > 0 ? 1.0f : -1.0f;
      const float sweep = std::abs(turn[i]);
      const float r = c[i].radius;
      // Steps are at most 2 m and at most 3 degrees. Below a radius of about 38 m the angle
      // decides: 90 degrees takes about 30 steps at 20 m, while at 100 m the length asks for 79.
      const int steps = std::max(1, static_cast<int>(std::ceil(std::max(sweep * r / kArcStep, sweep / (3 * engine::kDeg2Rad)))));
      const Vector3 side = RightOf(in) * sign;
      float apexDistance = 0;
      for (int s = 0; s < steps; ++s) {
        const float phi = sweep * static_cast<float>(s) / steps;
        const Vector3 p = entry + (in * std::sin(phi) + side * (1 - std::cos(phi))) * r;
        const Vector3 forward = (in * std::cos(phi) + side * std::sin(phi)).Normalized();
        Add(p, forward, sign / r);
        if (s == steps / 2) apexDistance = points.back().distance;
      }
      // The sign makes a positive bank lift the outer edge in either direction: the left one in a
      // right-hand bend, the right one in a left-hand bend.
      apexes.push_back({apexDistance, c[i].y, sign * c[i].bank * engine::kDeg2Rad, c[i].width.value_or(d.width) / 2});
      const Vector3 out = (at(i + 1) - at(i)).Normalized();
      cursor = at(i) + out * tangent[i];
    }
    if (d.closed) {
      Straight(cursor, start);
    } else {
      // The loop starts at corner 1, so the start of an open line gets its apex here, at the front
      // to keep the order.
      apexes.insert(apexes.begin(), {0, c[0].y, 0, c[0].width.value_or(d.width) / 2});
    }
  }
};

// Linear between apexes; a closed line wraps from the last apex to the first.
Apex Interpolate(const std::vector<Apex>& apexes, float distance, float length, bool closed) {
  if (apexes.size() == 1) return apexes.front();
  std::size_t next = 0;
  while (next < apexes.size() && apexes[next].distance <= distance) ++next;
  Apex a, b;
  float span, into;
  // Before the first apex or after the last. On a closed 1000 m line with apexes at 100 and 900,
  // distance 50 lies 150 into a span of 200, so t is 0.75.
  if (next == 0 || next == apexes.size()) {
    if (!closed) return next == 0 ? apexes.front() : apexes.back();
    a = apexes.back();
    b = apexes.front();
    span = b.distance + length - a.distance;
    into = distance >= a.distance ? distance - a.distance : distance + length - a.distance;
  } else {
    a = apexes[next - 1];
    b = apexes[next];
    span = b.distance - a.distance;
    into = distance - a.distance;
  }
  const float t = span > 0 ? std::clamp(into / span, 0.0f, 1.0f) : 0.0f;
  return {distance, a.y + (b.y - a.y) * t, a.roll + (b.roll - a.roll) * t,
          a.halfWidth + (b.halfWidth - a.halfWidth) * t};
}

bool Covers(float from, float to, float distance) { return distance >= from && distance <= to; }

// Triangles grouped by material while the mesh is built.
struct MeshParts {
  struct Part {
    std::vector<Vector3> vertices, normals;
    std::vector<std::uint32_t> indices;
  };
  // Ordered by name, so Finish lays out the submeshes in the same order whatever the order of the
  // quads.
  std::map<std::string, Part> parts;
  // Room made in each part as it is first used: the most quads one material can take,
  // so that no part is copied as it grows (only the pages written are ever touched).
  std::size_t quadsPerPart = 0;

  // A quad a-b-c-d, counter-clockwise seen from the side it faces.
  void Quad(const std::string& material, Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    auto [at, added] = parts.try_emplace(material);
    Part& part = at->second;
    if (added) {
      part.vertices.reserve(quadsPerPart * 4);
      part.normals.reserve(quadsPerPart * 4);
      part.indices.reserve(quadsPerPart * 6);
    }
    const Vector3 normal = (b - a).Cross(d - a).Normalized();
    // Each quad adds four vertices of its own, so the third in a part starts at 8 and gives the
    // triangles 8-9-10 and 8-10-11.
    const auto base = static_cast<std::uint32_t>(part.vertices.size());
    for (Vector3 v : {a, b, c, d}) {
      part.vertices.push_back(v);
      part.normals.push_back(normal);
    }
    part.indices.insert(part.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  TrackMesh Finish() {
    TrackMesh mesh;
    std::size_t vertices = 0, indices = 0;
    for (const auto& [material, part] : parts) {
      vertices += part.vertices.size();
      indices += part.indices.size();
    }
    mesh.vertices.reserve(vertices);
    mesh.normals.reserve(vertices);
    mesh.indices.reserve(indices);
    for (auto& [material, part] : parts) {
      Submesh s;
      s.material = material;
      s.firstVertex = static_cast<std::uint32_t>(mesh.vertices.size());
      s.vertexCount = static_cast<std::uint32_t>(part.vertices.size());
      s.firstIndex = static_cast<std::uint32_t>(mesh.indices.size());
      s.indexCount = static_cast<std::uint32_t>(part.indices.size());
      // Parts count indices from their own first vertex. If 400 vertices are already in the mesh,
      // local index 3 becomes 403, so firstVertex is taken before this part's vertices go in.
      for (std::uint32_t i : part.indices) mesh.indices.push_back(i + s.firstVertex);
      mesh.vertices.insert(mesh.vertices.end(), part.vertices.begin(), part.vertices.end());
      mesh.normals.insert(mesh.normals.end(), part.normals.begin(), part.normals.end());
      mesh.submeshes.push_back(s);
    }
    return mesh;
  }
};

}  // namespace

std::vector<Vector3> TrackMesh::VerticesOf(const Submesh& s) const {
  return {vertices.begin() + s.firstVertex, vertices.begin() + s.firstVertex + s.vertexCount};
}

std::vector<std::uint32_t> TrackMesh::IndicesOf(const Submesh& s) const {
  std::vector<std::uint32_t> local;
  local.reserve(s.indexCount);
  for (std::uint32_t k = 0; k < s.indexCount; ++k) local.push_back(indices[s.firstIndex + k] - s.firstVertex);
  return local;
}

// Finds the index among the line's points and uses it on samples, which works only while the two
// lists run in step. Nothing is interpolated.
const TrackSample& Track::SampleAt(float distance) const {
  const auto& points = line.Points();
  auto it = std::upper_bound(points.begin(), points.end(), line.Wrap(distance),
                             [](float d, const Race::LinePoint& q) { return d < q.distance; });
  const std::size_t i = it == points.begin() ? 0 : static_cast<std::size_t>(it - points.begin()) - 1;
  return samples[i];
}

Vector3 Track::RoadPoint(float distance, float lateral) const {
  const Race::LinePoint p = line.At(distance);
  // Positive roll lowers the right: at 0.1 rad, 5 m to the right lies 0.50 m down and 5 m to the
  // left 0.50 m up. Position is interpolated, while roll steps from sample to sample.
  return p.position + p.right * lateral + Vector3{0, -std::tan(SampleAt(distance).roll) * lateral, 0};
}

std::shared_ptr<const Track> BuildTrack(TrackDefinition d) {
  LineBuilder builder{d, {}, {}};
  builder.Build();
  // Caught here so that the message names the file; the DrivingLine constructor would throw a
  // plain invalid_argument.
  if (builder.points.size() < 2) Fail(d, "the centre line is too short");
  auto track = std::make_shared<Track>();
  // Heights, widths and banking between the apexes.
  const float length = d.closed ? builder.points.back().distance +
                                      Vector3::Distance(builder.points.back().position, builder.points.front().position)
                                : builder.points.back().distance;
  // LinePoint has no place for banking, so it waits here until the samples are filled.
  std::vector<float> rolls;
  for (auto& p : builder.points) {
    const Apex a = Interpolate(builder.apexes, p.distance, length, d.closed);
    p.position.y = a.y;
    p.halfWidth = a.halfWidth;
    rolls.push_back(a.roll);
  }
  track->line = Race::DrivingLine(builder.points, d.closed);
  track->brakingBoards = BrakingBoardsFor(track->line);
  const float L = track->line.Length();

  for (const auto& c : d.checkpoints) {
    float distance = c.distance;
    // A finish at 0 on a closed track means the end of the lap. Moved to the line's length, it can
    // pass the grid and order checks below.
    if (c.finish && d.closed && distance == 0) distance = L;
    if (distance < 0 || distance > L)
      Fail(d, fmt::format("checkpoint {} at {:.0f} m lies beyond the track's {:.0f} m", c.position, distance, L));
    if (distance <= d.gridDistance)
      Fail(d, fmt::format("checkpoint {} at {:.0f} m lies behind the grid at {:.0f} m", c.position, distance, d.gridDistance));
    if (!track->checkpointDistances.empty() && distance <= track->checkpointDistances.back())
      Fail(d, fmt::format("checkpoint {} at {:.0f} m does not come after the one before it", c.position, distance));
    track->checkpointDistances.push_back(distance);
  }
  if (d.gridDistance < 0 || d.gridDistance > L) Fail(d, fmt::format("the grid at {:.0f} m lies off the track", d.gridDistance));
  if (d.lightsDistance < 0 || d.lightsDistance > L) Fail(d, fmt::format("the start lights at {:.0f} m lie off the track", d.lightsDistance));
  auto checkStretch = [&](float to, const std::string& what) {
    // Only the far end is tested, since ParseTrack already requires 0 <= from < to. A stretch
    // across the start of a closed line therefore has to be given as two.
    if (to > L) Fail(d, fmt::format("{} runs to {:.0f} m, beyond the track's {:.0f} m", what, to, L));
  };
  for (const auto& z : d.penaltyZones) checkStretch(z.to, fmt::format("penalty zone {}", z.id));
  for (std::size_t i = 0; i < d.sides.size(); ++i) checkStretch(d.sides[i].to, fmt::format("side {}", i));
  for (std::size_t i = 0; i < d.kerbs.size(); ++i) checkStretch(d.kerbs[i].to, fmt::format("kerb {}", i));

  // What stands beside the road at each sample.
  const auto& points = track->line.Points();
  for (std::size_t i = 0; i < points.size(); ++i) {
    TrackSample s;
    s.roll = rolls[i];
    for (int side = 0; side < 2; ++side) {
      s.runOff[side] = d.runOff;
      s.runOffMaterial[side] = d.runOffMaterial;
      s.barrier[side] = d.barrier;
    }
    const float at = points[i].distance;
    for (const auto& run : d.sides) {
      if (!Covers(run.from, run.to, at)) continue;
      for (TrackSide side : run.sides) {
        const int k = side == TrackSide::Left ? 0 : 1;
        // Unset fields leave the earlier value alone, so runs can overlap: a later one in the list
        // overrides just what it names.
        if (run.runOff) s.runOff[k] = *run.runOff;
        if (run.runOffMaterial) s.runOffMaterial[k] = *run.runOffMaterial;
        if (run.barrier) s.barrier[k] = *run.barrier;
      }
    }
    for (const auto& kerb : d.kerbs)
      if (Covers(kerb.from, kerb.to, at))
        for (TrackSide side : kerb.sides) s.kerb[side == TrackSide::Left ? 0 : 1] = true;
    // Inside a bend the run-off stops short of the bend's centre, so it never folds over.
    const float k = points[i].curvature;
    if (k != 0) {
      const int inner = k > 0 ? 1 : 0;
      // A radius of 20 m with a half width of 5 m leaves 20 - 5 - 2 = 13 m, so a run-off of 30 m
      // is cut to 13.
      const float room = 1.0f / std::abs(k) - points[i].halfWidth - 2.0f;
      s.runOff[inner] = std::max(1.0f, std::min(s.runOff[inner], room));
    }
    track->samples.push_back(s);
  }

  // The mesh: road, kerbs, run-off and barriers between each sample and the next.
  MeshParts parts;
  const std::size_t n = points.size();
  const std::size_t quads = d.closed ? n : n - 1;
  // A material may be the asphalt, or every side's run-off and barrier (three faces) at once.
  parts.quadsPerPart = quads * 8;
  auto edges = [&](std::size_t i, int side) {
    // Road edge, kerb edge, barrier foot; side 0 is left (negative lateral).
    const auto& p = points[i];
    const auto& s = track->samples[i];
    const float dir = side == 0 ? -1.0f : 1.0f;
    const float lift = -std::tan(s.roll) * dir * p.halfWidth;
    const Vector3 up{0, 1, 0};
    const Vector3 road = p.position + p.right * (dir * p.halfWidth) + up * lift;
    const Vector3 kerb = road + p.right * (dir * (s.kerb[side] ? kKerbWidth : 0)) + up * (s.kerb[side] ? 0.02f : 0);
    // Run-off is measured from the road's edge, not the kerb's, and stays level outwards instead
    // of following the banking.
    const Vector3 foot = road + p.right * (dir * s.runOff[side]);
    return std::array<Vector3, 3>{road, kerb, foot};
  };
  for (std::size_t i = 0; i < quads; ++i) {
    const std::size_t j = (i + 1) % n;
    const auto l0 = edges(i, 0), l1 = edges(j, 0), r0 = edges(i, 1), r1 = edges(j, 1);
    parts.Quad("Asphalt", l0[0], l1[0], r1[0], r0[0]);
    for (int side = 0; side < 2; ++side) {
      const auto& a = side == 0 ? l0 : r0;
      const auto& b = side == 0 ? l1 : r1;
      const auto& s = track->samples[i];
      // Quads face up; the left side runs outwards the other way round.
      auto ground = [&](const std::string& m, Vector3 a0, Vector3 a1, Vector3 b0, Vector3 b1) {
        if (side == 0)
          parts.Quad(m, a1, b1, b0, a0);
        else
          parts.Quad(m, a0, b0, b1, a1);
      };
      // Where a kerb begins or ends one of the two edges is a point: the kerb is then a
      // triangle, and the run-off beside it meets its edge, so the ground stays whole.
      if (s.kerb[side] || track->samples[j].kerb[side]) ground("Kerb", a[0], a[1], b[0], b[1]);
      // The material comes from the sample at the near end, so a change takes effect from that
      // sample on.
      ground(s.runOffMaterial[side], a[1], a[2], b[1], b[2]);
      // The barrier: an inner face, a top and an outer face.
      const Vector3 out = (side == 0 ? -points[i].right : points[i].right) * kBarrierThickness;
      const Vector3 outB = (side == 0 ? -points[j].right : points[j].right) * kBarrierThickness;
      const Vector3 h{0, d.barrierHeight, 0}, sink{0, -0.3f, 0};
      const std::string& m = s.barrier[side];
      const Vector3 a0 = a[2] + sink, a1 = a[2] + h, b0 = b[2] + sink, b1 = b[2] + h;
      if (side == 0) {
        parts.Quad(m, a0, b0, b1, a1);
        parts.Quad(m, a1, b1, b1 + outB, a1 + out);
        parts.Quad(m, a0 + out, a1 + out, b1 + outB, b0 + outB);
      } else {
        parts.Quad(m, a0, a1, b1, b0);
        parts.Quad(m, a1, a1 + out, b1 + outB, b1);
        parts.Quad(m, a0 + out, b0 + outB, b1 + outB, a1 + out);
      }
    }
  }
  track->mesh = parts.Finish();
  // The barrier feet sunk 0.3 m count too: a flat track at height 0 gives a land height of -1.3 m.
  float lowest = track->mesh.vertices.empty() ? 0.0f : track->mesh.vertices.front().y;
  for (const Vector3& v : track->mesh.vertices) lowest = std::min(lowest, v.y);
  track->landHeight = lowest - 1.0f;
  track->definition = std::move(d);
  return track;
}

std::shared_ptr<const Track> LoadTrack(const std::filesystem::path& file) { return BuildTrack(ReadTrackFile(file)); }

}  // namespace Redirar
