#pragma once
// Runs a shell command the way a player or a script runs the game, keeping what it printed.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace bs::test {

struct CommandRun {
  int code = -1;  // -1 when it did not exit on its own (a signal)
  std::string out, err;
};

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Its standard output and error go to BASE.out and BASE.err, and are read back from there.
inline CommandRun RunCommand(const std::string& cmd, const std::string& base) {
  CommandRun r;
  const int status = std::system((cmd + " >" + base + ".out 2>" + base + ".err").c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(base + ".out");
  r.err = Slurp(base + ".err");
  return r;
}

}  // namespace bs::test
