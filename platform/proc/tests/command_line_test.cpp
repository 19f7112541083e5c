/*
 * Checks that SetArguments keeps what follows the program name as UTF-16, and that a later call
 * replaces what an earlier one stored.
 */
#include "platform/proc/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace proc {
namespace {

TEST(CommandLineTest, ArgumentsAreKeptAsUtf16AfterTheProgramName) {
  const char* argv[] = {"bx41siryou", "24", "書誌", "", nullptr};
  SetArguments(4, argv);
  EXPECT_EQ((std::vector<std::u16string>{u"24", u"書誌", u""}), Arguments());
  EXPECT_EQ(u"bx41siryou", Argument(0));
  EXPECT_EQ(u"24", Argument(1));
  EXPECT_EQ(u"書誌", Argument(2));
  // Index 4 is one past the last argument; the empty argument really given is index 3.
  EXPECT_EQ(u"", Argument(4));
  EXPECT_EQ(u"", Argument(-1));
}

TEST(CommandLineTest, NoArgumentsAreNoneAndInvalidBytesAreReplaced) {
  // The last literal is split after \xff because the hex escape would otherwise take the 9 as
  // another digit.
  const struct {
    int argc;
    std::vector<const char*> argv;
    std::vector<std::u16string> want;
  } kCases[] = {
      {1, {"bx41start", nullptr}, {}},
      {0, {nullptr}, {}},
      {2, {"bx41start", "\xff" "9", nullptr}, {u"\uFFFD9"}},
  };
  for (const auto& c : kCases) {
    SetArguments(c.argc, c.argv.data());
    EXPECT_EQ(c.want, Arguments());
  }
  // A null array counts as no arguments, whatever the count says.
  SetArguments(3, nullptr);
  EXPECT_TRUE(Arguments().empty());
  EXPECT_EQ(u"", Argument(0));
}

}  // namespace
}  // namespace proc
