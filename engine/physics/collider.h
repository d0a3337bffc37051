#pragma once
// A collision shape on a game object. On an object with no rigid body above it, the
// collider is a static piece of the world (road, kerb, barrier) or, as a trigger, a
// volume that only reports what enters and leaves it. Under a RigidBody it becomes
// part of that body's shape. Static colliders are placed where their object stands
// when they are enabled; they are not expected to move afterwards. Scale is ignored.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

class btBvhTriangleMeshShape;
class btCollisionObject;
class btCollisionShape;
class btTriangleIndexVertexArray;

namespace engine {

class LoadedCollisionTree;
class PhysicsWorld;
class RigidBody;

struct OrientedBox {
  Vector3 center;
  Vector3 halfExtents{0.5f, 0.5f, 0.5f};
  Quaternion rotation;
};

// A static triangle mesh whose collision tree is built once, when a collider first
// needs it, and then shared by every collider made from it: a track's surfaces keep
// theirs across reloads of the track's scene. Safe to share between threads.
//
// With a tree file the tree is read from it when the file holds this mesh's tree, and
// otherwise built and written there for the next process (collision_tree_file.h).
class CollisionMesh {
 public:
  enum class TreeSource { NotYet, Built, ReadFromFile };

  CollisionMesh(const std::vector<Vector3>& vertices, const std::vector<std::uint32_t>& indices,
                std::filesystem::path treeFile = {});
  ~CollisionMesh();
  CollisionMesh(const CollisionMesh&) = delete;
  CollisionMesh& operator=(const CollisionMesh&) = delete;

  std::size_t TriangleCount() const { return indices_.size() / 3; }
  // Whether the collision tree has been built (or read) yet.
  bool Built() const;
  TreeSource Source() const { return source_; }

 private:
  friend class Collider;
  btCollisionShape& BulletShape() const;

  std::vector<float> vertices_;
  std::vector<int> indices_;
  std::filesystem::path treeFile_;
  mutable std::once_flag once_;
  mutable std::unique_ptr<btTriangleIndexVertexArray> data_;
  mutable std::unique_ptr<LoadedCollisionTree> readTree_;  // outlives the shape that uses it
  mutable std::unique_ptr<btBvhTriangleMeshShape> shape_;
  mutable TreeSource source_ = TreeSource::NotYet;
};

// Geometry in the collider object's local space.
struct ColliderShape {
  std::vector<OrientedBox> boxes;  // one or more boxes, or
  std::vector<Vector3> vertices;   // a triangle mesh (static colliders only), or
  std::vector<std::uint32_t> indices;
  std::shared_ptr<const CollisionMesh> sharedMesh;  // one built once for many colliders

  static ColliderShape Box(Vector3 halfExtents, Vector3 center = {}, Quaternion rotation = {});
  static ColliderShape Boxes(std::vector<OrientedBox> boxes);
  static ColliderShape Mesh(std::vector<Vector3> vertices, std::vector<std::uint32_t> indices);
  static ColliderShape Shared(std::shared_ptr<const CollisionMesh> mesh);
  bool IsMesh() const { return !indices.empty() || sharedMesh; }
};

struct ColliderSettings {
  // The surface material. Contacts report it as "<material> (Instance)"; empty: no material.
  std::string material;
  bool isTrigger = false;
  float friction = 0.8f;
  // Wheels rolling on this surface: grip multiplier and rolling drag in newtons per kilogram
  // of car, which is how run-off gravel and grass slow a car without a penalty.
  float grip = 1.0f;
  float rollingDrag = 0.0f;
};

class Collider : public Component {
 public:
  Collider(ColliderShape shape, ColliderSettings settings = {});
  ~Collider() override;

  const ColliderShape& Shape() const { return shape_; }
  const ColliderSettings& Settings() const { return settings_; }
  const std::string& Material() const { return settings_.material; }
  bool IsTrigger() const { return settings_.isTrigger; }
  // The material as contacts report it: "Track (Instance)", or empty without a material.
  std::string ReportedMaterialName() const;
  // The rigid body this collider belongs to, if any.
  RigidBody* AttachedBody() const { return body_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend class RigidBody;
  // The Bullet shape in local space, built once.
  btCollisionShape& BulletShape();
  void Unregister();

  ColliderShape shape_;
  ColliderSettings settings_;
  RigidBody* body_ = nullptr;
  PhysicsWorld* world_ = nullptr;  // set while this collider stands in a world on its own
  std::vector<float> meshVertices_;
  std::vector<int> meshIndices_;
  std::unique_ptr<btTriangleIndexVertexArray> meshData_;
  std::vector<std::unique_ptr<btCollisionShape>> childShapes_;
  std::unique_ptr<btCollisionShape> shapeRoot_;
  std::unique_ptr<btCollisionObject> object_;
};

}  // namespace engine
