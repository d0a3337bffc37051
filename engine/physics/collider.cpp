/*
 * Turns a collider's geometry into a Bullet shape on first use and stands it in the scene's
 * physics world, as a static object or a trigger. OnEnable chooses the route: a solid collider
 * under a rigid body is left to that body, and the others get a Bullet object of their own and are
 * added to the world. Unregister takes that object out again on disable and on destruction, while
 * the shape stays cached for the next enable. Colliders made from one CollisionMesh use its single
 * shape, whose tree comes from a file or is built.
 */
#include "engine/physics/collider.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <spdlog/spdlog.h>

#include "engine/game_object.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collision_tree_file.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene.h"

namespace engine {

ColliderShape ColliderShape::Box(Vector3 halfExtents, Vector3 center, Quaternion rotation) {
  return Boxes({OrientedBox{center, halfExtents, rotation}});
}

ColliderShape ColliderShape::Boxes(std::vector<OrientedBox> boxes) {
  ColliderShape shape;
  shape.boxes = std::move(boxes);
  return shape;
}

ColliderShape ColliderShape::Mesh(std::vector<Vector3> vertices, std::vector<std::uint32_t> indices) {
  ColliderShape shape;
  shape.vertices = std::move(vertices);
  shape.indices = std::move(indices);
  return shape;
}

ColliderShape ColliderShape::Shared(std::shared_ptr<const CollisionMesh> mesh) {
  ColliderShape shape;
  shape.sharedMesh = std::move(mesh);
  return shape;
}

CollisionMesh::CollisionMesh(const std::vector<Vector3>& vertices, const std::vector<std::uint32_t>& indices,
                             std::filesystem::path treeFile)
    : indices_(indices.begin(), indices.end()), treeFile_(std::move(treeFile)) {
  // Flattened to three floats a vertex because Bullet reads the mesh through pointers and keeps no
  // copy. Both arrays must therefore stay unchanged for as long as the shape lives.
  vertices_.reserve(vertices.size() * 3);
  for (Vector3 v : vertices) vertices_.insert(vertices_.end(), {v.x, v.y, v.z});
}

// Defaulted here because the header only forward-declares the Bullet types and the loaded tree,
// and unique_ptr needs them complete to delete them.
CollisionMesh::~CollisionMesh() = default;

bool CollisionMesh::Built() const { return shape_ != nullptr; }

btCollisionShape& CollisionMesh::BulletShape() const {
  // Threads that arrive during the build wait for it to end. If the build throws, the flag stays
  // unset and the next call tries again.
  std::call_once(once_, [this] {
    data_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices_.size() / 3), const_cast<int*>(indices_.data()), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(vertices_.size() / 3), const_cast<float*>(vertices_.data()),
        static_cast<int>(3 * sizeof(float)));
    if (treeFile_.empty()) {
      shape_ = std::make_unique<btBvhTriangleMeshShape>(data_.get(), true);
      source_ = TreeSource::Built;
      return;
    }
    const MeshDigest digest = DigestOfMesh(vertices_, indices_);
    if (auto read = ReadCollisionTree(treeFile_, digest, TriangleCount())) {
      // The last argument tells Bullet not to build a tree, as the one from the file is set on the
      // next line. The shape does not own that tree, so readTree_ has to keep it; moving the
      // pointer leaves the buffer where it is.
      shape_ = std::make_unique<btBvhTriangleMeshShape>(data_.get(), true, false);
      shape_->setOptimizedBvh(read->Tree());
      readTree_ = std::move(read);
      source_ = TreeSource::ReadFromFile;
      return;
    }
    shape_ = std::make_unique<btBvhTriangleMeshShape>(data_.get(), true);
    WriteCollisionTree(treeFile_, digest, *shape_->getOptimizedBvh());
    source_ = TreeSource::Built;
  });
  return *shape_;
}

Collider::Collider(ColliderShape shape, ColliderSettings settings)
    : shape_(std::move(shape)), settings_(std::move(settings)) {}

Collider::~Collider() { Unregister(); }

std::string Collider::ReportedMaterialName() const {
  return settings_.material.empty() ? std::string() : settings_.material + " (Instance)";
}

btCollisionShape& Collider::BulletShape() {
  // Comes first because IsMesh() is true for a shared mesh as well, although the collider's own
  // vertices and indices may be empty.
  if (shape_.sharedMesh) return shape_.sharedMesh->BulletShape();
  if (shapeRoot_) return *shapeRoot_;
  if (shape_.IsMesh()) {
    for (Vector3 v : shape_.vertices) meshVertices_.insert(meshVertices_.end(), {v.x, v.y, v.z});
    meshIndices_.assign(shape_.indices.begin(), shape_.indices.end());
    meshData_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(meshIndices_.size() / 3), meshIndices_.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(shape_.vertices.size()), meshVertices_.data(), static_cast<int>(3 * sizeof(float)));
    shapeRoot_ = std::make_unique<btBvhTriangleMeshShape>(meshData_.get(), true);
    return *shapeRoot_;
  }
  // A Bullet box is centred on its own origin, so only a lone box without offset or turn can be
  // used directly. A box centred at (0, 1, 0) needs the compound to hold its transform.
  const bool single = shape_.boxes.size() == 1 && shape_.boxes[0].center == Vector3{} &&
                      shape_.boxes[0].rotation == Quaternion{};
  if (single) {
    shapeRoot_ = std::make_unique<btBoxShape>(ToBullet(shape_.boxes[0].halfExtents));
    return *shapeRoot_;
  }
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(shape_.boxes.size()));
  for (const OrientedBox& box : shape_.boxes) {
    // The compound keeps plain pointers to its children. childShapes_ owns them and is declared
    // before shapeRoot_, so they are destroyed after the compound.
    childShapes_.push_back(std::make_unique<btBoxShape>(ToBullet(box.halfExtents)));
    compound->addChildShape(ToBullet(box.center, box.rotation), childShapes_.back().get());
  }
  shapeRoot_ = std::move(compound);
  return *shapeRoot_;
}

void Collider::OnEnable() {
  // A trigger does not join the body's shape: it goes on to get a ghost object of its own.
  if (auto* body = gameObject().GetComponentInParent<RigidBody>(); body && !settings_.isTrigger) {
    return;  // the body takes this collider into its shape when it is enabled
  }
  PhysicsWorld* world = PhysicsWorld::Of(scene());
  if (!world) {
    spdlog::warn("Collider on \"{}\": the scene has no physics world; the collider does nothing",
                 gameObject().Name());
    return;
  }
  if (shape_.boxes.empty() && !shape_.IsMesh()) {
    spdlog::warn("Collider on \"{}\" has no geometry; give it a box or a mesh", gameObject().Name());
    return;
  }
  if (settings_.isTrigger) {
    object_ = std::make_unique<btGhostObject>();
    // Overlaps are still found with this flag, but they push nothing away.
    object_->setCollisionFlags(object_->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  } else {
    object_ = std::make_unique<btCollisionObject>();
    object_->setCollisionFlags(object_->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
  }
  object_->setCollisionShape(&BulletShape());
  object_->setWorldTransform(ToBullet(transform().Position(), transform().Rotation()));
  object_->setFriction(settings_.friction);
  object_->setUserPointer(this);
  object_->setUserIndex(0);
  // Set only once registration is certain, so after the early returns above Unregister finds null
  // and does nothing.
  world_ = world;
  world->AddStatic(*this, *object_);
}

void Collider::OnDisable() { Unregister(); }

void Collider::Unregister() {
  // The object leaves the world before it is destroyed, or the world would keep a dangling
  // pointer. Both members are empty afterwards, so a disable followed by the destructor removes it
  // once.
  if (world_ && object_) world_->RemoveStatic(*this, *object_);
  world_ = nullptr;
  object_.reset();
}

}  // namespace engine
