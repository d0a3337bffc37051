// The model reader on the shipped board and on that file broken one field at a time:
// a broken file throws ModelError saying what is wrong, never reads past its bytes.
#include "engine/model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/resources.h"
#include "engine/test_support.h"

namespace engine {
namespace {

using ::testing::HasSubstr;
using nlohmann::json;

// Parses the shipped file anew on each call, so a case that changes the tree cannot affect the
// next one. The throw names the cause when the resource is not found, instead of reading an empty
// optional.
json Board() {
  const auto text = LoadResourceText("models/board.gltf");
  if (!text) throw std::runtime_error("no shipped board");
  return json::parse(*text);
}

TEST(ModelFile, ReadsTheShippedBoardInTheGamesAxes) {
  const Model board = LoadModel("models/board.gltf");
  const ModelNode& node = board.Node("Board");
  // Asserted rather than expected, because the next line takes element 0 and must not run on an
  // empty list.
  ASSERT_EQ(node.primitives.size(), 1u);
  const ModelPrimitive& p = node.primitives[0];
  // The counts fit a box whose faces do not share corners, so that each face can keep its own
  // normals: 6 faces of 4 corners are 24 positions, and 6 faces of 2 triangles are 36 indices.
  EXPECT_EQ(p.positions.size(), 24u);
  EXPECT_EQ(p.indices.size(), 36u);
  float low = 1e9f, high = -1e9f, top = -1e9f;
  for (Vector3 v : p.positions) {
    low = std::min(low, v.x);
    high = std::max(high, v.x);
    top = std::max(top, v.y);
  }
  EXPECT_FLOAT_EQ(low, -4);
  EXPECT_FLOAT_EQ(high, 4);
  EXPECT_FLOAT_EQ(top, 2.2f);
  // Every triangle faces out along its corners' normal, as it did before mirroring.
  for (std::size_t i = 0; i < p.indices.size(); i += 3) {
    // The cross product of two edges points to the side from which the corners run
    // counter-clockwise, and its dot product with the normal is positive only when both point the
    // same way. Mirroring one axis turns that sign round unless two corners of each triangle are
    // swapped as well.
    const Vector3 a = p.positions[p.indices[i]], b = p.positions[p.indices[i + 1]], c = p.positions[p.indices[i + 2]];
    EXPECT_GT((b - a).Cross(c - a).Dot(p.normals[p.indices[i]]), 0) << "triangle " << i / 3;
  }
  const ModelMaterial* material = board.MaterialOf(p);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->name, "Board");
  EXPECT_FLOAT_EQ(material->chequer, 1.6f);
  EXPECT_FLOAT_EQ(material->chequerColor.b, 0.45f);
  EXPECT_FALSE(material->emissive);

  const Model car = LoadModel("models/car.gltf");
  EXPECT_FLOAT_EQ(car.Node("WheelFrontLeft").translation.x, -0.78f);  // left is -x in the game
  const ModelMaterial* paint = car.MaterialOf(car.Node("Body").primitives.at(0));
  ASSERT_NE(paint, nullptr);
  EXPECT_EQ(paint->skin, "body");
  EXPECT_TRUE(paint->skinColor);
  EXPECT_THROW(car.Node("Spoiler"), ModelError);
}

TEST(ModelFile, RefusesABrokenFileSayingWhy) {
  struct Case {
    const char* fault;
    std::function<void(json&)> breakIt;
    const char* message;
  };
  // The two overflow cases are chosen to wrap in 64 bits. The count is 2^62, and at 12 bytes a
  // position the product is 3 * 2^64, which wraps to 0 and would seem to fit the view. The offset
  // is 616 below 2^64, so adding a length of 616 or more gives a small end.
  const std::vector<Case> cases{
      {"more positions than the buffer holds", [](json& j) { j["accessors"][0]["count"] = 1000; },
       "runs past its buffer view"},
      {"a count that overflows", [](json& j) { j["accessors"][0]["count"] = 4611686018427387904ull; },
       "runs past its buffer view"},
      {"a view past its buffer", [](json& j) { j["bufferViews"][0]["byteLength"] = 100000; }, "runs past its buffer"},
      {"a view offset that overflows", [](json& j) { j["bufferViews"][0]["byteOffset"] = 18446744073709551000ull; },
       "runs past its buffer"},
      {"a stride shorter than a position", [](json& j) { j["bufferViews"][0]["byteStride"] = 4; }, "stride"},
      {"an accessor that does not exist", [](json& j) { j["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 99; },
       ""},
      {"a view that does not exist", [](json& j) { j["accessors"][1]["bufferView"] = 99; }, ""},
      {"fewer corners than the indices name",
       [](json& j) {
         // The three counts are cut alike, so they still agree with each other and the fault left
         // to find is an index of 4 or more.
         for (int a : {0, 1, 2}) j["accessors"][a]["count"] = 4;
       },
       "names a vertex that does not exist"},
      {"float indices", [](json& j) { j["accessors"][3]["componentType"] = 5126; }, "wrong component type"},
      {"positions in two numbers", [](json& j) { j["accessors"][0]["type"] = "VEC2"; }, "wrong type"},
      {"lines instead of triangles", [](json& j) { j["meshes"][0]["primitives"][0]["mode"] = 1; }, "not made of triangles"},
      {"a material that does not exist", [](json& j) { j["meshes"][0]["primitives"][0]["material"] = 5; },
       "names no material"},
      {"a node with children", [](json& j) { j["nodes"][0]["children"] = json::array({0}); }, "flat"},
      {"a mesh that does not exist", [](json& j) { j["nodes"][0]["mesh"] = 7; }, "names no mesh"},
      {"a buffer in another file", [](json& j) { j["buffers"][0]["uri"] = "../../secret.bin"; }, "embedded"},
      {"a place of two numbers", [](json& j) { j["nodes"][0]["translation"] = {1, 1}; }, "wrong length"},
      {"an unknown skin", [](json& j) { j["materials"][0]["extras"]["skin"] = "spoiler"; }, "unknown skin"},
      {"a chequer that is a text", [](json& j) { j["materials"][0]["extras"]["chequer"] = "big"; }, "not a number"},
      {"no nodes", [](json& j) { j.erase("nodes"); }, "no nodes"},
      {"extras nested without end",
       [](json& j) {
         json deep = json::array();
         // Wraps one empty array a hundred times, which makes 101 levels.
         for (int i = 0; i < 100; ++i) deep = json::array({deep});
         j["materials"][0]["extras"]["deep"] = deep;
       },
       "nested too deep"},
  };
  for (const Case& c : cases) {
    json file = Board();
    c.breakIt(file);
    try {
      (void)ParseModel(file.dump(), "board.gltf");
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << c.fault << ": read";
    } catch (const ModelError& e) {
      // Only ModelError is caught here, so an exception of the JSON library that got out of
      // ParseModel would fail the test too. The prefix must carry the name handed to ParseModel.
      EXPECT_THAT(e.what(), HasSubstr("Invalid model board.gltf: ")) << c.fault;
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.fault;
    }
  }
  // This text stops inside an object, so it is the JSON parse that fails, and that too must come
  // out as ModelError.
  EXPECT_THROW((void)ParseModel("{\"asset\": ", "cut.gltf"), ModelError);
  EXPECT_THROW((void)ParseModel("", "empty.gltf"), ModelError);
}

TEST(ModelFile, AMissingFileIsAnErrorThatNamesIt) {
  test_support::TempDir dir;
  // The first test loads this same model, so it is the changed variable that makes it missing
  // here. Being declared after dir, content is destroyed before it.
  test_support::ScopedEnv content("REDIRAR_CONTENT_DIR", dir.path().string());
  try {
    (void)LoadModel("models/car.gltf");
    FAIL() << "read a file that is not there";
  } catch (const ModelError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Missing model models/car.gltf"));
  }
}

}  // namespace
}  // namespace engine
