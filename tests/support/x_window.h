#pragma once
// The real window under an X server of the test's own, driven by X events from xdotool.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/math/vec.h"

namespace bs::test {

using Clock = std::chrono::steady_clock;

inline std::string Output(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

inline bool Sh(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

inline void Sleep(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Polls `done` every 0.1 s for at most `seconds`.
inline bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    Sleep(0.1);
  }
  return true;
}

// An X server of the test's own, so no other window (of a test running beside this one)
// can sit over the game's and take its clicks.
class XServer {
 public:
  pid_t pid = -1;
  std::string display;  // ":N"

  // A server that answers, on a display no one else holds; a few tries, since servers of
  // other runs on this machine come and go.
  bool Start() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (Spawn() && Answers()) return true;
      Stop();
    }
    return false;
  }
  void Stop() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }

 private:
  bool Spawn() {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::freopen("/dev/null", "w", stderr);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24",
               "-nolisten", "tcp", nullptr);
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return false;
    display = ":" + number;
    return true;
  }
  bool Answers() const {
    for (int i = 0; i < 30; ++i) {
      if (Sh("DISPLAY=" + display + " xdotool getmouselocation >/dev/null 2>&1")) return true;
      Sleep(0.1);
    }
    return false;
  }

 public:
  ~XServer() { Stop(); }
};

inline std::string gDisplay;  // the commands below run on this display

inline std::string OnDisplay(const std::string& cmd) { return "DISPLAY=" + gDisplay + " " + cmd; }

class Window {
 public:
  pid_t pid = -1;
  std::string id;
  int w = 0, h = 0;

  ~Window() { Stop(); }
  // Ends the game as a close would (it saves on the way out); its exit code.
  int Stop() {
    if (pid <= 0) return -1;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // A point of the scripts' 1920 x 1080 screen (origin bottom-left) as window pixels.
  std::string At(Vec2 s) const {
    const long x = std::lround(s.x * w / 1920.0), y = std::lround((1080.0 - s.y) * h / 1080.0);
    return std::to_string(x) + " " + std::to_string(y);
  }
  bool Xdo(const std::string& args) const {
    return Sh(OnDisplay("xdotool " + args + " >/dev/null 2>&1"));
  }
  bool Click(Vec2 s) const {
    return Xdo("mousemove --window " + id + " " + At(s) + " mousedown 1 sleep 0.15 mouseup 1");
  }
};

}  // namespace bs::test
