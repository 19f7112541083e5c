// The hidden work lists of the forms (LBkari, LBsplter, ...): lines of text
// with an optional sorted mode and an integer tag. Encoding of files is
// decided here; reading and writing the bytes is platform/fs's. A list is
// one form's: not for use from two threads at once, even for reading.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace text {

enum class Encoding { kCp932, kUtf16Le };

class StringList {
 public:
  int Count() const { return static_cast<int>(lines_.size() + pending_.size()); }
  // A line by index. An index outside the list reads as an empty line (and
  // a write to it is lost) instead of touching memory past the list: a
  // split line with fewer fields than a caller expects must not crash.
  const std::u16string& operator[](int i) const;
  std::u16string& operator[](int i);
  const std::vector<std::u16string>& Lines() const;
  // The lines moved out, in list order; the list is left empty.
  std::vector<std::u16string> TakeLines();

  // Appends, or inserts in order when sorted (duplicates kept, a new line
  // after its equals). Returns the index of the new line. Sorted adds in a
  // row cost a few moves each, not a shift of the list's tail.
  int Add(std::u16string line);
  // Many lines at once, leaving the list as adding them one by one would:
  // a sorted list sorts once instead of placing each line (a reader of a
  // large file stays linear in it but for the sort).
  void AddLines(std::vector<std::u16string> lines);
  // Replaces the lines by lines already in the list's order (a sorted
  // list's: as SortTexts leaves them), taken as they stand, for a reader
  // that sorted them itself and would only pay for a second sort.
  void AssignInOrder(std::vector<std::u16string> lines);
  // Inserts before `index`, clamped to 0..Count(); a sorted list ignores the
  // index and inserts in order, so its order always holds.
  void Insert(int index, std::u16string line);
  // An index outside the list deletes nothing.
  void Delete(int index);
  void Clear() {
    lines_.clear();
    pending_.clear();
  }
  // First index of a line equal to `line` (SameText when sorted, exact
  // otherwise); -1 when absent. A sorted list is searched by halving, so a
  // line changed through operator[] must keep its place in the order.
  int IndexOf(std::u16string_view line) const;

  bool Sorted() const { return sorted_; }
  // Turning sorted mode on sorts the lines with text::CompareText.
  void SetSorted(bool sorted);
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  // Lines of a file's bytes: a byte-order mark chooses UTF-8, UTF-16LE or
  // UTF-16BE, otherwise CP932; CR LF, LF and CR end a line; a last line
  // without an ending counts; empty bytes give no line, a lone CR LF one
  // empty line. The lines replace the list's (sorted when it is sorted).
  void LoadFromBytes(std::string_view bytes);
  // CP932 with CR LF after every line (an empty list gives no byte), or
  // UTF-16LE with a byte-order mark and CR LF.
  std::string SaveToBytes(Encoding encoding = Encoding::kCp932) const;

  // All lines joined by CR LF with a CR LF after the last (a memo's text).
  std::u16string Text() const;
  // Splits as LoadFromBytes does after decoding.
  void SetText(std::u16string_view text);

 private:
  // A sorted add waiting to be placed: its line and the index in lines_
  // before which it goes. Kept in order, so placing a run of them moves
  // each line of the list once.
  struct Pending {
    size_t at;
    std::u16string line;
  };
  // Places the waiting adds; every access but Count() does it first.
  void Settle() const;

  mutable std::vector<std::u16string> lines_;
  mutable std::vector<Pending> pending_;
  std::u16string outside_;  // what an index outside the list refers to
  bool sorted_ = false;
  int tag_ = 0;
};

}  // namespace text
