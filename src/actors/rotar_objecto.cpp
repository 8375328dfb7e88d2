#include "actors/rotar_objecto.h"

#include "platform/core/object.h"

void RotarObjecto::OnFrame() {
  // About -z so that positive speeds turn clockwise with x right and y up.
  object().RotateAround(object().Position(), {0.f, 0.f, -1.f}, DeltaTime() * speed);
}
