/*
 * Turns a JSON description of models into glTF text held in memory. Each entry of the list has its
 * materials read first, since the shapes of its nodes look them up by name; then every node's
 * shapes are gathered into one mesh part per material, and the finished scene is written out as
 * text. Geometry is worked out in the game's axes and mirrored into glTF's only when parts and
 * node placements enter the tinygltf model. A description that is refused throws, which abandons
 * the whole list and not just the model at fault.
 */
#include "model_builder.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "commands.h"
#include "engine/math.h"

namespace tools {

namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using nlohmann::json;

// A float as the double that prints as its shortest decimal, so the file reads 0.15
// where the description says 0.15.
double Tidy(float f) {
  char text[32];
  // The text has no terminator, so its end is passed on to from_chars. A plain cast of 0.15f would
  // print as 0.15000000596046448.
  const auto end = std::to_chars(text, text + sizeof text, f).ptr;
  double d = 0;
  std::from_chars(text, end, d);
  return d;
}

// Never returns, so the checks below can go on to use a value straight after testing it, without
// an else.
[[noreturn]] void Fail(const std::string& what) { throw CommandError("Model description: " + what); }

// Callers pass a null for a required key that is missing, so a missing value is refused here too,
// as not a number.
float Number(const json& j, const std::string& what) {
  if (!j.is_number()) Fail(what + " is not a number");
  return j.get<float>();
}

// Only an absent key gets the fallback; a key that is there but malformed, null included, is an
// error.
Vector3 Vec3(const json& o, const char* key, Vector3 fallback, const std::string& what) {
  if (!o.contains(key)) return fallback;
  const json& v = o[key];
  if (!v.is_array() || v.size() != 3) Fail(what + "'s " + key + " is not three numbers");
  return {Number(v[0], what), Number(v[1], what), Number(v[2], what)};
}

// Demands exactly `size` entries, and passes each through float and Tidy so the file shows the
// short decimal.
std::vector<double> Numbers(const json& v, std::size_t size, const std::string& what) {
  if (!v.is_array() || v.size() != size) Fail(what + " is not " + std::to_string(size) + " numbers");
  std::vector<double> out;
  for (const json& n : v) out.push_back(Tidy(Number(n, what)));
  return out;
}

// The stretch of the model that a plan texture covers: z from tail to nose, x from -halfWidth to
// halfWidth. SkinUv divides by both extents, so Build refuses a rect where either is not above 0.
struct PaintRect {
  float tail = 0, nose = 1, halfWidth = 1;
};

// One mesh part being built: the boxes of one material in one node.
struct Part {
  int material = 0;
  // One entry per corner in each of positions, normals and uvs, which must grow together;
  // `indices` refers to all three at once, three to a triangle.
  std::vector<Vector3> positions, normals;
  std::vector<Vector2> uvs;
  std::vector<std::uint32_t> indices;
};

// How a material's skin texture lies on its corners: wrapped round each shape, from above
// over the paint rect in model space (through the node's own placement), or across the
// face of a wheel in the node's own y and z, the texture's circle filling `radius`.
struct UvMapping {
  enum Kind { Wrap, Plan, Face } kind = Wrap;
  float radius = 1;
};

// `p` is in the node's space and `wrap` is the shape's own answer, used as it is for Wrap. For
// Plan, with tail -2, nose 2 and halfWidth 1, a point at x 0.5, z 1 in the model gets u = (2 - 1)
// / 4 = 0.25 and v = (0.5 + 1) / 2 = 0.75.
Vector2 SkinUv(Vector3 p, Vector2 wrap, const UvMapping& mapping, const PaintRect& rect, Vector3 nodeAt,
               Quaternion nodeTurn, Vector3 nodeScale) {
  // The node's origin lands on the texture's middle, and y = radius on its top edge, v = 0. x
  // plays no part, so both sides of a wheel get the same picture.
  if (mapping.kind == UvMapping::Face)
    return {0.5f - 0.5f * p.z / mapping.radius, 0.5f - 0.5f * p.y / mapping.radius};
  if (mapping.kind == UvMapping::Wrap) return wrap;
  // Scale, then turn, then move: the order in which glTF applies a node's placement, so the
  // texture position matches where the corner ends up.
  const Vector3 m = nodeAt + nodeTurn * p.Scale(nodeScale);
  return {(rect.nose - m.z) / (rect.nose - rect.tail), (m.x + rect.halfWidth) / (2 * rect.halfWidth)};
}

// Appends triangle (a, b, c) counter-clockwise seen from the side `outward` points to.
void AddTriangle(Part& part, std::uint32_t a, std::uint32_t b, std::uint32_t c, Vector3 outward) {
  // The cross product of two edges points to the side from which a, b, c run counter-clockwise. If
  // it points against `outward`, swapping two corners turns the triangle round; one without area
  // keeps its order.
  const Vector3 pa = part.positions[a], pb = part.positions[b], pc = part.positions[c];
  const Vector3 e1 = pb - pa, e2 = pc - pa;
  const Vector3 cross{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
  if (cross.x * outward.x + cross.y * outward.y + cross.z * outward.z < 0) std::swap(b, c);
  for (std::uint32_t k : {a, b, c}) part.indices.push_back(k);
}

// One shape of a node: a box, or a cylinder standing on its own y axis; `taper` scales
// the top end (+y) in x and z, so a box becomes a wedge and a cylinder a cone.
struct Shape {
  // `at` is the middle of the shape and `half` its half sizes, both in the node's space. The
  // taper's x scales the shape's x and its y scales the shape's z.
  Vector3 at, half;
  Quaternion turn;
  Vector2 taper{1, 1};
  bool cylinder = false;
  int segments = 16;
};

// The unit cube's faces through the box's placement in its node, in the game's axes; the
// skin's texture wraps each side unless the material lies it otherwise.
void AddBox(Part& part, const Shape& s, const UvMapping& plan, const PaintRect& rect, Vector3 nodeAt, Quaternion nodeTurn,
            Vector3 nodeScale) {
  // Each face gets four corners of its own, 24 a box, because neighbouring faces need different
  // normals at the same place.
  const bool tapered = s.taper.x != 1 || s.taper.y != 1;
  // Taper comes first, in unit-cube space, then size, turn and position. With a half width of 2
  // and a taper of 0.5, the bottom reaches x = 2 and the top x = 1.
  auto corner = [&](Vector3 local) {
    if (local.y > 0) local = {local.x * s.taper.x, local.y, local.z * s.taper.y};
    return s.at + s.turn * local.Scale(s.half);
  };
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a)
    for (float sign : {-1.0f, 1.0f}) {
      const Vector3 normal = axes[a] * sign;
      // Taking the next two axes in cyclic order makes u x v point along +axes[a]. The index
      // orders at the end of the loop rely on this.
      const Vector3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
      const auto base = static_cast<std::uint32_t>(part.positions.size());
      Vector3 faceNormal = s.turn * normal;
      if (tapered) {
        // A slanted side's normal, from its own corners.
        const Vector3 p0 = corner(normal - u - v), p1 = corner(normal + u - v), p3 = corner(normal - u + v);
        const Vector3 e1 = p1 - p0, e2 = p3 - p0;
        Vector3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        // A top tapered down to a line or a point has no area and so no cross product to
        // normalise; it keeps the straight normal.
        if (n.Magnitude() > 1e-9f) {
          n = n.Normalized();
          // The corners already include the shape's turn, so this normal does too. The cross
          // product does not follow `sign`, so the untapered normal decides which way is out.
          faceNormal = n.x * faceNormal.x + n.y * faceNormal.y + n.z * faceNormal.z < 0 ? -n : n;
        }
      }
      for (auto [su, sv] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
        const Vector3 local = normal + u * su + v * sv;
        const Vector3 p = corner(local);
        part.positions.push_back(p);
        part.normals.push_back(faceNormal);
        part.uvs.push_back(SkinUv(p, {0.5f - 0.5f * local.z, 0.5f - 0.5f * local.y}, plan, rect, nodeAt, nodeTurn,
                                  nodeScale));
      }
      // Counter-clockwise seen from outside, whichever way the face looks.
      if (sign > 0)
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) part.indices.push_back(base + k);
      else
        for (std::uint32_t k : {0u, 2u, 1u, 0u, 3u, 2u}) part.indices.push_back(base + k);
    }
}

// A cylinder (or cone) round its y axis: a smooth side of `segments` faces and a flat cap
// at each end that has width.
void AddCylinder(Part& part, const Shape& s, const UvMapping& plan, const PaintRect& rect, Vector3 nodeAt, Quaternion nodeTurn,
                 Vector3 nodeScale) {
  // Adds one corner from unit-cylinder space and returns its index. Only corners with y above 0
  // are tapered, and the normal is turned but not scaled, so callers must allow for the half sizes
  // themselves.
  auto add = [&](Vector3 local, Vector3 normal, Vector2 wrap) {
    const float widen = local.y > 0 ? 1.0f : 0.0f;
    const Vector3 scaled{local.x * (widen ? s.taper.x : 1.0f), local.y, local.z * (widen ? s.taper.y : 1.0f)};
    const Vector3 p = s.at + s.turn * scaled.Scale(s.half);
    part.positions.push_back(p);
    part.normals.push_back((s.turn * normal).Normalized());
    part.uvs.push_back(SkinUv(p, wrap, plan, rect, nodeAt, nodeTurn, nodeScale));
    return static_cast<std::uint32_t>(part.positions.size() - 1);
  };
  const int n = std::max(3, s.segments);
  const float pi = 3.14159265f;
  std::vector<std::uint32_t> low, high;
  // Runs to n inclusive: the first column is repeated at the end with u = 1, so 16 segments make
  // 17 columns. Sharing the first column would run the texture backwards across the last segment.
  for (int i = 0; i <= n; ++i) {
    const float angle = 2 * pi * static_cast<float>(i) / static_cast<float>(n);
    const float c = std::cos(angle), sn = std::sin(angle);
    // The side's normal in the shape's own space: across its slant, through the half sizes.
    const float slant = (1 - (s.taper.x + s.taper.y) / 2) / 2;
    // `slant` is how much the radius shrinks per unit of y: 0 for a straight cylinder, 0.5 for a
    // full cone, with the two tapers averaged. Dividing by the half sizes, not multiplying, keeps
    // the normal square to the side when they differ.
    const Vector3 normal =
        Vector3{c / s.half.x, slant * (c * c + sn * sn) / s.half.y, sn / s.half.z}.Normalized();
    const float u = static_cast<float>(i) / static_cast<float>(n);
    low.push_back(add({c, -1, sn}, normal, {u, 1}));
    high.push_back(add({c, 1, sn}, normal, {u, 0}));
  }
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The direction through the middle of the segment, which AddTriangle uses to settle the
    // winding of both halves.
    const Vector3 out = s.turn * Vector3{std::cos(2 * pi * (i + 0.5f) / n), 0, std::sin(2 * pi * (i + 0.5f) / n)};
    AddTriangle(part, low[k], low[k + 1], high[k + 1], out);
    AddTriangle(part, low[k], high[k + 1], high[k], out);
  }
  for (float end : {-1.0f, 1.0f}) {
    if (end > 0 && s.taper.x == 0 && s.taper.y == 0) continue;  // a cone's point has no cap
    const Vector3 up{0, end, 0};
    // Caps add their own corners and do not reuse the side's, because their normals point straight
    // along the axis. With both caps, a cylinder of 16 segments has 34 + 36 = 70 corners.
    const std::uint32_t middle = add(up, up, {0.5f, 0.5f});
    std::vector<std::uint32_t> ring;
    for (int i = 0; i <= n; ++i) {
      const float angle = 2 * pi * static_cast<float>(i) / static_cast<float>(n);
      ring.push_back(add({std::cos(angle), end, std::sin(angle)}, up,
                         {0.5f + 0.5f * std::cos(angle), 0.5f + 0.5f * std::sin(angle)}));
    }
    for (int i = 0; i < n; ++i)
      AddTriangle(part, middle, ring[static_cast<std::size_t>(i)], ring[static_cast<std::size_t>(i) + 1], s.turn * up);
  }
}

// Appends `bytes` to the buffer as a view of its own, four-byte aligned.
int AddView(tinygltf::Model& m, const void* bytes, std::size_t size, int target) {
  // Build must have created buffer 0 before the first call. A cone of 3 segments alone in its part
  // has 27 indices, 54 bytes, so two zero bytes go in before the next view; byteLength leaves such
  // padding out.
  std::vector<unsigned char>& data = m.buffers[0].data;
  while (data.size() % 4) data.push_back(0);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = data.size();
  view.byteLength = size;
  view.target = target;
  const auto* p = static_cast<const unsigned char*>(bytes);
  data.insert(data.end(), p, p + size);
  m.bufferViews.push_back(view);
  return static_cast<int>(m.bufferViews.size() - 1);
}

// Returns the new accessor's index. It is also the last in the list, which AddPrimitive uses to
// set the bounds.
int AddAccessor(tinygltf::Model& m, int view, int componentType, int type, std::size_t count) {
  tinygltf::Accessor a;
  a.bufferView = view;
  a.byteOffset = 0;
  a.componentType = componentType;
  a.type = type;
  a.count = count;
  m.accessors.push_back(a);
  return static_cast<int>(m.accessors.size() - 1);
}

// glTF's axes have the model's left on +X: x and the triangles' winding are mirrored.
void AddPrimitive(tinygltf::Model& m, tinygltf::Mesh& mesh, const Part& part) {
  std::vector<float> positions, normals, uvs;
  // glTF requires the smallest and largest position on a POSITION accessor. They are taken from
  // the mirrored values, so they describe what is really in the buffer.
  std::vector<double> low{1e30, 1e30, 1e30}, high{-1e30, -1e30, -1e30};
  for (std::size_t i = 0; i < part.positions.size(); ++i) {
    const Vector3 p{-part.positions[i].x, part.positions[i].y, part.positions[i].z};
    const float coords[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      positions.push_back(coords[k]);
      low[static_cast<std::size_t>(k)] = std::min(low[static_cast<std::size_t>(k)], Tidy(coords[k]));
      high[static_cast<std::size_t>(k)] = std::max(high[static_cast<std::size_t>(k)], Tidy(coords[k]));
    }
    normals.insert(normals.end(), {-part.normals[i].x, part.normals[i].y, part.normals[i].z});
    uvs.insert(uvs.end(), {part.uvs[i].x, part.uvs[i].y});
  }
  // Checked before the indices are narrowed, since a larger one would silently wrap to another
  // corner. The limit is per material and node, so a big node can be split.
  if (part.positions.size() > 65536) Fail("a mesh part has more corners than 16-bit indices reach");
  std::vector<std::uint16_t> indices;
  // Each triangle (a, b, c) is written as (a, c, b): mirroring x alone would turn it inside out.
  for (std::size_t i = 0; i < part.indices.size(); i += 3)
    for (std::size_t k : {0u, 2u, 1u}) indices.push_back(static_cast<std::uint16_t>(part.indices[i + k]));
  tinygltf::Primitive p;
  p.mode = TINYGLTF_MODE_TRIANGLES;
  p.material = part.material;
  const std::size_t n = part.positions.size();
  p.attributes["POSITION"] = AddAccessor(
      m, AddView(m, positions.data(), positions.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER),
      TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
  // Has to come before the next AddAccessor call, while the position accessor is still the last
  // one.
  m.accessors.back().minValues = low;
  m.accessors.back().maxValues = high;
  p.attributes["NORMAL"] = AddAccessor(
      m, AddView(m, normals.data(), normals.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER),
      TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
  p.attributes["TEXCOORD_0"] =
      AddAccessor(m, AddView(m, uvs.data(), uvs.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER),
                  TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, n);
  p.indices = AddAccessor(
      m, AddView(m, indices.data(), indices.size() * sizeof(std::uint16_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
      TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, indices.size());
  mesh.primitives.push_back(p);
}

// Builds one model from its description and returns its file name with the glTF text; nothing is
// written to disk here. Materials must be complete before the nodes, as shapes find both their
// index and their mapping through them.
BuiltModel Build(const json& d) {
  if (!d.is_object() || !d.contains("file") || !d["file"].is_string()) Fail("a model has no file");
  const std::string file = d["file"];
  // The name has to be relative and end in .gltf, and two dots in a row are refused anywhere, even
  // in a..b.gltf. The empty test stands before front(), which needs at least one character.
  if (file.find("..") != std::string::npos || file.empty() || file.front() == '/' || !file.ends_with(".gltf"))
    Fail("refused model file " + file);
  PaintRect rect;
  if (d.contains("paintRect")) {
    const json& r = d["paintRect"];
    // A paintRect must give all three numbers; the defaults apply only when it is left out
    // altogether.
    rect = {Number(r.value("tail", json()), file + "'s paintRect"), Number(r.value("nose", json()), file + "'s paintRect"),
            Number(r.value("halfWidth", json()), file + "'s paintRect")};
    if (rect.nose <= rect.tail || rect.halfWidth <= 0) Fail(file + "'s paintRect is empty");
  }

  tinygltf::Model m;
  m.asset.version = "2.0";
  m.asset.generator = "redirar-tool models";
  m.buffers.emplace_back();
  std::map<std::string, int> materials;
  // Runs parallel to m.materials, so a material's index finds its mapping as well.
  std::vector<UvMapping> plan;
  for (const json& mat : d.value("materials", json::array())) {
    const std::string name = mat.value("name", "");
    if (name.empty() || materials.contains(name)) Fail(file + " has a material without a name of its own");
    const std::string what = file + "'s material " + name;
    tinygltf::Material out;
    out.name = name;
    out.doubleSided = true;
    out.pbrMetallicRoughness.baseColorFactor = Numbers(mat.value("color", json()), 4, what + "'s color");
    // glTF takes a missing metallicFactor as 1, fully metallic, so 0 is set explicitly.
    out.pbrMetallicRoughness.metallicFactor = 0;
    out.pbrMetallicRoughness.roughnessFactor = 0.8;
    if (mat.contains("emissive")) out.emissiveFactor = Numbers(mat["emissive"], 3, what + "'s emissive");
    // glTF leaves `extras` to the application. Each key is written only when the description asks
    // for it, and a material with none gets no extras.
    tinygltf::Value::Object extras;
    if (mat.contains("chequer")) extras["chequer"] = tinygltf::Value(Tidy(Number(mat["chequer"], what + "'s chequer")));
    if (mat.contains("chequerColor")) {
      tinygltf::Value::Array c;
      for (double v : Numbers(mat["chequerColor"], 4, what + "'s chequerColor")) c.emplace_back(v);
      extras["chequerColor"] = tinygltf::Value(c);
    }
    if (mat.contains("skin")) extras["skin"] = tinygltf::Value(mat.value("skin", std::string()));
    if (mat.value("skinColor", false)) extras["skinColor"] = tinygltf::Value(true);
    if (!extras.empty()) out.extras = tinygltf::Value(extras);
    const std::string uv = mat.value("uv", "box");
    if (uv != "box" && uv != "plan" && uv != "face") Fail(what + " has an unknown uv \"" + uv + "\"");
    UvMapping mapping{uv == "plan" ? UvMapping::Plan : uv == "face" ? UvMapping::Face : UvMapping::Wrap, 1};
    if (mapping.kind == UvMapping::Face) {
      // Required for "face" and for no other uv, because SkinUv divides by it.
      mapping.radius = Number(mat.value("faceRadius", json()), what + "'s faceRadius");
      if (mapping.radius <= 0) Fail(what + "'s faceRadius is not above 0");
    }
    plan.push_back(mapping);
    // The index is taken before the push, so it is the place the material is about to fill.
    materials[name] = static_cast<int>(m.materials.size());
    m.materials.push_back(out);
  }

  m.scenes.emplace_back();
  m.defaultScene = 0;
  for (const json& n : d.value("nodes", json::array())) {
    const std::string name = n.value("name", "");
    if (name.empty()) Fail(file + " has a node without a name");
    const std::string what = file + "'s node " + name;
    // The placement is used twice: written on the node below, and passed to the shapes so that
    // plan textures can be laid in model space. The corners themselves stay in the node's space.
    const Vector3 at = Vec3(n, "at", {}, what);
    const Quaternion turn = Quaternion::Euler(Vec3(n, "turn", {}, what));
    const Vector3 scale = Vec3(n, "scale", Vector3::One(), what);
    std::vector<Part> parts;
    for (const json& b : n.value("boxes", json::array())) {
      // A shape without a material looks up the empty name, which is never found because nameless
      // materials are refused above.
      const auto material = materials.find(b.value("material", ""));
      if (material == materials.end()) Fail(what + " has a box of no known material");
      // Shapes of one material share a part, so a node gets one primitive per material, in order
      // of first use.
      auto part = std::find_if(parts.begin(), parts.end(), [&](const Part& p) { return p.material == material->second; });
      if (part == parts.end()) {
        parts.push_back({material->second, {}, {}, {}, {}});
        // Found again after the push, which may move the vector's contents and leave old iterators
        // dangling.
        part = parts.end() - 1;
      }
      Shape shape;
      shape.at = Vec3(b, "at", {}, what);
      shape.turn = Quaternion::Euler(Vec3(b, "turn", {}, what));
      shape.half = Vec3(b, "half", {}, what);
      const std::string kind = b.value("shape", "box");
      if (kind != "box" && kind != "cylinder") Fail(what + " has a shape of unknown kind \"" + kind + "\"");
      shape.cylinder = kind == "cylinder";
      if (b.contains("taper")) {
        const std::vector<double> t = Numbers(b["taper"], 2, what + "'s taper");
        shape.taper = {static_cast<float>(t[0]), static_cast<float>(t[1])};
        if (t[0] < 0 || t[1] < 0 || t[0] > 4 || t[1] > 4) Fail(what + "'s taper is not between 0 and 4");
      }
      if (b.contains("segments")) {
        const float segments = Number(b["segments"], what + "'s segments");
        if (segments < 3 || segments > 64) Fail(what + "'s segments is not between 3 and 64");
        // A fraction is cut off: 12.7 gives 12 segments.
        shape.segments = static_cast<int>(segments);
      }
      // Also keeps AddCylinder's divisions by the half sizes away from zero.
      if (shape.half.x <= 0 || shape.half.y <= 0 || shape.half.z <= 0) Fail(what + " has a shape without size");
      const UvMapping& planned = plan[static_cast<std::size_t>(material->second)];
      if (shape.cylinder) AddCylinder(*part, shape, planned, rect, at, turn, scale);
      else AddBox(*part, shape, planned, rect, at, turn, scale);
    }
    tinygltf::Node node;
    node.name = name;
    // The same mirroring as for the corners: x changes sign in the position, y and z in the
    // rotation, and scale is unaffected. A value equal to its default is left out of the file.
    if (at != Vector3{}) node.translation = {Tidy(-at.x), Tidy(at.y), Tidy(at.z)};
    if (!(turn == Quaternion{})) node.rotation = {Tidy(turn.x), Tidy(-turn.y), Tidy(-turn.z), Tidy(turn.w)};
    if (scale != Vector3::One()) node.scale = {Tidy(scale.x), Tidy(scale.y), Tidy(scale.z)};
    // A node without shapes is still written, as a named placement with no mesh.
    if (!parts.empty()) {
      tinygltf::Mesh mesh;
      mesh.name = name;
      for (const Part& part : parts) AddPrimitive(m, mesh, part);
      node.mesh = static_cast<int>(m.meshes.size());
      m.meshes.push_back(mesh);
    }
    // Every node hangs directly from the scene, so a placement is never relative to another node.
    m.scenes[0].nodes.push_back(static_cast<int>(m.nodes.size()));
    m.nodes.push_back(node);
  }
  if (m.nodes.empty()) Fail(file + " has no nodes");

  std::ostringstream out;
  tinygltf::TinyGLTF writer;
  // Written as indented text, not as binary glTF, with the buffer embedded, so the string is the
  // whole model.
  if (!writer.WriteGltfSceneToStream(&m, out, true, false)) Fail(file + " could not be written");
  return {file, out.str()};
}

}  // namespace

// Parsing runs with exceptions off, so broken JSON comes back as a discarded value and gets the
// same error as a wrong layout. An empty list is accepted and gives an empty result; otherwise the
// models keep their order.
std::vector<BuiltModel> BuildModels(const std::string& description) {
  const json d = json::parse(description, nullptr, false);
  if (d.is_discarded() || !d.is_object() || !d.contains("models") || !d["models"].is_array())
    Fail("not a JSON object with a list of models");
  std::vector<BuiltModel> out;
  for (const json& model : d["models"]) out.push_back(Build(model));
  return out;
}

}  // namespace tools
