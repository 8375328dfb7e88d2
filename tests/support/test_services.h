#pragma once
#include <memory>

#include "platform/services/log.h"
#include "platform/services/quit.h"
#include "platform/services/random.h"
#include "platform/services/services.h"
#include "platform/storage/additions_store.h"
#include "platform/storage/memory_pref_store.h"

namespace bs::test {

// Services for a world built inside a test: memory store, seeded random, a log to read back.
struct TestServices {
  MemoryPrefStore prefs;
  AdditionsStore additions;
  Log log;
  Random random{1234};
  Quit quit;
  Services Bundle() {
    Services s;
    s.prefs = &prefs;
    s.additions = &additions;
    s.log = &log;
    s.random = &random;
    s.quit = &quit;
    return s;
  }
};

}  // namespace bs::test
