/*
 * Sets, reads and clears one atomic flag, without a lock.
 */
#include "platform/services/quit.h"

namespace bs {

void Quit::Request() { requested_.store(true); }

bool Quit::Requested() const { return requested_.load(); }

void Quit::Reset() { requested_.store(false); }

}  // namespace bs
