#pragma once
#include "platform/math/vec.h"

namespace bs {

class World;

// Screen pixels to the world and back through the main camera. With no camera in the scene
// the view is the default one, 20 x 11.25 units centred on the object tagged MainCamera
// (or on the origin), letterboxed to 16:9.
Vec2 ScreenToWorld(World& world, Vec2 screenPixels);
Vec2 WorldToScreen(World& world, Vec2 worldPoint);

// Installs World::pressSystem: on the frame the pointer is pressed, the live components of
// the object of the topmost collider under it get OnPress.
void InstallPressSystem(World& world);

}  // namespace bs
