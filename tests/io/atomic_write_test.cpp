// Files written under a temporary name: the target holds the old file or
// the whole new one; no temporary is left behind when writing fails, and a
// whole one that cannot be renamed is kept and named.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "io/atomic_write.hpp"
#include "io/file_errors.hpp"
#include "io/file_text.hpp"
#include "io/whole_file.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant {
namespace {

using ::testing::HasSubstr;

// These tests run the atomic writers against a scratch folder that holds one file, out.txt, with
// the text "old\n". The fixture rebuilds the folder before each test, so a write can be judged by
// two things: the text in the target and the names left in the folder. Callbacks receive the
// temporary's path and report an outcome or throw, which lets a test stage a failure at a chosen
// point. The last test needs no folder and checks the text form of non-finite numbers.
class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart. Tests within one process
    // share the path, so the leftovers are cleared first.
    folder_ = std::filesystem::temp_directory_path() / ("quorvant_atomic_write_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    target_ = (folder_ / "out.txt").string();
    write_text_atomically(target_, "old\n");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The directory iterator promises no order. Comparing the result with a list works because the
  // tests expect a single name.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder_)) names.push_back(e.path().filename().string());
    return names;
  }

  std::filesystem::path folder_;
  std::string target_;
};

TEST_F(AtomicWrite, ReplacesTheFileWhole) {
  write_text_atomically(target_, "new text\n");
  EXPECT_EQ(read_whole_file(target_), "new text\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"out.txt"});
}

TEST_F(AtomicWrite, EveryFailureKeepsTheOldFileAndRemovesTheTemporary) {
  // The partial file really is created, so the cleanup has something to remove. The unnamed stream
  // closes at the end of its statement, before the outcome is returned.
  auto half_written = [](const std::string& temporary) {
    std::ofstream(temporary) << "partial";
    return WriteOutcome::cannot_write;
  };
  auto throws_midway = [](const std::string& temporary) -> WriteOutcome {
    std::ofstream(temporary) << "partial";
    file_error("out.txt", "cannot write the variable x");
  };
  const struct {
    const char* what;
    std::function<WriteOutcome(const std::string&)> write;
    // Matched as a part of the message. Two of the texts start at the colon because the target's
    // path comes before it; the thrown one must come through with its own wording.
    const char* message;
  } cases[] = {
      {"write reports failure", half_written, ": cannot write the file"},
      {"write throws", throws_midway, "out.txt: cannot write the variable x"},
      {"nothing created", [](const std::string&) { return WriteOutcome::cannot_create; }, ": cannot create the file"},
  };
  // The target is not reset between cases: each one finds the old text only because the case
  // before it left the file alone.
  for (const auto& c : cases) {
    try {
      write_atomically(target_, c.write);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const HostError& error) {
      EXPECT_EQ(error.identifier(), "quorvant:fileError") << c.what;
      EXPECT_THAT(error.what(), HasSubstr(c.message)) << c.what;
    }
    EXPECT_EQ(read_whole_file(target_), "old\n") << c.what;
    EXPECT_EQ(entries(), std::vector<std::string>{"out.txt"}) << c.what;
  }
}

TEST_F(AtomicWrite, AFailedRenameKeepsTheWholeTemporaryAndSaysWhere) {
  // The target turns into a folder while the file is being written.
  const std::string target = (folder_ / "taken").string();
  std::string temporary;
  try {
    // A regular file cannot be renamed over a folder, so the failure comes only after the callback
    // has reported a complete file.
    write_atomically(target, [&](const std::string& path) {
      temporary = path;
      std::ofstream(path) << "the results";
      std::filesystem::create_directories(folder_ / "taken" / "inside");
      return WriteOutcome::written;
    });
    ADD_FAILURE() << "no error";
  } catch (const HostError& error) {
    EXPECT_EQ(error.identifier(), "quorvant:fileError");
    EXPECT_THAT(error.what(), HasSubstr(target + ": cannot replace the file ("));
    EXPECT_THAT(error.what(), HasSubstr("kept in '" + temporary + "'"));
  }
  // An empty name would mean that the callback never ran, and there would be no file to read
  // below.
  ASSERT_FALSE(temporary.empty());
  EXPECT_EQ(read_whole_file(temporary), "the results");
}

TEST_F(AtomicWrite, AFolderThatIsNotThereIsNamedInTheError) {
  const std::string path = (folder_ / "missing" / "out.txt").string();
  try {
    write_text_atomically(path, "x");
    ADD_FAILURE() << "no error";
  } catch (const HostError& error) {
    EXPECT_EQ(std::string(error.what()), path + ": cannot create the file");
  }
  try {
    read_whole_file(path, "cannot open the file for reading");
    ADD_FAILURE() << "no error";
  } catch (const HostError& error) {
    // A failed read counts as bad input, unlike the failed writes above, and its wording is the
    // one the caller passed in.
    EXPECT_EQ(error.identifier(), kBadInputIdentifier);
    EXPECT_EQ(std::string(error.what()), path + ": cannot open the file for reading");
  }
}

TEST(FileText, NonFiniteNumbersReadBackAsWritten) {
  for (double x : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()}) {
    std::string text = format_number(x);
    // Guards the subtraction below, which would wrap around for a text shorter than two
    // characters.
    ASSERT_GE(text.size(), 2u);
    text = text.substr(1, text.size() - 2);  // without the quotes
    const std::optional<double> back = non_finite_value(text);
    ASSERT_TRUE(back.has_value()) << text;
    // NaN is unequal even to itself, so it needs its own test.
    if (std::isnan(x)) {
      EXPECT_TRUE(std::isnan(*back));
    } else {
      EXPECT_EQ(*back, x);
    }
  }
  // Only the exact spellings count: another case, a plus sign, a trailing space, an empty text and
  // an ordinary number all give no value.
  for (const char* other : {"nan", "inf", "+Inf", "NaN ", "", "1"}) EXPECT_FALSE(non_finite_value(other)) << other;
}

}  // namespace
}  // namespace quorvant
