/*
 * Turns glTF text into a Model, or throws ModelError at the first rule it breaks. LoadModel finds
 * and reads the resource and passes the text to ParseModel, which checks size and nesting before
 * tinygltf sees it and then has a Reader convert the parsed file. Reader takes the materials, then
 * the nodes, and each node brings in the primitives of its mesh. Vertex and index data reach the
 * model only through Elements, which proves their bounds first.
 */
#include "engine/model.h"

#include <tiny_gltf.h>

#include <cmath>
#include <filesystem>
#include <cstring>
#include <limits>

#include "engine/resources.h"

namespace engine {

namespace {

// The library builds its values from the JSON recursively; a file nested deeper than
// any model needs is refused before it gets there, so no file can exhaust the stack.
constexpr int kMaxNesting = 32;

// Counts open brackets outside strings, without building anything. The 32nd level still passes and
// the 33rd returns true at once.
bool NestedTooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash cannot end the string, so in "a\"[" the bracket is still
      // text and is not counted.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxNesting) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Our files carry their buffer inside; no file may make the reader open another. Every
// file "exists", so that the library asks to read it and hears why it may not.
bool AnyFileExists(const std::string&, void*) { return true; }
std::string SamePath(const std::string& path, void*) { return path; }
// Returning false makes loading an external buffer fail, and the text added to err ends up in the
// ModelError that ParseModel throws.
bool NoFileRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  if (err) *err += "a model's buffer must be embedded, not in " + path + "\n";
  return false;
}
bool NoFileWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// Converts one parsed file. Its checks end in Fail, which does not return, so the code after a
// check may rely on what it proved.
class Reader {
 public:
  Reader(const tinygltf::Model& file, const std::string& source) : file_(file), source_(source) {}

  [[noreturn]] void Fail(const std::string& what) const { throw ModelError("Invalid model " + source_ + ": " + what); }

  // The bytes of accessor `index` as `count` elements of `components` values of
  // `componentSize` bytes each, `stride` apart; every byte of them inside its buffer.
  struct Span {
    const unsigned char* first = nullptr;
    std::size_t count = 0, stride = 0;
  };
  // Checks run from the accessor to its view to its buffer, so each index is proven before it is
  // used to look anything up. The pointer returned leads into the file's own buffer and lasts only
  // as long as that does.
  Span Elements(int index, int type, const std::vector<int>& componentTypes, int* componentType = nullptr) const {
    const std::string what = "accessor " + std::to_string(index);
    if (index < 0 || static_cast<std::size_t>(index) >= file_.accessors.size()) Fail(what + " does not exist");
    const tinygltf::Accessor& a = file_.accessors[static_cast<std::size_t>(index)];
    if (a.sparse.isSparse) Fail(what + " is sparse");
    if (a.type != type) Fail(what + " has the wrong type");
    bool known = false;
    for (int t : componentTypes) known = known || a.componentType == t;
    if (!known) Fail(what + " has the wrong component type");
    if (componentType) *componentType = a.componentType;
    // Refusing 0 here also keeps a.count - 1 below from wrapping round to a huge number.
    if (a.count == 0) Fail(what + " is empty");
    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= file_.bufferViews.size())
      Fail(what + " has no buffer view");
    const tinygltf::BufferView& view = file_.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= file_.buffers.size())
      Fail("buffer view " + std::to_string(a.bufferView) + " has no buffer");
    const std::vector<unsigned char>& buffer = file_.buffers[static_cast<std::size_t>(view.buffer)].data;
    // The length is compared with what is left after the offset; adding offset and length instead
    // could wrap for huge values and pass.
    if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset)
      Fail("buffer view " + std::to_string(a.bufferView) + " runs past its buffer");
    // Both codes already matched what the caller asked for, so the sizes looked up here are of
    // known kinds.
    const std::size_t element =
        static_cast<std::size_t>(tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type))) *
        static_cast<std::size_t>(tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType)));
    // A stride of 0 means the elements are packed end to end.
    const std::size_t stride = view.byteStride ? view.byteStride : element;
    if (stride < element) Fail("buffer view " + std::to_string(a.bufferView) + " has a stride shorter than an element");
    // Finds how many strides fit after the first element, dividing so that no product can
    // overflow. With 36 bytes, 12-byte elements and a stride of 12, (36 - 12) / 12 = 2, so a count
    // of 3 passes and 4 fails.
    if (a.byteOffset > view.byteLength || view.byteLength - a.byteOffset < element ||
        a.count - 1 > (view.byteLength - a.byteOffset - element) / stride)
      Fail(what + " runs past its buffer view");
    return {buffer.data() + view.byteOffset + a.byteOffset, a.count, stride};
  }

  // `components` must agree with `type`: Elements proves the bytes for `type`, while the copy
  // takes `components` floats. Interleaved data comes out packed, and memcpy is used because the
  // file's offsets need not be aligned for a float.
  std::vector<float> Floats(int index, int type, int components) const {
    const Span s = Elements(index, type, {TINYGLTF_COMPONENT_TYPE_FLOAT});
    std::vector<float> out(s.count * static_cast<std::size_t>(components));
    for (std::size_t i = 0; i < s.count; ++i)
      std::memcpy(&out[i * static_cast<std::size_t>(components)], s.first + i * s.stride,
                  sizeof(float) * static_cast<std::size_t>(components));
    for (float f : out)
      if (!std::isfinite(f)) Fail("accessor " + std::to_string(index) + " holds a number that is not finite");
    return out;
  }

  // Widens indices of any of the three sizes to 32 bits and reverses each triangle, (0, 1, 2)
  // becoming (0, 2, 1). `vertices` is the number of positions the indices may name.
  std::vector<std::uint32_t> Indices(int index, std::size_t vertices) const {
    int type = 0;
    const Span s = Elements(index, TINYGLTF_TYPE_SCALAR,
                            {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                             TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                            &type);
    // The swap at the end steps by three and touches i + 2, so a leftover index would send it past
    // the end.
    if (s.count % 3 != 0) Fail("accessor " + std::to_string(index) + " does not hold whole triangles");
    std::vector<std::uint32_t> out(s.count);
    for (std::size_t i = 0; i < s.count; ++i) {
      const unsigned char* p = s.first + i * s.stride;
      std::uint32_t v = 0;
      if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
        v = *p;
      } else if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
        std::uint16_t u16;
        std::memcpy(&u16, p, sizeof u16);
        v = u16;
      } else {
        std::memcpy(&v, p, sizeof v);
      }
      // With 4 vertices, 3 is the last index to pass; this is what lets users of the model look up
      // positions without checking again.
      if (v >= vertices) Fail("accessor " + std::to_string(index) + " names a vertex that does not exist");
      out[i] = v;
    }
    // Mirrored, a triangle turns the other way round.
    for (std::size_t i = 0; i < out.size(); i += 3) std::swap(out[i + 1], out[i + 2]);
    return out;
  }

  // The positions set the vertex count, and normals, texture coordinates and indices are all held
  // to it.
  ModelPrimitive Primitive(const tinygltf::Primitive& p) const {
    // tinygltf leaves the mode at -1 when the file gives none, and glTF then means triangles.
    if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) Fail("a mesh is not made of triangles");
    if (!p.targets.empty()) Fail("a mesh has morph targets");
    // A missing attribute gives -1, which is an error for positions and normals but merely means
    // no texture coordinates for uv.
    auto attribute = [&](const char* name) {
      const auto it = p.attributes.find(name);
      return it == p.attributes.end() ? -1 : it->second;
    };
    const int position = attribute("POSITION"), normal = attribute("NORMAL"), uv = attribute("TEXCOORD_0");
    if (position < 0 || normal < 0) Fail("a mesh lacks positions or normals");
    if (p.indices < 0) Fail("a mesh has no indices");
    ModelPrimitive out;
    const std::vector<float> positions = Floats(position, TINYGLTF_TYPE_VEC3, 3);
    const std::vector<float> normals = Floats(normal, TINYGLTF_TYPE_VEC3, 3);
    const std::size_t vertices = positions.size() / 3;
    if (normals.size() != positions.size()) Fail("a mesh has not one normal per position");
    for (std::size_t i = 0; i < vertices; ++i) {
      // Normals are mirrored along with positions, or lighting would come from the wrong side: (1,
      // 2, 3) is stored as (-1, 2, 3).
      out.positions.push_back({-positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]});
      out.normals.push_back({-normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]});
    }
    // Sized even when the file has no texture coordinates, so uvs can be indexed like positions.
    out.uvs.resize(vertices);
    if (uv >= 0) {
      const std::vector<float> uvs = Floats(uv, TINYGLTF_TYPE_VEC2, 2);
      if (uvs.size() != vertices * 2) Fail("a mesh has not one texture coordinate per position");
      for (std::size_t i = 0; i < vertices; ++i) out.uvs[i] = {uvs[i * 2], uvs[i * 2 + 1]};
    }
    out.indices = Indices(p.indices, vertices);
    // -1 stands for no material and is kept; with 4 materials, -1 to 3 pass.
    if (p.material < -1 || p.material >= static_cast<int>(file_.materials.size())) Fail("a mesh names no material");
    out.material = p.material;
    return out;
  }

  // The range is checked while the value is still a double, since converting one too large for a
  // float is undefined. Exactly 1e9 passes.
  float Finite(double v, const std::string& what) const {
    if (!std::isfinite(v) || std::abs(v) > 1e9) Fail(what + " is out of range");
    return static_cast<float>(v);
  }

  // Fields the file leaves out keep the defaults of ModelNode: no translation, no rotation and a
  // scale of one.
  ModelNode Node(const tinygltf::Node& n) const {
    const std::string what = "node \"" + n.name + "\"";
    if (!n.children.empty()) Fail(what + " has children; our models are flat lists of nodes");
    if (!n.matrix.empty()) Fail(what + " has a matrix; our models give translation, rotation and scale");
    ModelNode out;
    out.name = n.name;
    // An empty result means the field was absent, and the callers below then leave the default
    // alone; any other length than `size` fails.
    auto vector = [&](const std::vector<double>& v, std::size_t size, const char* field) {
      if (!v.empty() && v.size() != size) Fail(what + " has a " + field + " of the wrong length");
      std::vector<float> f;
      for (double d : v) f.push_back(Finite(d, what + "'s " + field));
      return f;
    };
    if (const auto t = vector(n.translation, 3, "translation"); !t.empty()) out.translation = {-t[0], t[1], t[2]};
    if (const auto r = vector(n.rotation, 4, "rotation"); !r.empty()) {
      const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
      // A quaternion this close to zero has no direction to normalise.
      if (length < 1e-6f) Fail(what + " has no rotation");
      // Mirroring x keeps a turn about X and reverses turns about Y and Z, so y and z change sign:
      // (0, 0.707, 0, 0.707), 90 degrees about Y, becomes (0, -0.707, 0, 0.707).
      out.rotation = Quaternion{r[0], -r[1], -r[2], r[3]}.Normalized();
    }
    // Scale has no side, so unlike translation it is taken as it stands.
    if (const auto s = vector(n.scale, 3, "scale"); !s.empty()) out.scale = {s[0], s[1], s[2]};
    // Two nodes that share a mesh each get their own copy of its primitives.
    if (n.mesh >= 0) {
      if (static_cast<std::size_t>(n.mesh) >= file_.meshes.size()) Fail(what + " names no mesh");
      for (const tinygltf::Primitive& p : file_.meshes[static_cast<std::size_t>(n.mesh)].primitives)
        out.primitives.push_back(Primitive(p));
    }
    return out;
  }

  ModelMaterial Material(const tinygltf::Material& m) const {
    const std::string what = "material \"" + m.name + "\"";
    ModelMaterial out;
    out.name = m.name;
    // With a size of 3 the alpha stays at 1, the default of Color.
    auto color = [&](const std::vector<double>& v, std::size_t size, const std::string& field) {
      if (v.size() != size) Fail(what + " has a " + field + " of the wrong length");
      Color c;
      c.r = Finite(v[0], what + "'s " + field);
      c.g = Finite(v[1], what + "'s " + field);
      c.b = Finite(v[2], what + "'s " + field);
      if (size == 4) c.a = Finite(v[3], what + "'s " + field);
      return c;
    };
    out.color = color(m.pbrMetallicRoughness.baseColorFactor, 4, "base colour");
    if (!m.emissiveFactor.empty()) {
      const Color glow = color(m.emissiveFactor, 3, "emissive colour");
      // Black means no glow: emissive then stays empty, so the material is not taken for an unlit
      // one.
      if (glow.r > 0 || glow.g > 0 || glow.b > 0) out.emissive = glow;
    }
    const tinygltf::Value& extras = m.extras;
    // Every extra is optional and a missing one keeps its default, but one that is present with
    // the wrong type fails the whole file.
    if (extras.IsObject()) {
      if (extras.Has("chequer")) {
        const tinygltf::Value& v = extras.Get("chequer");
        if (!v.IsNumber()) Fail(what + "'s chequer is not a number");
        out.chequer = Finite(v.GetNumberAsDouble(), what + "'s chequer");
        if (out.chequer < 0) Fail(what + "'s chequer is below 0");
      }
      if (extras.Has("chequerColor")) {
        const tinygltf::Value& v = extras.Get("chequerColor");
        if (!v.IsArray() || v.ArrayLen() != 4) Fail(what + "'s chequer colour is not four numbers");
        std::vector<double> c;
        for (int i = 0; i < 4; ++i) {
          if (!v.Get(i).IsNumber()) Fail(what + "'s chequer colour is not four numbers");
          c.push_back(v.Get(i).GetNumberAsDouble());
        }
        out.chequerColor = color(c, 4, "chequer colour");
      }
      if (extras.Has("skin")) {
        const tinygltf::Value& v = extras.Get("skin");
        if (!v.IsString()) Fail(what + "'s skin is not a text");
        out.skin = v.Get<std::string>();
        // Names must match exactly, so a misspelt skin is reported here instead of leaving a part
        // unpainted.
        if (out.skin != "body" && out.skin != "wheels" && out.skin != "helmet")
          Fail(what + " names an unknown skin \"" + out.skin + "\"");
      }
      if (extras.Has("skinColor")) {
        const tinygltf::Value& v = extras.Get("skinColor");
        if (!v.IsBool()) Fail(what + "'s skinColor is not true or false");
        out.skinColor = v.Get<bool>();
      }
    }
    return out;
  }

  // Materials and nodes keep the file's order and none is skipped, so the material index in a
  // primitive is also right for out.materials.
  Model Read() const {
    Model out;
    out.source = source_;
    for (const tinygltf::Material& m : file_.materials) out.materials.push_back(Material(m));
    for (const tinygltf::Node& n : file_.nodes) out.nodes.push_back(Node(n));
    if (out.nodes.empty()) Fail("it has no nodes");
    return out;
  }

 private:
  // References, not copies: the parsed file and the source name must outlive the Reader.
  const tinygltf::Model& file_;
  const std::string& source_;
};

}  // namespace

// When names repeat, the first node wins. The pointer leads into `nodes` and is no longer valid
// once that vector is changed or the Model is gone.
const ModelNode* Model::Find(std::string_view name) const {
  for (const ModelNode& n : nodes)
    if (n.name == name) return &n;
  return nullptr;
}

const ModelNode& Model::Node(std::string_view name) const {
  if (const ModelNode* n = Find(name)) return *n;
  throw ModelError("Invalid model " + source + ": it has no node \"" + std::string(name) + "\"");
}

// Gives null for -1, the default material, and for any index outside the list, so callers must be
// ready for null. The sign is tested before the cast, which would turn -1 into a huge number.
const ModelMaterial* Model::MaterialOf(const ModelPrimitive& p) const {
  return p.material >= 0 && static_cast<std::size_t>(p.material) < materials.size()
             ? &materials[static_cast<std::size_t>(p.material)]
             : nullptr;
}

Model ParseModel(std::string_view text, const std::string& source) {
  // Besides bounding the work, this limit of 16777216 bytes ensures that the cast of the size to
  // unsigned below loses nothing.
  if (text.size() > kMaxModelFileBytes) throw ModelError("Invalid model " + source + ": the file is too large");
  if (NestedTooDeep(text)) throw ModelError("Invalid model " + source + ": its JSON is nested too deep");
  tinygltf::TinyGLTF loader;
  // Must be set before loading, or the library would use its own file access. Its text is only
  // parsed after both checks above.
  loader.SetFsCallbacks({&AnyFileExists, &SamePath, &NoFileRead, &NoFileWrite, nullptr});
  tinygltf::Model file;
  std::string error, warning;
  if (!loader.LoadASCIIFromString(&file, &error, &warning, text.data(), static_cast<unsigned>(text.size()), "")) {
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    throw ModelError("Invalid model " + source + ": " + (error.empty() ? "not glTF" : error));
  }
  // `file` lives until Read returns, and the Model holds its own copies of everything, so nothing
  // in it refers to the parsed file.
  return Reader(file, source).Read();
}

Model LoadModel(const std::string& resourcePath) {
  const auto file = ResolveResource(resourcePath);
  std::error_code error;
  // The size is asked before reading, so an oversized file is not pulled into memory. When the
  // size cannot be had, file_size returns the largest possible value and sets `error`; testing
  // `error` afterwards keeps that from being reported as too large.
  if (file && std::filesystem::file_size(*file, error) > kMaxModelFileBytes && !error)
    throw ModelError("Invalid model " + resourcePath + ": the file is too large");
  const auto text = file ? LoadResourceText(resourcePath) : std::nullopt;
  // A path that does not resolve and a file whose text cannot be read both end here, with the
  // content directory named to show where it was sought.
  if (!text) throw ModelError("Missing model " + resourcePath + " under " + ContentDirectory().string());
  return ParseModel(*text, resourcePath);
}

}  // namespace engine
