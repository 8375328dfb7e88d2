/*
 * Maintains the object tree: placement, parent links, activity and attached components. Placement
 * is stored relative to the parent, so the world setters convert and then use the local ones.
 * Moves of a live object are queued in its World, and a change of activity is passed down the tree
 * by RefreshActive, which tells the World before it visits the children.
 */
#include "platform/core/object.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace bs {

Object::Object(World& world, std::string n) : name(std::move(n)), world_(&world) {}
Object::~Object() = default;

void Object::NoteMoved() {
  movedMark_ = true;
  world_->moved_.push_back(this);
}

void Object::NoteChanged() {
  changedMark_ = true;
  world_->changed_.push_back(this);
}

void Object::SetPosition(Vec3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Object::SetRotation(Quat q) {
  SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * q : q);
}

Vec3 Object::InverseTransformPoint(Vec3 w) const {
  Vec3 s = LossyScale();
  Vec3 r = Rotation().Inverse() * (w - Position());
  // Scale is undone last, the reverse of TransformPoint: for an object at x = 10 with scale 2 and
  // no rotation, world 16 becomes 3. An axis scaled to 0 gives 0 instead of dividing by it.
  auto div = [](float a, float b) { return b != 0.f ? a / b : 0.f; };
  return {div(r.x, s.x), div(r.y, s.y), div(r.z, s.z)};
}

void Object::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = Quat::AngleAxis(degrees, axis);
  SetPosition(point + q * (Position() - point));
  SetRotation((q * Rotation()).Normalized());
}

void Object::SetParent(Object* newParent, bool keepWorldPlacement) {
  if (newParent == parent_ || newParent == this) return;
  // Read before relinking, since both are composed through parent_.
  Vec3 p = Position();
  Quat r = Rotation();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  // Position and rotation are held, but not scale: localScale_ stays, so the world scale may
  // change with the new parent.
  if (keepWorldPlacement) {
    SetPosition(p);
    SetRotation(r);
  }
  Moved();  // its world placement follows the new parent either way
  Changed();
  if (live_) RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

std::string Object::Path() const {
  std::string p = name;
  for (const Object* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
  const Object* root = this;
  while (root->parent_) root = root->parent_;
  return root->isTemplate_ ? "@" + p : p;
}

Object* Object::FindChild(const std::string& relativePath) const {
  const Object* cur = this;
  size_t start = 0;
  // For "A/B" the first pass finds A and sets start to 2, the second finds B and stops. An empty
  // path looks for a child with an empty name, not for this object.
  while (start <= relativePath.size()) {
    size_t slash = relativePath.find('/', start);
    std::string part =
        relativePath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Object* next = nullptr;
    for (Object* c : cur->children_)
      if (c->name == part && !c->destroyed_) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Object*>(cur);
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (!live_ || destroyed_) return;
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::RefreshActive(bool parentActive) {
  bool now = parentActive && activeSelf_;
  // What the children inherit is unchanged too, so the walk can end here.
  if (now == activeInHierarchy_) return;
  // Set before the World is told, so IsLive gives the new answer in hooks run from there.
  activeInHierarchy_ = now;
  if (now) {
    world_->OnActivated(this);
  } else {
    world_->OnDeactivated(this);
  }
  // Hooks above may have reparented or destroyed children: walk a copy.
  std::vector<Object*> kids = children_;
  // A child that a hook moved elsewhere is skipped, and the flag is read again in case a hook
  // switched this object.
  for (Object* c : kids)
    if (c->parent_ == this && c->live_) c->RefreshActive(activeInHierarchy_);
}

Component* Object::AddComponent(const ComponentType& type) {
  std::unique_ptr<Component> c = type.create();
  // object_ and type_ must be set before JoinComponent, as world() and type() dereference them.
  c->object_ = this;
  c->type_ = &type;
  c->hooks_ = type.hooks;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  if (live_) world_->JoinComponent(raw);
  return raw;
}

Component* Object::GetComponentByTypeName(const std::string& typeName) const {
  for (auto& c : components_)
    if (c->type_ && c->type_->name == typeName) return c.get();
  return nullptr;
}

}  // namespace bs
