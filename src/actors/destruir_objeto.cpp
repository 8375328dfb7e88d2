/*
 * Books its own object's removal once, reading tiempo on the first frame.
 */
#include "actors/destruir_objeto.h"

void DestruirObjeto::OnFirstFrame() {
  if (tiempo != 0.f) ScheduleCall("Destruir", tiempo);
}

void DestruirObjeto::Destruir() { Destroy(&object()); }
