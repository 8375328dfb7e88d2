#pragma once
#include <string>

#include "platform/core/world.h"

namespace bs {

// Builds scenes from the JSON files of a content folder; docs/scene-format.md has the format.
// Every object of the scene (the shared frame's first) is built, its fields set and its
// references resolved before any of it goes live, so a file with a fault changes nothing.
// Errors read `FILE: object "PATH", component TYPE, field "NAME": what went wrong`.
// What a scene may hold, its frame and the copies of templates it places included. Past these
// it is refused. Box2D asserts on a body placed or sized near float's limits, and numbers this
// large are no level. Colliders piled on one another cost the square of their number: at
// these limits a scene still steps well over 30 frames a second on one core, with every
// collider in one heap (bench/scene_limits.cpp, docs/scene-format.md).
inline constexpr int kMaxSceneObjects = 2000;   // templates and their parts count too
inline constexpr int kMaxSceneColliders = 300;  // a template's only in its copies
inline constexpr double kMaxSceneNumber = 1e6;

bool LoadSceneFile(World& world, const std::string& contentDir, const std::string& file,
                   std::string* error);

// The same for scene text already in memory (tests, tools). `file` names it in errors;
// files it refers to are read from `contentDir`.
bool LoadSceneText(World& world, const std::string& contentDir, const std::string& file,
                   const std::string& text, std::string* error);

// Makes LoadSceneFile the world's way of building the scenes of its scene list.
void InstallSceneLoader(World& world, const std::string& contentDir);

}  // namespace bs
