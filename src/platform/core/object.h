#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/quat.h"
#include "platform/math/vec.h"

namespace bs {

// A scene object: name, tag, layer, active flag, placement and components. Owned by its World.
class Object {
 public:
  Object(World& world, std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  World& world() const { return *world_; }

  // Placement. Local values are relative to the parent; world ones are composed. Written only
  // through the setters, so the world knows what moved (the physics syncs only that between
  // steps).
  const Vec3& localPosition = localPosition_;
  const Quat& localRotation = localRotation_;
  const Vec3& localScale = localScale_;
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Moved();
  }
  void SetLocalRotation(Quat q) {
    localRotation_ = q;
    Moved();
  }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    Moved();
  }

  Vec3 Position() const;
  void SetPosition(Vec3 p);
  Quat Rotation() const;
  void SetRotation(Quat q);
  Vec3 LossyScale() const;
  Vec3 Up() const { return Rotation().Up(); }
  Vec3 Right() const { return Rotation() * Vec3{1.f, 0.f, 0.f}; }
  Vec3 Forward() const { return Rotation() * Vec3{0.f, 0.f, 1.f}; }
  // Turns the object about an axis through a world point, moving it along.
  void RotateAround(Vec3 point, Vec3 axis, float degrees);
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  void SetParent(Object* newParent, bool keepWorldPlacement = true);
  // "A/B/C" from the root of its scene or template.
  std::string Path() const;
  Object* FindChild(const std::string& relativePath) const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  bool isTemplate() const { return isTemplate_; }
  // Joined its world (created), as opposed to being built or being a template.
  bool isLive() const { return live_; }
  bool destroyed() const { return destroyed_; }
  bool survivesSceneLoads() const { return survives_; }
  uint64_t order() const { return order_; }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* AddComponent(const ComponentType& type);
  template <class T>
  T* AddComponent();
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object first; inactive children included only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Object* c : children_)
      if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  Component* GetComponentByTypeName(const std::string& typeName) const;

 private:
  friend class World;
  friend class Switch;
  // Queue the object for the physics' next look; at most once until it looks.
  void Moved() {
    if (live_ && !movedMark_) NoteMoved();
  }
  void Changed() {
    if (live_ && !changedMark_) NoteChanged();
  }
  void NoteMoved();
  void NoteChanged();
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1.f, 1.f, 1.f};
  bool movedMark_ = false;
  bool changedMark_ = false;
  World* world_;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the object joins its world
  bool isTemplate_ = false;
  bool destroyed_ = false;
  bool survives_ = false;
  bool live_ = false;  // joined the world (created), as opposed to being built or a template
  uint64_t order_ = 0;
  void RefreshActive(bool parentActive);
};

// World placement, inline for the many per-step reads of it.
inline Vec3 Object::Position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}
inline Quat Object::Rotation() const {
  return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}
inline Vec3 Object::LossyScale() const {
  return parent_ ? Scale(parent_->LossyScale(), localScale_) : localScale_;
}
inline Vec3 Object::TransformPoint(Vec3 local) const {
  return Position() + Rotation() * Scale(local, LossyScale());
}

// Defined here so every file that sees Object sees these too.
inline bool Component::IsLive() const {
  const Object& o = *object_;
  return enabled && o.isLive() && o.activeInHierarchy() && !o.destroyed();
}
template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren() const {
  return object_->GetComponentInChildren<T>(true);
}

}  // namespace bs
