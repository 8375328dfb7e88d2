#include "platform/services/log.h"

#include <cstdio>

#include "platform/services/text.h"

namespace bs {

void Log::Info(const std::string& text) { Add(LogLevel::Info, text); }

void Log::Error(const std::string& text) { Add(LogLevel::Error, text); }

std::vector<LogLine> Log::Lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

void Log::SetEcho(bool echo) {
  std::lock_guard<std::mutex> lock(mutex_);
  echo_ = echo;
}

void Log::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

void Log::Add(LogLevel level, const std::string& text) {
  // Paths and names may hold any bytes; the dump that carries these lines must stay valid.
  LogLine line{level, ValidUtf8(text)};
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.push_back(std::move(line));
  if (echo_) {
    // Printed under the lock so lines from two threads never interleave.
    std::fprintf(stderr, "[%s] %s\n", level == LogLevel::Info ? "info" : "error",
                 lines_.back().text.c_str());
  }
}

}  // namespace bs
