// The codecs and the collation keep converters per thread; these tests use
// them from several threads at once and check every result.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/text/codec.h"
#include "platform/text/compare.h"

namespace text {
namespace {

TEST(ConcurrentUse, CodecsAndCollationGiveTheSameResults) {
  const std::u16string sample = u"学校図書館－①㈱髙,0001";
  const std::string cp932 = ToCp932(sample);
  const std::string euc = ToEucJpMs(sample);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        if (ToCp932(sample) != cp932 || FromCp932(cp932) != sample) ++wrong;
        if (ToEucJpMs(sample) != euc || FromEucJpMs(euc) != sample) ++wrong;
        if (CompareText(u"あ", u"い") >= 0 || !SameText(u"ABC", u"abc")) ++wrong;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace text
