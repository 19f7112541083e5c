// Sorted work lists at sizes the catalogue lists reach: adds into a sorted
// StringList and the keyed bulk sort, each against std::sort with
// CompareText on the same lines (the least any sorted order can cost), and
// one-by-one vector insertion as the naive way.
//
//   bench_sorted_list [lines, default 100000]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/text/compare.h"
#include "platform/text/string_list.h"
#include "tools/bench/bench_clock.h"

namespace {

using Lines = std::vector<std::u16string>;

// Lines shaped like a catalogue sort line: zero-padded number, kana title.
Lines MakeLines(int n) {
  static const std::u16string kTitles[] = {u"としょかん", u"ガッコウ", u"Library", u"図書館報",
                                           u"ほんのむし"};
  std::mt19937 random(41);
  Lines lines;
  lines.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    std::u16string number(6, u'0');
    unsigned v = random() % 1000000;
    for (int k = 5; k >= 0; --k, v /= 10) number[k] = static_cast<char16_t>(u'0' + v % 10);
    lines.push_back(number + u"," + kTitles[random() % std::size(kTitles)]);
  }
  return lines;
}

using bench::Seconds;

bool Less(const std::u16string& a, const std::u16string& b) { return text::CompareText(a, b) < 0; }

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  const Lines lines = MakeLines(n);

  Lines peer = lines;
  const double peerTime = Seconds([&] { std::sort(peer.begin(), peer.end(), Less); });

  text::StringList list;
  list.SetSorted(true);
  const double addTime = Seconds([&] {
    for (const auto& line : lines) list.Add(line);
    (void)list.Lines();
  });

  Lines keyed = lines;
  const double keyedTime = Seconds([&] { text::SortTexts(keyed); });

  // The naive way shifts the tail at every add; beyond a few ten thousand
  // lines it only shows the square, so it is measured on a smaller list.
  const int naiveN = std::min(n, 30000);
  Lines naive;
  const double naiveTime = Seconds([&] {
    for (int i = 0; i < naiveN; ++i) {
      naive.insert(std::upper_bound(naive.begin(), naive.end(), lines[i], Less), lines[i]);
    }
  });
  Lines naivePeer(lines.begin(), lines.begin() + naiveN);
  const double naivePeerTime =
      Seconds([&] { std::sort(naivePeer.begin(), naivePeer.end(), Less); });

  const bool same = list.Lines() == peer && keyed == peer;
  std::printf("%d lines; std::sort with CompareText: %.3f s\n", n, peerTime);
  std::printf("  sorted StringList::Add one by one: %.3f s, %.2f x the sort\n", addTime,
              addTime / peerTime);
  std::printf("  SortTexts (collation keys):        %.3f s, %.2f x the sort\n", keyedTime,
              keyedTime / peerTime);
  std::printf("  vector insert one by one, %d lines: %.2f x the sort of as many\n", naiveN,
              naiveTime / naivePeerTime);
  std::printf("  orders agree: %s\n", same ? "yes" : "NO");
  return same ? 0 : 1;
}
