#pragma once

namespace bs {
class Registry;
}

// The advert manager, the persistent host and the consent form.
void RegisterAdsComponents(bs::Registry& registry);
