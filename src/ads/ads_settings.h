#pragma once
#include <string>

namespace bs {
struct Services;
}

// Configuration of the advert and consent requests (content/settings.json, or the
// environment). Their values live there, not in code.
inline constexpr const char* kSettingAdUnitId = "adUnitId";
inline constexpr const char* kSettingAdKeyword = "adKeyword";
inline constexpr const char* kSettingConsentTestDeviceId = "consentTestDeviceId";

// The setting's value, or "" when it is not set: the SDK then refuses the request with an
// error that names what is missing.
std::string ReadAdSetting(const bs::Services& services, const char* key);
