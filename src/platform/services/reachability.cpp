/*
 * Tells whether the machine has a network, and of which kind, from a forced setting or else from
 * the state of its interfaces. Check reads the setting first; without a known word there it lists
 * the interfaces and classifies them, or in the browser asks navigator.onLine. Nothing is sent, so
 * the answer doesn't prove that any host can be reached.
 */
#include "platform/services/reachability.h"

#include <cctype>

#include "platform/services/settings.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

namespace bs {
namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool LooksLikeModem(const std::string& name) {
  return StartsWith(name, "wwan") || StartsWith(name, "rmnet") || StartsWith(name, "ppp");
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

NetworkReachability RealCheck() {
#ifdef __EMSCRIPTEN__
  // The macro holds JavaScript, which a C++ formatter breaks (it once split `!==`).
  // clang-format off
  const int online = EM_ASM_INT({
    return (typeof navigator !== 'undefined' && navigator.onLine) ? 1 : 0;
  });
  // clang-format on
  return online ? NetworkReachability::ViaLocalAreaNetwork : NetworkReachability::NotReachable;
#else
  return ClassifyInterfaces(ListInterfaces());
#endif
}

}  // namespace

NetworkReachability ClassifyInterfaces(const std::vector<NetInterface>& interfaces) {
  bool carrier = false;
  for (const NetInterface& i : interfaces) {
    if (!i.up || !i.running || i.loopback || !i.hasIpAddress) continue;
    // One usable interface without a modem-like name settles it in any order: ppp0 before eth0
    // sets carrier first, yet the answer is still the local network.
    if (!LooksLikeModem(i.name)) return NetworkReachability::ViaLocalAreaNetwork;
    carrier = true;
  }
  return carrier ? NetworkReachability::ViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

std::vector<NetInterface> ListInterfaces() {
  std::vector<NetInterface> result;
#ifndef __EMSCRIPTEN__
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return result;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    NetInterface i;
    i.name = a->ifa_name ? a->ifa_name : "";
    i.up = (a->ifa_flags & IFF_UP) != 0;
    i.running = (a->ifa_flags & IFF_RUNNING) != 0;
    i.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
    // ifa_addr may be null, and other address families are listed too, so one interface can appear
    // both with and without an IP address.
    i.hasIpAddress =
        a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6);
    result.push_back(i);
  }
  freeifaddrs(list);
#endif
  return result;
}

Reachability::Reachability(const Settings* settings) : settings_(settings) {}

NetworkReachability Reachability::Check() const {
  // Case doesn't matter but spaces do: "None" forces an answer, while " none" falls through to the
  // real check. Null settings act as "auto".
  const std::string forced = settings_ ? Lower(settings_->GetString("network", "auto")) : "auto";
  if (forced == "none") return NetworkReachability::NotReachable;
  if (forced == "carrier") return NetworkReachability::ViaCarrierDataNetwork;
  if (forced == "local") return NetworkReachability::ViaLocalAreaNetwork;
  // "auto", and any word we do not know, asks the machine.
  return RealCheck();
}

}  // namespace bs
