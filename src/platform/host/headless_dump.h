#pragma once
#include <string>
#include <vector>

#include "platform/data/registry.h"

namespace bs {

class HeadlessHost;

// The state of a headless run as one JSON document (docs/sim.md): scene, time, every object
// with every registered field of its components, the preference store and the log.
Json DumpHost(HeadlessHost& host);

// Floats in a dump are single precision: print each as the shortest decimal that reads back
// as the same float, so 0.1f shows as 0.1 and not as 0.10000000149011612.
void TidyFloats(Json& j);

}  // namespace bs
