#include "ads/persistent_object.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

PersistentObject* PersistentObject::instance = nullptr;

// A world torn down without quitting (a test, a tool) must not leave the next one a host
// that no longer exists.
PersistentObject::~PersistentObject() {
  if (instance == this) instance = nullptr;
}

void PersistentObject::OnCreate() {
  if (!instance) {
    instance = this;
    world().MarkSurvivesSceneLoads(&object());
  } else {
    Destroy(&object());
  }
}

void PersistentObject::OnQuit() { instance = nullptr; }
