/*
 * Stores a mesh's Bullet collision tree in a file and gives it back only if it passes a chain of
 * checks. Writing serializes the tree and puts a header before it with the mesh's digest, the
 * tree's size and the tree's own digest. Reading goes through that header first, then has Bullet
 * rebuild the tree inside an aligned buffer, and last walks its nodes against the triangle count.
 * A null result tells the caller to build the tree itself. Reader and writer must agree on the
 * layout byte for byte.
 */
#include "engine/physics/collision_tree_file.h"

#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <LinearMath/btAlignedAllocator.h>
#include <LinearMath/btScalar.h>
#include <openssl/evp.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/atomic_file.h"

namespace engine {

namespace {

constexpr std::string_view kMagic = "RDRTREE1";
// 8 + 32 + 8 + 32 = 80 bytes: the mesh digest starts at 8, the size at 40, the tree's digest at 48
// and the tree at 80.
constexpr std::size_t kHeaderSize = kMagic.size() + 32 + 8 + 32;
// About 32 bytes a triangle: room for meshes far larger than any track's, and a file
// past it is refused before it is read into memory.
constexpr std::streamoff kMaxFileSize = std::streamoff(256) << 20;

class Sha256 {
 public:
  Sha256() : context_(EVP_MD_CTX_new()) {
    if (!context_ || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1)
      throw std::runtime_error("SHA-256 is not available");
  }
  ~Sha256() { EVP_MD_CTX_free(context_); }
  // A copy would free the same context twice.
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void Add(const void* data, std::size_t size) { EVP_DigestUpdate(context_, data, size); }
  // Ends the hash, so call it once, after the last Add. The 32 bytes of MeshDigest are exactly
  // what SHA-256 writes.
  MeshDigest Finish() {
    MeshDigest digest{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(context_, digest.data(), &size);
    return digest;
  }

 private:
  EVP_MD_CTX* context_;
};

MeshDigest DigestOf(const std::uint8_t* data, std::size_t size) {
  Sha256 sha;
  sha.Add(data, size);
  return sha.Finish();
}

// Whether every node and subtree of `tree` stays inside it and every leaf names one of
// the mesh's triangles: a walk over a tree that does not is a read out of bounds.
bool FitsTheMesh(btQuantizedBvh& tree, std::size_t triangleCount) {
  // An unquantized tree keeps its nodes in another array, which the loop below does not look at.
  if (!tree.isQuantized()) return false;
  const auto& nodes = tree.getQuantizedNodeArray();
  const int count = nodes.size();
  if (count <= 0) return false;
  for (int i = 0; i < count; ++i) {
    const btQuantizedBvhNode& node = nodes[i];
    // With 800 triangles a leaf may name 0 to 799. An inner node's escape index is how many nodes
    // to step over to skip its subtree, itself included, so it is at least 2 and may not pass the
    // end: node 10 of 15 can skip at most 5.
    if (node.isLeafNode()) {
      if (node.getPartId() != 0 || node.getTriangleIndex() < 0 ||
          static_cast<std::size_t>(node.getTriangleIndex()) >= triangleCount)
        return false;
    } else if (node.getEscapeIndex() < 2 || node.getEscapeIndex() > count - i) {
      return false;
    }
  }
  // Each root is checked for being negative before it is subtracted, and subtracting avoids a sum
  // that could overflow. With 15 nodes, a subtree rooted at 12 may hold at most 3.
  const auto& subtrees = tree.getSubtreeInfoArray();
  for (int i = 0; i < subtrees.size(); ++i)
    if (subtrees[i].m_rootNodeIndex < 0 || subtrees[i].m_subtreeSize < 1 ||
        subtrees[i].m_subtreeSize > count - subtrees[i].m_rootNodeIndex)
      return false;
  return true;
}

std::unique_ptr<LoadedCollisionTree> Refuse(const std::filesystem::path& file, const char* why) {
  spdlog::info("physics: the collision tree in {} is {}; building it again", file.string(), why);
  return nullptr;
}

}  // namespace

MeshDigest DigestOfMesh(const std::vector<float>& vertices, const std::vector<int>& indices) {
  Sha256 sha;
  // The array lengths are hashed ahead of the contents, so the same bytes split differently
  // between vertices and indices give another digest.
  const int format[] = {BT_BULLET_VERSION, static_cast<int>(sizeof(btScalar)), static_cast<int>(vertices.size()),
                        static_cast<int>(indices.size())};
  sha.Add(format, sizeof format);
  sha.Add(vertices.data(), vertices.size() * sizeof(float));
  sha.Add(indices.data(), indices.size() * sizeof(int));
  return sha.Finish();
}

LoadedCollisionTree::~LoadedCollisionTree() {
  // The tree was constructed in place in the buffer and owns none of its arrays.
  if (tree_) tree_->~btQuantizedBvh();
  // Freed after the tree's destructor has run, because the tree lies in this memory. When Bullet
  // refused the bytes, tree_ is null and only the buffer goes.
  btAlignedFree(buffer_);
}

std::unique_ptr<LoadedCollisionTree> ReadCollisionTree(const std::filesystem::path& file, const MeshDigest& digest,
                                                       std::size_t triangleCount) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;  // not written yet
  const std::streamoff length = in.tellg();
  if (length > kMaxFileSize) return Refuse(file, "too large");
  // tellg gives -1 on failure, which as a size_t would ask for an enormous string; it counts as 0
  // here.
  std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(length, 0)), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return Refuse(file, "unreadable");
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // The length is tested before the fixed offsets below are read. An empty file also ends here.
  if (bytes.size() < kHeaderSize || std::string_view(bytes).substr(0, kMagic.size()) != kMagic)
    return Refuse(file, "not a collision tree");
  if (std::memcmp(data + kMagic.size(), digest.data(), digest.size()) != 0)
    return Refuse(file, "of another mesh (the track changed)");
  std::uint64_t size = 0;
  // Goes from the highest byte down to the lowest: with 0x2c, 0x01 and six zeros, the value is 1
  // after byte 1 and 1 << 8 | 0x2c = 300 after byte 0.
  for (int i = 7; i >= 0; --i) size = size << 8 | data[kMagic.size() + 32 + static_cast<std::size_t>(i)];
  // The size must match what follows the header exactly: a file of 1080 bytes has to say 1000. The
  // upper limit keeps the cast to unsigned below from cutting it.
  if (size != bytes.size() - kHeaderSize || size < sizeof(btQuantizedBvh) || size > 0xffffffffu)
    return Refuse(file, "cut short or too long");
  const MeshDigest stored = [&] {
    MeshDigest d{};
    std::memcpy(d.data(), data + kMagic.size() + 32 + 8, d.size());
    return d;
  }();
  if (DigestOf(data + kHeaderSize, size) != stored) return Refuse(file, "damaged");

  std::unique_ptr<LoadedCollisionTree> loaded(new LoadedCollisionTree);
  // Bullet's tree holds 16-byte aligned vectors and is constructed right in this memory, an
  // alignment the string's bytes do not promise.
  loaded->buffer_ = btAlignedAlloc(size, 16);
  if (!loaded->buffer_) return Refuse(file, "too large to load");
  std::memcpy(loaded->buffer_, data + kHeaderSize, size);
  loaded->tree_ = btQuantizedBvh::deSerializeInPlace(loaded->buffer_, static_cast<unsigned>(size), false);
  if (!loaded->tree_) return Refuse(file, "not a tree Bullet reads");
  // The digests show that the bytes are the ones written, not that the indices in them stay within
  // triangleCount, so this walk comes before the tree is handed out.
  if (!FitsTheMesh(*loaded->tree_, triangleCount)) return Refuse(file, "not a tree of this mesh");
  return loaded;
}

void WriteCollisionTree(const std::filesystem::path& file, const MeshDigest& digest, const btOptimizedBvh& tree) {
  try {
    const unsigned size = tree.calculateSerializeBufferSize();
    // btAlignedFree is a macro, so it cannot be handed over as the deleter itself.
    std::unique_ptr<void, void (*)(void*)> buffer(btAlignedAlloc(size, 16), [](void* p) { btAlignedFree(p); });
    // Bullet leaves padding unwritten; zeroed, the same tree makes the same file.
    if (buffer) std::memset(buffer.get(), 0, size);
    if (!buffer || !tree.serializeInPlace(buffer.get(), size, false)) throw std::runtime_error("Bullet could not serialize it");
    const auto* payload = static_cast<const std::uint8_t*>(buffer.get());
    std::string bytes(kMagic);
    bytes.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    // Lowest byte first, as the reader expects. The cast to 64 bits comes before the shift because
    // shifting a 32-bit value by 32 or more is undefined.
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(static_cast<std::uint64_t>(size) >> (8 * i) & 0xff));
    const MeshDigest own = DigestOf(payload, size);
    bytes.append(reinterpret_cast<const char*>(own.data()), own.size());
    bytes.append(reinterpret_cast<const char*>(payload), size);
    std::filesystem::create_directories(file.parent_path());
    // A cache: a file a power cut spoils is refused on reading and built again.
    WriteFileAtomically(file, bytes, Flush::NotAwaited);
  } catch (const std::exception& e) {
    spdlog::warn("physics: could not keep the collision tree in {}: {}", file.string(), e.what());
  }
}

}  // namespace engine
