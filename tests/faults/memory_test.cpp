// Fault injection on memory: a run whose arrays each fit but together do not
// is refused before anything is allocated, with the figure and the options
// that keep less, under an address-space cap (prlimit) that keeps the test
// machine safe.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "faults/faults_support.hpp"

namespace quorvant::testing {
namespace {

using ::testing::HasSubstr;

struct MemoryCase {
  const char* name;
  double steps;  // ttotal of the default example (4 copies)
  std::vector<std::string> options;
  const char* message;  // empty: the run fits and goes ahead
};
void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class MemorySum : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(MemorySum, IsCheckedBeforeAnythingIsAllocated) {
  const MemoryCase& c = GetParam();
  ScratchFolder folder(std::string("memory_") + c.name);
  const std::string params = folder.parameter_file("p.json", [&](nlohmann::json& doc) { doc["ttotal"] = c.steps; });
  std::vector<std::string> arguments{"run", params, "--quiet", "--output", (folder / "r.json").string()};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  Fault fault;
  fault.memory_bytes = 4LL << 30;
  const ProgramOutcome o = run_with_fault(folder, arguments, fault);
  if (std::string(c.message).empty()) {
    EXPECT_EQ(o.exit_code, 0) << o.err;
    return;
  }
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_THAT(o.err, HasSubstr(c.message));
  EXPECT_THAT(o.err, HasSubstr("GB this process may use; keep fewer step histories (--no-tracks, or --tracks-every M"));
  EXPECT_FALSE(fs::exists(folder / "r.json"));
}

const MemoryCase kMemoryCases[] = {
    {"fits", 1500, {}, ""},
    {"histories_past_the_cap", 1e8, {}, "it would hold 41.6 GB (4 copies of fix(ttotal) = 100000000 steps)"},
    {"part_past_the_cap",
     1e8,
     {"--copies", "1:2"},
     "it would hold 20.8 GB (2 copies of fix(ttotal) = 100000000 steps)"},
    // Each history (1.9 GB) fits under the cap; together they do not.
    {"arrays_fit_one_by_one", 2e7, {}, "it would hold 8.3 GB (4 copies of fix(ttotal) = 20000000 steps)"},
};

INSTANTIATE_TEST_SUITE_P(Runs, MemorySum, ::testing::ValuesIn(kMemoryCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quorvant::testing
