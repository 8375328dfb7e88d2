#pragma once

#include <string>
#include <vector>

namespace bs {

class Settings;

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

// One network interface as the reachability check sees it.
struct NetInterface {
  std::string name;
  bool up = false;
  bool running = false;
  bool loopback = false;
  bool hasIpAddress = false;
};

// Any usable interface gives the local network, a usable modem-like one
// (wwan*, rmnet*, ppp*) the carrier's, and a usable local one wins over a modem.
NetworkReachability ClassifyInterfaces(const std::vector<NetInterface>& interfaces);

// The machine's interfaces, one entry per address (empty in the browser).
std::vector<NetInterface> ListInterfaces();

// The device's reachability. The setting "network" ("none", "carrier",
// "local"; "auto" or absent for the real check) forces an answer, read at
// every Check so an override set later still applies.
class Reachability {
 public:
  explicit Reachability(const Settings* settings);
  NetworkReachability Check() const;

 private:
  const Settings* settings_;
};

}  // namespace bs
