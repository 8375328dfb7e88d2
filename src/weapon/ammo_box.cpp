/*
 * Turns bullet hits on a box into ammunition, a notice, an animation and a sound. The first frame
 * looks up the controllers on the MainCamera object and the box's own components; the collision
 * handler tests each pointer, so a missing part drops only its own effect.
 */
#include "weapon/ammo_box.h"

#include <string>

#include "audio/sound_control.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/animator.h"
#include "platform/ui/text.h"
#include "state/game_control.h"

void AmmoBox::OnFirstFrame() {
  if (bs::Object* mainCamera = FindWithTag("MainCamera")) {
    gCon = mainCamera->GetComponent<GameControl>();
    sCon = mainCamera->GetComponent<SoundControl>();
  }
  anim = GetComponent<bs::Animator>();
  coll = GetComponent<bs::BoxCollider>();
  boxAudio = GetComponent<bs::AudioSource>();
  // Copied once, after both lookups; a later change of soundVolumen does not reach this box.
  if (boxAudio && sCon) boxAudio->volume = sCon->soundVolumen;
}

void AmmoBox::OnCollision(const bs::Collision& collision) {
  const std::string& tag = collision.other->tag;
  if (tag == "BalaPlayer") {
    // Not clamped here: the controller brings it back to 6 at its next frame.
    if (gCon) gCon->ammo += ammoExtra;
    if (anim) anim->SetTrigger("impacto");
    if (coll) coll->enabled = false;
    if (ammoText) {
      bs::Object* notice = Spawn(ammoText, object().Position(), bs::Quat::Identity());
      // With the default ammoExtra of 5 the label reads "+ 5 ammo".
      if (auto* label = notice ? notice->GetComponentInChildren<bs::Text>() : nullptr)
        label->text = "+ " + std::to_string(ammoExtra) + " ammo";
    }
    if (boxAudio) boxAudio->Play();
  }
  if (tag == "BalaEnemy") {
    if (anim) anim->SetTrigger("impacto");
    if (coll) coll->enabled = false;
    if (boxAudio) boxAudio->Play();
  }
}
