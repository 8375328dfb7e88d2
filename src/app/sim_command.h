#pragma once
#include <string>

namespace bs {
class Registry;
}

// Engine, game and demo component types: everything a scene of this binary may name.
void RegisterAllComponents(bs::Registry& registry);

// `bankshot sim ...`; argv starts after "sim". Returns the process exit code.
int RunSimCommand(int argc, char** argv, const std::string& contentDir);

// The demo scene run headless for a few seconds, with a summary on stdout.
int RunHeadlessDemo(const std::string& contentDir);
