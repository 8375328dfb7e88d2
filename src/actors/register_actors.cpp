/*
 * Binds the actor components to the registry in one pass: an Add call ties a component type to a
 * name, and the calls chained after it attach members to that type under names of their own.
 * Member variables go in as Field or Private, methods as Op. Nothing is created or run here; the
 * registry that is passed in receives the whole description.
 */
#include "actors/register_actors.h"

#include "actors/desactivar_game_object.h"
#include "actors/destructores_fuera_de_pantalla.h"
#include "actors/destruir_objeto.h"
#include "actors/enemy.h"
#include "actors/mover_player.h"
#include "actors/player_damage.h"
#include "actors/rotar_objecto.h"
#include "actors/zona_player.h"
#include "audio/sound_control.h"
#include "platform/audio/audio_source.h"
#include "platform/data/registry.h"
#include "platform/physics/physics.h"
#include "platform/render/animator.h"
#include "platform/render/particle_effect.h"
#include "platform/render/sprite_renderer.h"
#include "state/game_control.h"
#include "weapon/apuntar.h"

// Names are typed by hand beside the member pointers. The compiler checks the pointer but not the
// string, so renaming a member in C++ leaves its registered name as it was.
void RegisterActorComponents(bs::Registry& reg) {
  reg.Add<Enemy>("Enemy")
      .Field("speed", &Enemy::speed)
      .Field("rotSpeed", &Enemy::rotSpeed)
      .Field("tiempoReaccion", &Enemy::tiempoReaccion)
      .Field("tiempoVolverAPatrullar", &Enemy::tiempoVolverAPatrullar)
      .Field("rangoVision", &Enemy::rangoVision)
      .Field("puntos", &Enemy::puntos)
      .Field("scoreText", &Enemy::scoreText)
      .Field("puntoA", &Enemy::puntoA)
      .Field("puntoB", &Enemy::puntoB)
      .Private("target", &Enemy::target)
      .Field("puntoVision", &Enemy::puntoVision)
      .Field("balaPrefab", &Enemy::balaPrefab)
      .Field("firePoint", &Enemy::firePoint)
      .Field("fuerzaDisparo", &Enemy::fuerzaDisparo)
      .Field("aspaIndicativa", &Enemy::aspaIndicativa)
      .Private("anim", &Enemy::anim)
      .Private("walk", &Enemy::walk)
      .Field("dead", &Enemy::dead)
      .Private("shoot", &Enemy::shoot)
      .Private("enemyCol", &Enemy::enemyCol)
      .Field("bloodParticle", &Enemy::bloodParticle)
      .Field("sentidoGiro", &Enemy::sentidoGiro)
      .Private("giroVec", &Enemy::giroVec)
      .Private("gCon", &Enemy::gCon)
      .Field("fogonazo", &Enemy::fogonazo)
      .Field("fogonazoAudio", &Enemy::fogonazoAudio)
      .Private("enemyAudio", &Enemy::enemyAudio)
      .Field("sonidoMuerte", &Enemy::sonidoMuerte)
      .Private("sCon", &Enemy::sCon)
      .Op("Detectar", &Enemy::Detectar)
      .Op("FinDetectar", &Enemy::FinDetectar)
      .Op("Disparo", &Enemy::Disparo)
      .Op("ContadorMuertes", &Enemy::ContadorMuertes);

  // Taking the address of private members such as playerCol or Muerte compiles only because
  // PlayerDamage declares this function a friend. Impacto is private too but gets no name here, so
  // it stays an internal step of the class.
  reg.Add<PlayerDamage>("PlayerDamage")
      .Field("bloodParticle", &PlayerDamage::bloodParticle)
      .Private("playerCol", &PlayerDamage::playerCol)
      .Private("apuntarScript", &PlayerDamage::apuntarScript)
      .Private("spr", &PlayerDamage::spr)
      .Field("muerte1", &PlayerDamage::muerte1)
      .Field("muerte2", &PlayerDamage::muerte2)
      .Field("muerte3", &PlayerDamage::muerte3)
      .Field("aspaIndicativa", &PlayerDamage::aspaIndicativa)
      .Private("gCon", &PlayerDamage::gCon)
      .Private("playerAudio", &PlayerDamage::playerAudio)
      .Private("sCon", &PlayerDamage::sCon)
      .Op("Muerte", &PlayerDamage::Muerte)
      .Op("MuerteSpr2", &PlayerDamage::MuerteSpr2)
      .Op("MuerteSpr3", &PlayerDamage::MuerteSpr3);

  // ZonaPlayer::OnPress sets the same walk flag directly through its pointer, so a change to its
  // type or meaning affects both places.
  reg.Add<MoverPlayer>("MoverPlayer")
      .Field("speed", &MoverPlayer::speed)
      .Field("rotSpeed", &MoverPlayer::rotSpeed)
      .Field("puntoA", &MoverPlayer::puntoA)
      .Field("puntoB", &MoverPlayer::puntoB)
      .Field("puntoC", &MoverPlayer::puntoC)
      .Field("puntoD", &MoverPlayer::puntoD)
      .Private("target", &MoverPlayer::target)
      .Field("walk", &MoverPlayer::walk);

  // movPlayer points at another component. It may stay null: OnPress tests it before use.
  reg.Add<ZonaPlayer>("ZonaPlayer")
      .Field("movPlayer", &ZonaPlayer::movPlayer)
      .Field("enZona", &ZonaPlayer::enZona);

  // This type has no fields to bind, just the one operation.
  reg.Add<DesactivarGameObject>("DesactivarGameObject")
      .Op("DisableGameObject", &DesactivarGameObject::DisableGameObject);

  // No members are attached, so the type is known by its name alone.
  reg.Add<DestructoresFueraDePantalla>("DestructoresFueraDePantalla");

  reg.Add<DestruirObjeto>("DestruirObjeto")
      .Field("tiempo", &DestruirObjeto::tiempo)
      .Op("Destruir", &DestruirObjeto::Destruir);

  // speed is an int, so it holds whole degrees per second: 10 turns the object 5 degrees in half a
  // second.
  reg.Add<RotarObjecto>("RotarObjecto").Field("speed", &RotarObjecto::speed);
}
