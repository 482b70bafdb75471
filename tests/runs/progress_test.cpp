// The progress display: its status text and the host it wraps.

#include "runs/progress.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/hosts.hpp"

namespace quorvant {
namespace {

TEST(ProgressText, ShowsCountsShareAndTimeLeft) {
  struct Case {
    std::int64_t copies_done, copies, steps_done, steps_per_copy;
    double elapsed;
    const char* expected;
  };
  const Case cases[] = {
      // A quarter of the steps in 10 s leaves 30 s.
      {0, 4, 100, 100, 10, "progress: 0/4 copies, 100/400 steps (25.0%), elapsed 0:10, about 0:30 left"},
      // Nothing done yet: no estimate.
      {0, 2, 0, 50, 3, "progress: 0/2 copies, 0/100 steps (0.0%), elapsed 0:03"},
      // Finished: no estimate either; hours once past an hour.
      {2, 2, 100, 50, 3725, "progress: 2/2 copies, 100/100 steps (100.0%), elapsed 1:02:05"},
      // Copies without steps are counted by copies.
      {1, 4, 0, 0, 2, "progress: 1/4 copies, 0/0 steps (25.0%), elapsed 0:02, about 0:06 left"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(progress_text(c.copies_done, c.copies, c.steps_done, c.steps_per_copy, c.elapsed), c.expected);
  }
}

TEST(ProgressHost, PassesLinesOnAndCountsEveryReportFromManyThreads) {
  testing::RecordingHost inner;
  std::FILE* display = std::tmpfile();
  ASSERT_NE(display, nullptr);
  {
    ProgressHost host(inner, display, false, 8, 1000);
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t) {
      workers.emplace_back([&host, t] {
        for (int step = 1; step <= 1000; ++step) host.report_progress(t + 1, step);
        host.report_progress(t + 1, 0);
      });
    }
    for (std::thread& worker : workers) worker.join();
    host.print_line("Temperature for this  1 guy is 300.00 \n");
    host.check_interrupt();
    host.finish();
  }
  EXPECT_EQ(inner.lines(), std::vector<std::string>{"Temperature for this  1 guy is 300.00 \n"});
  EXPECT_EQ(inner.polls(), 1);
  // Off a terminal the display ends with a plain line of the final counts.
  std::rewind(display);
  std::string shown;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, display) != nullptr) shown = buffer;
  std::fclose(display);
  EXPECT_EQ(shown.rfind("progress: 8/8 copies, 8000/8000 steps (100.0%)", 0), 0u) << shown;
  EXPECT_EQ(shown.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace quorvant
