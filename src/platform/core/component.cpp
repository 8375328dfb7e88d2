/*
 * Connects a component to its world: clock, spawning, sequences and services are forwarded there,
 * while delayed calls go to the world's scheduler. Operations are named by string and turned into
 * an index by the component's type; the string versions of scheduling and cancelling look the name
 * up and hand on to the indexed ones. Nearly everything here goes through object_, so the
 * component must be attached to an object first.
 */
#include "platform/core/component.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/services/log.h"

namespace bs {

World& Component::world() const { return object_->world(); }

void Switch::Flipped() {
  // A component still being built has no object_, so its flips go unreported.
  if (Object* o = owner_->object_) o->Changed();
}

static void ReportUnknown(const Component& c, const char* what, const std::string& name) {
  if (Log* log = c.world().services().log)
    log->Error(std::string("unknown ") + what + " \"" + name + "\" on " + c.type().name + " of \"" +
               c.object().Path() + "\"");
}

void Component::ScheduleCall(const std::string& operation, float delaySeconds) {
  // Checked before the name, so a destroyed object's call is dropped without an error, even for an
  // unknown operation.
  if (object_->destroyed()) return;
  int op = type_->FindOperation(operation);
  if (op < 0) return ReportUnknown(*this, "operation", operation);
  ScheduleCall(op, delaySeconds);
}

void Component::CancelCalls(const std::string& operation) {
  int op = type_->FindOperation(operation);
  if (op < 0) return ReportUnknown(*this, "operation", operation);
  CancelCalls(op);
}

int Component::OperationId(const std::string& operation) const {
  return type_->FindOperation(operation);
}

void Component::ScheduleCall(int op, float delaySeconds) {
  // A -1 from OperationId is dropped silently here, unlike an unknown name above.
  if (object_->destroyed() || op < 0) return;
  // The scheduler takes a due time rather than a delay: 2.5 seconds asked for at time 10 is due at
  // 12.5.
  World& w = world();
  // A delay that is not a number has no place among the due times: refused, and said so.
  if (!w.scheduler().Schedule(*this, static_cast<uint32_t>(op), w.NowPrecise() + delaySeconds))
    if (Log* log = services().log)
      log->Error("delayed call \"" + type_->operations[static_cast<size_t>(op)].name + "\" on " +
                 type_->name + " of \"" + object_->Path() +
                 "\" not scheduled: its delay is not a number");
}

void Component::CancelCalls(int op) {
  if (op >= 0) world().scheduler().Cancel(*this, static_cast<uint32_t>(op));
}

int Component::PendingCalls(const std::string& operation) const {
  int op = type_->FindOperation(operation);
  return op < 0 ? 0 : world().scheduler().Pending(*this, static_cast<uint32_t>(op));
}

bool Component::CallOperation(const std::string& operation) {
  int op = type_->FindOperation(operation);
  if (op < 0) return false;
  // Runs at once, with no test here of enabled or destroyed.
  world().RunOperation(*this, static_cast<uint32_t>(op));
  return true;
}

void Component::StartSequence(const std::string& sequence) {
  world().StartSequence(*this, sequence);
}
void Component::StopSequences(const std::string& sequence) {
  world().StopSequences(*this, sequence);
}

float Component::Now() const { return world().Now(); }
float Component::DeltaTime() const { return world().DeltaTime(); }
Object* Component::FindWithTag(const std::string& tag) const { return world().FindWithTag(tag); }
Object* Component::Spawn(Object* templ, Vec3 position, Quat rotation) const {
  return world().Spawn(templ, position, rotation);
}
void Component::Destroy(Object* target) const { world().Destroy(target); }
const Services& Component::services() const { return world().services(); }

}  // namespace bs
