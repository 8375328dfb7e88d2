#include "level/transicion.h"

#include "platform/core/world.h"
#include "platform/render/animator.h"
#include "platform/ui/image.h"

void Transicion::OnFirstFrame() {
  transicionImage = GetComponent<bs::Image>();
  transicionAnim = GetComponent<bs::Animator>();
}

void Transicion::AnimacionSalir() {
  // The entry animation may have hidden the image; the exit has to be seen.
  TransicionImageEnabled();
  if (transicionAnim) transicionAnim->SetTrigger("salir");
}

void Transicion::TransicionImageEnabled() {
  if (transicionImage) transicionImage->enabled = true;
}

void Transicion::TransicionImageDisabled() {
  if (transicionImage) transicionImage->enabled = false;
}
