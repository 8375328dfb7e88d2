/*
 * Fills a component registry with the game's types by passing the same registry to each
 * subsystem's registration function in turn. Platform and demo types are left out:
 * RegisterAllComponents and the browser page's RegisterForThePage add those around this call.
 */
#include "app/register_game.h"

#include "actors/register_actors.h"
#include "additions/register_additions.h"
#include "ads/register_ads.h"
#include "audio/register_audio_game.h"
#include "audio/sound_control.h"
#include "level/register_level.h"
#include "menus/register_menus.h"
#include "platform/data/registry.h"
#include "state/register_state.h"
#include "weapon/register_weapon.h"

// The game's behaviour components; each subsystem adds its registration call here.
void RegisterGameComponents(bs::Registry& registry) {
  RegisterStateComponents(registry);
  RegisterWeaponComponents(registry);
  RegisterActorComponents(registry);
  RegisterSoundControl(registry);
  RegisterGameAudioComponents(registry);
  RegisterAdsComponents(registry);
  RegisterLevelComponents(registry);
  RegisterMenuComponents(registry);
  RegisterAdditionsComponents(registry);
}
