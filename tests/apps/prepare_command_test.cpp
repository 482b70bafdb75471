// The command line recorded in a prepared study's description: a shell reads
// it back as the arguments that were given.

#include "cli/prepare_command.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The words a POSIX shell makes of `text`, one per line in brackets.
std::string shell_words(const std::string& text) {
  std::string script = "set -- " + text + "\nfor a; do printf '[%s]\\n' \"$a\"; done\n";
  const std::string path = ::testing::TempDir() + "command_text_words.sh";
  std::FILE* file = std::fopen(path.c_str(), "w");
  EXPECT_NE(file, nullptr);
  std::fputs(script.c_str(), file);
  std::fclose(file);
  std::FILE* shell = popen(("sh " + path).c_str(), "r");
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, shell) != nullptr) out += buffer;
  EXPECT_EQ(pclose(shell), 0);
  std::remove(path.c_str());
  return out;
}

TEST(CommandText, ShellReadsBackTheSameArguments) {
  std::vector<std::string> args = {"/some/where/quorvant",
                                   "prepare",
                                   "ion's file.xyz",
                                   "--mixture",
                                   "N2=0.1",
                                   "",
                                   "'",
                                   "a'b'c",
                                   "$HOME",
                                   "`x`",
                                   "a;b",
                                   "*.xyz",
                                   "back\\slash",
                                   "tab\there",
                                   "two\nlines",
                                   "\"quoted\""};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  const std::string text = quorvant::cli::command_text(static_cast<int>(argv.size()), argv.data());
  std::string expected = "[quorvant]\n";
  for (std::size_t i = 1; i < args.size(); ++i) expected += "[" + args[i] + "]\n";
  EXPECT_EQ(shell_words(text), expected) << text;
  // Plain arguments are written as they are.
  EXPECT_EQ(text.rfind("quorvant prepare 'ion'\\''s file.xyz' --mixture N2=0.1 '' ", 0), 0u) << text;
}

}  // namespace
