#pragma once
// A static mesh's optimized collision tree kept on disk, so a track's tree is built on
// its first race and read back on every later one instead of built again.
//
// The file names the triangles it was built over by their digest (SHA-256 of the
// vertices and indices, with Bullet's version and scalar size): a tree is only good for
// exactly those triangles, whether the track file or the code that meshes it changed.
// The tree's bytes carry a digest of their own. A file that is missing, short, of
// another mesh, damaged, or whose tree points outside the mesh is refused, never
// trusted: the caller builds the tree again and writes it over the bad file.
//
//   "RDRTREE1", mesh digest (32 bytes), tree size (u64, little-endian),
//   tree digest (32 bytes), the tree as Bullet serializes it in place.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class btOptimizedBvh;
class btQuantizedBvh;

namespace engine {

using MeshDigest = std::array<std::uint8_t, 32>;

// What the triangles `vertices` (x, y, z each) and `indices` (three per triangle) make.
MeshDigest DigestOfMesh(const std::vector<float>& vertices, const std::vector<int>& indices);

// A tree read back from its file; the tree lives inside the buffer it was read into.
class LoadedCollisionTree {
 public:
  ~LoadedCollisionTree();
  LoadedCollisionTree(const LoadedCollisionTree&) = delete;
  LoadedCollisionTree& operator=(const LoadedCollisionTree&) = delete;
  // Bullet reads a tree back as its base class and hands it on as the shape's kind.
  btOptimizedBvh* Tree() const { return reinterpret_cast<btOptimizedBvh*>(tree_); }

 private:
  friend std::unique_ptr<LoadedCollisionTree> ReadCollisionTree(const std::filesystem::path&, const MeshDigest&,
                                                                std::size_t);
  LoadedCollisionTree() = default;
  void* buffer_ = nullptr;
  btQuantizedBvh* tree_ = nullptr;
};

// The tree in `file` for the mesh with `digest` and `triangleCount` triangles, or
// nullptr when the file is missing or refused (the reason is logged).
std::unique_ptr<LoadedCollisionTree> ReadCollisionTree(const std::filesystem::path& file, const MeshDigest& digest,
                                                       std::size_t triangleCount);

// Writes `tree` for the mesh with `digest` to `file` atomically, making its directory.
// Failures are logged only: the tree is then built again next time.
void WriteCollisionTree(const std::filesystem::path& file, const MeshDigest& digest, const btOptimizedBvh& tree);

}  // namespace engine
