#include "platform/text/string_list.h"

#include <algorithm>

#include "platform/text/codec.h"
#include "platform/text/compare.h"
#include "platform/text/unicode.h"

namespace text {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

std::u16string FromUtf16Be(std::string_view bytes) {
  std::string swapped(bytes);
  for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  return FromUtf16Le(swapped);
}

std::u16string DecodeFile(std::string_view bytes) {
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return FromUtf8(bytes.substr(3));
  if (StartsWith(bytes, "\xFF\xFE")) return FromUtf16Le(bytes.substr(2));
  if (StartsWith(bytes, "\xFE\xFF")) return FromUtf16Be(bytes.substr(2));
  return FromCp932(bytes);
}

// CR LF, LF and CR each end a line; the text after the last ending is a
// line of its own when it is not empty.
std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), u'\n')) + 1);
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

bool Less(const std::u16string& a, const std::u16string& b) { return CompareText(a, b) < 0; }

}  // namespace

const std::u16string& StringList::operator[](int i) const {
  static const std::u16string kNone;
  Settle();
  return i >= 0 && i < Count() ? lines_[i] : kNone;
}

std::u16string& StringList::operator[](int i) {
  Settle();
  if (i >= 0 && i < Count()) return lines_[i];
  outside_.clear();
  return outside_;
}

const std::vector<std::u16string>& StringList::Lines() const {
  Settle();
  return lines_;
}

std::vector<std::u16string> StringList::TakeLines() {
  Settle();
  std::vector<std::u16string> lines;
  lines.swap(lines_);
  lines_.reserve(lines.size());  // a list filled again and again grows once
  return lines;
}

int StringList::Add(std::u16string line) {
  if (!sorted_) {
    Settle();
    lines_.push_back(std::move(line));
    return Count() - 1;
  }
  // After every line that sorts equal or before, so duplicates keep the
  // order they came in. The waiting adds all go before lines_[at] or later
  // and are in order among themselves, so the new line's index counts both.
  const size_t at = std::upper_bound(lines_.begin(), lines_.end(), line, Less) - lines_.begin();
  auto wait = std::upper_bound(pending_.begin(), pending_.end(), line,
                               [](const std::u16string& l, const Pending& p) { return Less(l, p.line); });
  const int index = static_cast<int>(at + (wait - pending_.begin()));
  pending_.insert(wait, Pending{at, std::move(line)});
  // Placing costs one move per line of the list; waiting costs one per
  // waiting add, so about the square root of the list's length may wait.
  if (pending_.size() * pending_.size() > 2 * lines_.size() + 256) Settle();
  return index;
}

void StringList::AddLines(std::vector<std::u16string> lines) {
  Settle();
  if (lines_.empty()) {
    lines_ = std::move(lines);
  } else {
    lines_.reserve(lines_.size() + lines.size());
    for (std::u16string& line : lines) lines_.push_back(std::move(line));
  }
  // CompareText orders every two different texts, so one sort leaves equal
  // lines where the adds one by one would: only identical texts tie.
  if (sorted_) SortTexts(lines_);
}

void StringList::AssignInOrder(std::vector<std::u16string> lines) {
  pending_.clear();
  lines_ = std::move(lines);
}

void StringList::Settle() const {
  if (pending_.empty()) return;
  // From the back: each line moves once, straight to its new place.
  size_t src = lines_.size();
  lines_.resize(lines_.size() + pending_.size());
  size_t dst = lines_.size();
  for (size_t j = pending_.size(); j-- > 0;) {
    while (src > pending_[j].at) lines_[--dst] = std::move(lines_[--src]);
    lines_[--dst] = std::move(pending_[j].line);
  }
  pending_.clear();
}

void StringList::Insert(int index, std::u16string line) {
  if (sorted_) {
    Add(std::move(line));
    return;
  }
  Settle();
  index = std::clamp(index, 0, Count());
  lines_.insert(lines_.begin() + index, std::move(line));
}

void StringList::Delete(int index) {
  Settle();
  if (index < 0 || index >= Count()) return;
  lines_.erase(lines_.begin() + index);
}

int StringList::IndexOf(std::u16string_view line) const {
  Settle();
  if (!sorted_) {
    auto it = std::find(lines_.begin(), lines_.end(), line);
    return it == lines_.end() ? -1 : static_cast<int>(it - lines_.begin());
  }
  // Lines the collation calls equal are neighbours in sorted order, so the
  // first of them is found by halving.
  auto it = std::partition_point(lines_.begin(), lines_.end(), [&](const std::u16string& l) {
    return CollateText(l, line) < 0;
  });
  if (it == lines_.end() || !SameText(*it, line)) return -1;
  return static_cast<int>(it - lines_.begin());
}

void StringList::SetSorted(bool sorted) {
  Settle();
  if (sorted && !sorted_) SortTexts(lines_);
  sorted_ = sorted;
}

void StringList::LoadFromBytes(std::string_view bytes) {
  SetText(DecodeFile(bytes));
}

std::string StringList::SaveToBytes(Encoding encoding) const {
  Settle();
  if (encoding == Encoding::kUtf16Le) return "\xFF\xFE" + ToUtf16Le(Text());
  // The code page keeps no state across characters, so the whole text
  // converts as its lines would one by one, in one pass.
  return ToCp932(Text());
}

std::u16string StringList::Text() const {
  Settle();
  std::u16string out;
  for (const std::u16string& line : lines_) {
    out += line;
    out += u"\r\n";
  }
  return out;
}

void StringList::SetText(std::u16string_view text) {
  pending_.clear();
  lines_ = SplitLines(text);
  if (sorted_) SortTexts(lines_);
}

}  // namespace text
