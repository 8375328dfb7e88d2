/*
 * Reads one advert setting, giving an empty string when there is no settings service.
 */
#include "ads/ads_settings.h"

#include "platform/services/services.h"
#include "platform/services/settings.h"

std::string ReadAdSetting(const bs::Services& services, const char* key) {
  return services.settings ? services.settings->GetString(key, "") : std::string();
}
