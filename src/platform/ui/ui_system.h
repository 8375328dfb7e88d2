#pragma once

namespace bs {

class World;

// Installs World::uiPointerSystem: a press over a button (the nearest Button at or above
// the topmost pointer target) marks it pressed when it is interactable; a release over the
// same button clicks it. A press over a slider drags it until release.
// A press that begins on a control (interactable or not) is the UI's until it is released:
// the press hooks and frame hooks of the world behind never see it.
void InstallUiSystem(World& world);

// Whether the pointer is over a Button or Slider now.
bool PointerOverControl(World& world);
// Lets go of every pressed button without clicking it: a drag that turned out to be a swipe
// is not a tap on whatever it started on.
void CancelUiPresses(World& world);

}  // namespace bs
