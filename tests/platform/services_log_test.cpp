/*
 * Checks that the log keeps lines in order with their levels, that echo affects printing but not
 * storage, and that writers on several threads lose or mix nothing.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/services/log.h"

namespace bs {
namespace {

TEST(LogTest, KeepsLinesInOrderWithTheirLevels) {
  Log log;
  log.Info("Inicializando anuncios");
  log.Error("fallo al cargar");
  log.Info("pulsado zona 1");
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].level, LogLevel::Info);
  EXPECT_EQ(lines[0].text, "Inicializando anuncios");
  EXPECT_EQ(lines[1].level, LogLevel::Error);
  EXPECT_EQ(lines[1].text, "fallo al cargar");
  EXPECT_EQ(lines[2].text, "pulsado zona 1");
  log.Clear();
  EXPECT_TRUE(log.Lines().empty());
}

TEST(LogTest, EchoPrintsEachLineWithItsLevel) {
  Log log;
  ::testing::internal::CaptureStderr();
  log.Info("quiet");  // echo is off by default
  log.SetEcho(true);
  log.Info("hello");
  log.Error("broken");
  log.SetEcho(false);
  log.Info("quiet again");
  // Only the two lines logged while echo was on reach stderr, each prefixed by its level; all four
  // are still stored.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[info] hello\n[error] broken\n");
  EXPECT_EQ(log.Lines().size(), 4u);
}

TEST(LogTest, LinesFromManyThreadsAreAllKeptWhole) {
  Log log;
  constexpr int kThreads = 8, kLines = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&log, t] {
      for (int n = 0; n < kLines; ++n) {
        log.Info("thread " + std::to_string(t) + " line " + std::to_string(n));
        if (n % 500 == 0) log.Lines();  // readers run alongside writers
      }
    });
  }
  // Joining first makes the count final: 8 threads times 2000 lines is 16000.
  for (auto& th : threads) th.join();
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  // Each thread's lines arrive in its own order.
  std::vector<int> next(kThreads, 0);
  for (const LogLine& line : lines) {
    int t = -1, n = -1;
    // A result of 2 means both numbers were read back from the line.
    ASSERT_EQ(std::sscanf(line.text.c_str(), "thread %d line %d", &t, &n), 2) << line.text;
    // Threads may interleave freely, so each has its own expected number, which steps up by one
    // per line.
    ASSERT_EQ(n, next[t]++);
  }
}

}  // namespace
}  // namespace bs
