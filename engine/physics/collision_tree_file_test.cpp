/*
 * Checks that a collision tree written by one mesh is read back by the next with the same ray
 * hits, and that a spoiled file leads to a new tree and a new file. A second CollisionMesh on the
 * same path plays the part of the next process. Making a mesh neither reads nor builds anything;
 * that happens when HeightAt puts it into a world, so Source tells the outcome only after such a
 * call.
 */
#include "engine/physics/collision_tree_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Source = CollisionMesh::TreeSource;

// A 40 x 40 m ground of 2 m squares, `lift` metres up, with a 1 m step at x > 10.
std::shared_ptr<CollisionMesh> Ground(const fs::path& treeFile, float lift = 0) {
  std::vector<Vector3> vertices;
  std::vector<std::uint32_t> indices;
  // 21 vertices a side make 20 squares a side, so 20 * 20 * 2 = 800 triangles, the number the
  // triangle-count test relies on.
  constexpr int kSide = 21;
  for (int z = 0; z < kSide; ++z)
    for (int x = 0; x < kSide; ++x) {
      const float px = static_cast<float>(x * 2 - 20);
      // Vertices lie 2 m apart, so the first raised column is at x = 12 and the ground slopes up
      // from 10 to there. The rays at x = 15 meet the flat top.
      vertices.push_back({px, lift + (px > 10 ? 1.0f : 0.0f), static_cast<float>(z * 2 - 20)});
    }
  for (int z = 0; z + 1 < kSide; ++z)
    for (int x = 0; x + 1 < kSide; ++x) {
      // For the first square a, b, c and d are 0, 1, 21 and 22. The order a, c, b turns from +z to
      // +x, which makes the faces point up.
      const auto a = static_cast<std::uint32_t>(z * kSide + x), b = a + 1, c = a + kSide, d = c + 1;
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
  return std::make_shared<CollisionMesh>(vertices, indices, treeFile);
}

// Where a ray straight down at (x, z) meets the mesh, in a world of its own.
float HeightAt(const std::shared_ptr<CollisionMesh>& mesh, float x, float z) {
  Engine engine;
  Scene& scene = engine.ActiveScene();
  // The world is set before the collider is added, since a collider enabled without one only logs
  // a warning and stays out.
  scene.SetPhysics(std::make_unique<PhysicsWorld>());
  scene.CreateObject("Ground").AddComponent<Collider>(ColliderShape::Shared(mesh), ColliderSettings{.material = "Asphalt"});
  engine.Frame(0.02f);
  const auto hit = PhysicsWorld::Of(scene)->RayCastStatic({x, 50, z}, {x, -50, z});
  // A miss gives a height far outside the ray's range of 50 to -50, so it cannot pass for a hit.
  return hit.collider ? hit.point.y : -1000;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next call reads it.
void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; }

class CollisionTreeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("redirar-trees-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run may have left and does not make the folder, so the writer has to
    // create the directories itself.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path File() const { return dir_ / "trees" / "track-01-Asphalt.bvh"; }
  fs::path dir_;
};

TEST_F(CollisionTreeFile, TreeBuiltOnceIsReadBackAndCollidesTheSame) {
  const auto first = Ground(File());
  EXPECT_EQ(first->Source(), Source::NotYet);
  const float builtFlat = HeightAt(first, -5, 3), builtStep = HeightAt(first, 15, -7);
  EXPECT_EQ(first->Source(), Source::Built);
  ASSERT_TRUE(fs::exists(File()));

  const auto second = Ground(File());
  EXPECT_NEAR(HeightAt(second, -5, 3), builtFlat, 1e-4f);
  EXPECT_NEAR(HeightAt(second, 15, -7), builtStep, 1e-4f);
  EXPECT_EQ(second->Source(), Source::ReadFromFile);
  EXPECT_NEAR(builtFlat, 0.0f, 1e-4f);
  EXPECT_NEAR(builtStep, 1.0f, 1e-4f);
}

TEST_F(CollisionTreeFile, DamagedOrStaleFileIsRebuiltAndReplaced) {
  HeightAt(Ground(File()), 0, 0);  // writes the good file
  const std::string good = Bytes(File());
  // Keeps the cases below aimed at the tree: beyond 200 bytes, both the half-length cut and the
  // byte 40 from the end fall past the 80-byte header.
  ASSERT_GT(good.size(), 200u);
  struct Case {
    const char* what;
    std::function<void()> spoil;
    float lift = 0;  // the mesh the game now has
  };
  // The cases stop at different checks. The flipped byte keeps the length right and fails the
  // tree's digest, 80 bytes are a whole header with no tree after it, and 1 << 30 is four times
  // the size limit. The last leaves the file good and lifts the mesh, so the mesh digest differs.
  const Case cases[] = {
      {"a byte of the tree flipped", [&] { std::string b = good; b[b.size() - 40] ^= 0x5a; Write(File(), b); }},
      {"cut short", [&] { Write(File(), good.substr(0, good.size() / 2)); }},
      {"only the header", [&] { Write(File(), good.substr(0, 80)); }},
      {"empty", [&] { Write(File(), ""); }},
      {"another format", [&] { Write(File(), "not a tree at all, but long enough to have a header of the right size.........."); }},
      {"far too large", [&] { Write(File(), good); fs::resize_file(File(), std::uintmax_t(1) << 30); }},
      {"the track changed since", [&] { Write(File(), good); }, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    const auto mesh = Ground(File(), c.lift);
    EXPECT_NEAR(HeightAt(mesh, -5, 3), c.lift, 1e-4f);
    EXPECT_EQ(mesh->Source(), Source::Built);
    // Written again over the bad file: the next process reads it.
    const auto next = Ground(File(), c.lift);
    EXPECT_NEAR(HeightAt(next, 15, -7), c.lift + 1, 1e-4f);
    EXPECT_EQ(next->Source(), Source::ReadFromFile);
    if (c.lift != 0) Write(File(), good);
  }
}

TEST_F(CollisionTreeFile, TreeNamingTrianglesBeyondTheMeshIsRefused) {
  HeightAt(Ground(File()), 0, 0);
  // The digest is right (the same file), but a mesh of fewer triangles than the tree
  // names would be read past its end.
  const std::string bytes = Bytes(File());
  MeshDigest digest{};
  // Bytes 8 to 39 of the file are the mesh digest, right after the 8-byte mark.
  std::copy(bytes.begin() + 8, bytes.begin() + 40, digest.begin());
  EXPECT_NE(ReadCollisionTree(File(), digest, 800), nullptr);
  // The tree has leaves for triangles 0 to 799, so a mesh of 799 is one too few and triangle 799
  // lies outside it.
  EXPECT_EQ(ReadCollisionTree(File(), digest, 799), nullptr);
  EXPECT_EQ(ReadCollisionTree(dir_ / "missing.bvh", digest, 800), nullptr);
}

TEST_F(CollisionTreeFile, UnwritableFolderStillGivesAWorkingTree) {
  fs::create_directories(dir_);
  // A plain file named like the folder makes create_directories fail. The writer catches that and
  // logs it, and the tree already built stays in use.
  Write(dir_ / "trees", "a file where the folder should be");
  const auto mesh = Ground(File());
  EXPECT_NEAR(HeightAt(mesh, 15, 0), 1.0f, 1e-4f);
  EXPECT_EQ(mesh->Source(), Source::Built);
}

}  // namespace
}  // namespace engine
