#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace bs {

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// The developer log. SDK callbacks may write from a worker thread, so every
// call takes the lock and Lines() hands out a copy rather than a reference.
class Log {
 public:
  void Info(const std::string& text);
  void Error(const std::string& text);
  std::vector<LogLine> Lines() const;
  // Also print each line to stderr as "[info] ..." / "[error] ...".
  void SetEcho(bool echo);
  void Clear();

 private:
  void Add(LogLevel level, const std::string& text);

  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
  bool echo_ = false;
};

}  // namespace bs
