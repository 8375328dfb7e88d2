/*
 * Turns pointer input into aiming and shots. The first frame collects components and enters the
 * rest pose, held frames record the target and draw the laser, and a release fires. Physics steps
 * turn the body toward the last recorded target, which stays in force after the release.
 */
#include "weapon/apuntar.h"

#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/render/sprite_renderer.h"
#include "state/game_control.h"

namespace {
constexpr float kLaserFallbackLength = 20.f;
}

void Apuntar::OnFirstFrame() {
  if (bs::Object* mainCamera = FindWithTag("MainCamera")) {
    cam = mainCamera->GetComponent<bs::Camera>();
    gCon = mainCamera->GetComponent<GameControl>();
  }
  spr = GetComponent<bs::SpriteRenderer>();
  boxCol = GetComponent<bs::BoxCollider>();
  if (laserLine) laserLine->enabled = false;
  // Uses spr and boxCol, so it has to follow their lookups.
  Reposo();
}

void Apuntar::Reposo() {
  if (spr) {
    spr->sprite = reposoSprite;
    spr->color = {0.5f, 0.5f, 0.5f, 1.f};
    spr->sortingOrder = 2;
  }
  if (boxCol) boxCol->enabled = false;
}

void Apuntar::OnFrame() {
  const bs::PointerState& pointer = world().pointer();
  if (pointer.held) {
    if (cam) {
      const bs::Vec3 aimed = cam->ScreenToWorldPoint(pointer.screenPosition);
      mousePos = {aimed.x, aimed.y};
    }
    if (spr) {
      spr->color = {1.f, 1.f, 1.f, 1.f};
      spr->sortingOrder = 3;
      spr->sprite = apuntarSprite;
    }
    if (boxCol) boxCol->enabled = true;
    // The ray follows the player, the fallback end the muzzle; they agree unless the muzzle
    // is turned against the body.
    if (laserLine && firePoint) {
      const bs::Vec3 muzzle = firePoint->Position();
      const auto hit = world().physics().Raycast(muzzle.XY(), object().Up().XY());
      laserLine->enabled = true;
      laserLine->SetPosition(0, muzzle);
      laserLine->SetPosition(1, hit ? bs::Vec3(hit->point.x, hit->point.y, 0.f)
                                    : muzzle + firePoint->Up() * kLaserFallbackLength);
    }
  }
  if (pointer.releasedThisFrame) {
    Disparo();
    // Scheduled even when Disparo returned without firing, so aiming with no ammunition also ends
    // at rest.
    ScheduleCall("Reposo", 0.2f);
    if (laserLine) laserLine->enabled = false;
  }
}

void Apuntar::Disparo() {
  // Tested before anything changes: with ammo at 1 the shot goes out and leaves 0, and the next
  // release returns here with sprite and counters untouched.
  if (!gCon || gCon->ammo < 1 || !firePoint || !balaPrefab) return;
  if (spr) spr->sprite = dispararSprite;
  const bs::Vec3 up = firePoint->Up();
  bs::Object* bala = Spawn(balaPrefab, firePoint->Position(), firePoint->Rotation());
  // With up at (0, 1) and the default fuerzaDisparo of 10, the impulse is (0, 10).
  if (auto* body = bala ? bala->GetComponent<bs::Rigidbody>() : nullptr)
    body->AddImpulse({up.x * fuerzaDisparo, up.y * fuerzaDisparo});
  gCon->disparos += 1;
  gCon->ammo -= 1;
  if (fogonazo) fogonazo->Play();
  if (fogonazoAudio) fogonazoAudio->Play();
}

void Apuntar::OnPhysicsStep() {
  if (!rb) return;
  const bs::Vec2 p = rb->Position();
  // A body at (1, 1) and a target at (1, 4) give the direction (0, 3). Before the first press
  // mousePos is still (0, 0), so the body faces the world origin.
  rb->SetRotation(bs::FacingAngle(mousePos.x - p.x, mousePos.y - p.y));
}
