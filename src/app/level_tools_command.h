#pragma once
#include <string>

// `bankshot solve ...`, `bankshot check ...` and `bankshot picture ...` (docs/level-tools.md);
// argv starts after the command's name. Each returns the process exit code.
int RunSolveCommand(int argc, char** argv, const std::string& contentDir);
int RunCheckCommand(int argc, char** argv, const std::string& contentDir);
int RunPictureCommand(int argc, char** argv, const std::string& contentDir);
