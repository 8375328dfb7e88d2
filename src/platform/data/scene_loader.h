#pragma once
#include <string>

#include "platform/core/world.h"

namespace bs {

// Builds scenes from the JSON files of a content folder; docs/scene-format.md has the format.
// Every object of the scene (the shared frame's first) is built, its fields set and its
// references resolved before any of it goes live, so a file with a fault changes nothing.
// Errors read `FILE: object "PATH", component TYPE, field "NAME": what went wrong`.
bool LoadSceneFile(World& world, const std::string& contentDir, const std::string& file,
                   std::string* error);

// The same for scene text already in memory (tests, tools). `file` names it in errors;
// files it refers to are read from `contentDir`.
bool LoadSceneText(World& world, const std::string& contentDir, const std::string& file,
                   const std::string& text, std::string* error);

// Makes LoadSceneFile the world's way of building the scenes of its scene list.
void InstallSceneLoader(World& world, const std::string& contentDir);

}  // namespace bs
