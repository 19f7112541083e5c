// The inputs the fuzzing of the catalogue's parses and lists found, each
// run through them again, and a fixed sweep of generated inputs in the same
// shapes; under the sanitizers any overflow or bad access fails the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "catalogue/siryou/tests/fields_fuzz_body.h"

namespace catalogue::siryou {
namespace {

TEST(FieldsFuzz, TheFoundInputsRunClean) {
  const std::u16string_view kFound[] = {
      // A class number and a date part of 19 digits and more.
      u"9223372036854775807",
      u"99999999999999999999.5",
      u"9223372036854775807/1/2",
      u"2020/99999999999999999999/4",
      u"$b9223372036854775807,$u9223372036854775807/12/31,$p99999999999999999999",
  };
  for (std::u16string_view input : kFound) fuzzing::FuzzCatalogueInput(input);
}

// Inputs from pieces of the shapes the parses meet: numbers of every
// length, signs, separators, tags and the list lines' commas.
TEST(FieldsFuzz, AFixedSweepRunsClean) {
  static constexpr char16_t kLoneSurrogate[] = {0xD800, 0};
  const std::u16string_view kPieces[] = {
      u"0",   u"9",   u"99999999999999999999", u"9223372036854775807", u"-", u"+", u".", u"/", u",", u"\n",
      u"$b", u"$u", u"$T1", u"$p", u"$G", u"$B12:", u"$q", u"$$", u"00,", u"E", u"K", u"C", u" ", u"\"",
      u"：", kLoneSurrogate, u"2020/7/4", u"1,", u"*",
  };
  std::mt19937 random(64);
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1), length(0, 40);
  for (int i = 0; i < 40; ++i) {
    std::u16string input;
    for (size_t n = length(random); n > 0; --n) input += kPieces[piece(random)];
    fuzzing::FuzzCatalogueInput(input);
  }
}

}  // namespace
}  // namespace catalogue::siryou
