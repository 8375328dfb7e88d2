#pragma once

namespace bs {
class Registry;
}

// Apuntar, Proyectil, AmmoBox and UIControl.
void RegisterWeaponComponents(bs::Registry& registry);
