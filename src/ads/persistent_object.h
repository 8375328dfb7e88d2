#pragma once
#include "platform/core/component.h"

// Makes its object the one host that outlives every scene load; a copy brought in by the
// host's scene loading again removes itself.
class PersistentObject : public bs::Component {
 public:
  static PersistentObject* instance;

  ~PersistentObject() override;
  void OnCreate() override;
  void OnQuit() override;
};
