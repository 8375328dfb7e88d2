/*
 * Describes the weapon components to the registry. Each Add names a type, and the chain after it
 * ties strings to member pointers and, for Apuntar and Proyectil, to methods. The strings are
 * independent of the C++ identifiers, so renaming a member leaves its string as it was.
 */
#include "weapon/register_weapon.h"

#include "audio/sound_control.h"
#include "platform/audio/audio_source.h"
#include "platform/data/registry.h"
#include "platform/physics/physics.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "state/game_control.h"
#include "weapon/ammo_box.h"
#include "weapon/apuntar.h"
#include "weapon/proyectil.h"
#include "weapon/ui_control.h"

// Each class declares this function a friend, which is what lets it take pointers to private
// members. Those go in through Private, the public ones through Field.
void RegisterWeaponComponents(bs::Registry& reg) {
  // "Reposo" is also the text Apuntar gives to ScheduleCall, so change both together.
  reg.Add<Apuntar>("Apuntar")
      .Field("rb", &Apuntar::rb)
      .Private("cam", &Apuntar::cam)
      .Private("mousePos", &Apuntar::mousePos)
      .Field("firePoint", &Apuntar::firePoint)
      .Field("balaPrefab", &Apuntar::balaPrefab)
      .Private("spr", &Apuntar::spr)
      .Field("reposoSprite", &Apuntar::reposoSprite)
      .Field("apuntarSprite", &Apuntar::apuntarSprite)
      .Field("dispararSprite", &Apuntar::dispararSprite)
      .Private("gCon", &Apuntar::gCon)
      .Field("fogonazoAudio", &Apuntar::fogonazoAudio)
      .Field("fuerzaDisparo", &Apuntar::fuerzaDisparo)
      .Private("boxCol", &Apuntar::boxCol)
      .Field("fogonazo", &Apuntar::fogonazo)
      .Field("laserLine", &Apuntar::laserLine)
      .Op("Disparo", &Apuntar::Disparo)
      .Op("Reposo", &Apuntar::Reposo);

  // "DestruirBala" is likewise scheduled by text, at the first frame and again when the bullet
  // stops. The maximosRebotes entered here is overwritten on a player bullet's first frame if a
  // GameControl is found; enemy bullets keep their own.
  reg.Add<Proyectil>("Proyectil")
      .Private("rb", &Proyectil::rb)
      .Private("lastVelocity", &Proyectil::lastVelocity)
      .Private("spr", &Proyectil::spr)
      .Field("contadorRebotes", &Proyectil::contadorRebotes)
      .Field("maximosRebotes", &Proyectil::maximosRebotes)
      .Field("hitEffect", &Proyectil::hitEffect)
      .Field("ricochetEffect", &Proyectil::ricochetEffect)
      .Field("bloodParticle", &Proyectil::bloodParticle)
      .Private("fin", &Proyectil::fin)
      .Private("coll", &Proyectil::coll)
      .Private("gCon", &Proyectil::gCon)
      .Private("impactosEnemigos", &Proyectil::impactosEnemigos)
      .Field("extraRicochetText", &Proyectil::extraRicochetText)
      .Private("sCon", &Proyectil::sCon)
      .Private("ricochetAudio", &Proyectil::ricochetAudio)
      .Private("extraRicochetAudio", &Proyectil::extraRicochetAudio)
      .Op("ProyectilFin", &Proyectil::ProyectilFin)
      .Op("DestruirBala", &Proyectil::DestruirBala);

  // Only ammoExtra and ammoText are Fields; the Private pointers are filled in by OnFirstFrame. No
  // Op is needed, as the box schedules nothing.
  reg.Add<AmmoBox>("AmmoBox")
      .Private("gCon", &AmmoBox::gCon)
      .Field("ammoExtra", &AmmoBox::ammoExtra)
      .Private("anim", &AmmoBox::anim)
      .Private("coll", &AmmoBox::coll)
      .Field("ammoText", &AmmoBox::ammoText)
      .Private("boxAudio", &AmmoBox::boxAudio)
      .Private("sCon", &AmmoBox::sCon);

  // The order in which the icons light comes from the array in UIControl::OnFrame, not from this
  // list.
  reg.Add<UIControl>("UIControl")
      .Private("gCon", &UIControl::gCon)
      .Field("rebotesMaxText", &UIControl::rebotesMaxText)
      .Field("levelNumber", &UIControl::levelNumber)
      .Field("bullet1", &UIControl::bullet1)
      .Field("bullet2", &UIControl::bullet2)
      .Field("bullet3", &UIControl::bullet3)
      .Field("bullet4", &UIControl::bullet4)
      .Field("bullet5", &UIControl::bullet5)
      .Field("bullet6", &UIControl::bullet6);
}
