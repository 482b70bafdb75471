// Fault injection on the readers: inputs that never end (a device, a pipe)
// or that are larger than any study. Each is refused before it is read, with
// a message that names the file (and the limit), under a memory cap so that
// a reader that reads on cannot take the test machine with it.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "faults/faults_support.hpp"

namespace quorvant::testing {
namespace {

using ::testing::HasSubstr;

struct EndlessInputCase {
  const char* name;
  std::vector<std::string> arguments;  // {zero}: a name ending in .json for /dev/zero; {fifo}, {big}, {huge}
  const char* message;
};
void PrintTo(const EndlessInputCase& c, std::ostream* os) { *os << c.name; }

class EndlessInput : public ::testing::TestWithParam<EndlessInputCase> {};

TEST_P(EndlessInput, IsRefusedBeforeItIsRead) {
  const EndlessInputCase& c = GetParam();
  ScratchFolder folder(std::string("inputs_") + c.name);
  // /dev/zero under the names the readers expect.
  fs::create_symlink("/dev/zero", folder / "zero.json");
  fs::create_symlink("/dev/zero", folder / "zero.mat");
  fs::create_symlink("/dev/zero", folder / "zero.xyz");
  fs::create_symlink("/dev/zero", folder / "zero.csv");
  ASSERT_EQ(::mkfifo((folder / "fifo.json").c_str(), 0600), 0);
  // Files past the limits, without their bytes on the disk.
  const auto sparse = [&](const char* name, long long bytes) {
    const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT, 0600);
    EXPECT_EQ(::ftruncate(fd, bytes), 0);
    ::close(fd);
  };
  sparse("big.json", (1LL << 30) + 1);
  sparse("big.xyz", (1LL << 30) + 1);
  sparse("huge.json", (64LL << 30) + 1);
  std::vector<std::string> arguments;
  for (const std::string& w : FaultInputs::get().arguments(c.arguments, folder / "out.json")) {
    arguments.push_back(w.size() > 1 && w.front() == '@' ? (folder / w.substr(1)).string() : w);
  }
  Fault fault;
  fault.memory_bytes = 4LL << 30;
  const ProgramOutcome o = run_with_fault(folder, arguments, fault);
  EXPECT_EQ(o.exit_code, 2) << o.err;
  EXPECT_THAT(o.err, HasSubstr(c.message));
}

constexpr const char* kNotRegular = ": is not a regular file (a device, a pipe or a socket, which may never end)";

const EndlessInputCase kEndlessInputCases[] = {
    {"run_device", {"run", "/dev/zero"}, "/dev/zero: is not a regular file"},
    {"run_device_named_json", {"run", "@zero.json"}, kNotRegular},
    {"run_precision_device", {"run", "@zero.json", "--precision", "10%"}, kNotRegular},
    {"run_pipe", {"run", "@fifo.json"}, kNotRegular},
    {"prepare_device", {"prepare", "@zero.xyz", "--charge", "1"}, kNotRegular},
    {"prepare_lennard_jones_device", {"prepare", "{xyz}", "--charge", "1", "--lj", "@zero.csv"}, kNotRegular},
    {"merge_device", {"merge", "@zero.json", "--output", "{out}"}, kNotRegular},
    {"plot_device", {"plot", "@zero.json", "--output", "@f.png"}, kNotRegular},
    {"plot_mat_device", {"plot", "@zero.mat", "--output", "@f.png"}, kNotRegular},
    {"sample_device", {"sample", "@zero.json"}, kNotRegular},
    {"run_past_limit", {"run", "@big.json"}, "holds 1073741825 bytes, more than 1 GiB, the limit"},
    {"prepare_past_limit", {"prepare", "@big.xyz", "--charge", "1"}, "more than 1 GiB, the limit"},
    {"merge_past_limit", {"merge", "@huge.json", "--output", "{out}"}, "more than 64 GiB, the limit"},
};

INSTANTIATE_TEST_SUITE_P(Readers, EndlessInput, ::testing::ValuesIn(kEndlessInputCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quorvant::testing
