/*
 * Converts command-line text to numbers, checking the characters before the C library sees them.
 */
#include "platform/host/command_args.h"

#include <cerrno>
#include <cstdlib>

namespace bs {

bool ParseNumberArg(const std::string& s, double* out) {
  std::size_t at = s.size() > 0 && s[0] == '-' ? 1 : 0;
  const std::size_t intStart = at;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
  // At least one digit must precede the point, so "-" and ".5" fail.
  if (at == intStart) return false;
  if (at < s.size() && s[at] == '.') {
    const std::size_t fracStart = ++at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
    if (at == fracStart) return false;
  }
  if (at != s.size() || s.size() > 64) return false;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !(v == v)) return false;
  *out = v;
  return true;
}

bool ParseSeedArg(const std::string& s, uint64_t* out) {
  if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string::npos)
    return false;
  // strtoull sets errno on overflow but never clears it, and 20 digits can exceed
  // 18446744073709551615.
  errno = 0;
  const unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
  if (errno == ERANGE) return false;
  *out = v;
  return true;
}

}  // namespace bs
