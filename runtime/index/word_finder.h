// Which words of a fixed list occur in a text, found in one pass over the
// text (an Aho-Corasick automaton built once for the list), so the key rules
// need not search every dictionary word in every text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

class WordFinder {
 public:
  // The automaton holds the first kTrieDepth units of each word; a longer
  // word is checked unit by unit where its beginning occurs. So a damaged
  // dictionary of a few very long "words" costs nodes for their beginnings
  // only, not one per unit.
  static constexpr size_t kTrieDepth = 12;

  WordFinder() = default;
  // Word i of the list is reported as i. An empty word is never found.
  // `depth` (1 or more) is for the tests; the results do not depend on it.
  explicit WordFinder(const std::vector<std::u16string>& words, size_t depth = kTrieDepth);

  // The ascending indices of the words that occur in the text, and of every
  // word that holds "*": a masking rule writes "*" into the text, so such a
  // word may occur in a text that the earlier words have masked.
  void Find(std::u16string_view text, std::vector<int>& found) const;

  // Every place where a word without "*" occurs: the word and the 0-based
  // start of the occurrence, by word and then by start.
  struct Occurrence {
    int32_t word;
    int32_t at;
  };
  void FindOccurrences(std::u16string_view text, std::vector<Occurrence>& found) const;
  // The ascending indices of the words holding "*", which the masking rules
  // look for in the masked text instead.
  const std::vector<int>& MaskedWords() const { return alwaysFound_; }

 private:
  // A node's children are neighbours in node order (in unit order), so a
  // step of the walk reads the children's own entries, and the one it
  // takes is then at hand for the next step.
  struct Node {
    int32_t fail = 0;
    int32_t output = -1;      // nearest node on the fail chain (or this) that ends a word
    uint32_t firstChild = 0;  // children: nodes [firstChild, firstChild + lastChild]; 0 for none
    char16_t unit = 0;        // the unit that leads here
    uint16_t lastChild = 0;
  };
  struct WordRange {
    uint32_t first = 0;  // words whose trie part ends here: words_[first, first + count)
    uint32_t count = 0;
  };
  int32_t Child(int32_t node, char16_t unit) const;
  int32_t Next(int32_t node, char16_t unit) const;
  // A unit that no word holds leads back to the root from any node.
  bool InSomeWord(char16_t unit) const { return (inWords_[unit >> 6] >> (unit & 63)) & 1; }
  // Calls emit(node) for every node that ends a word at each unit of the
  // text, with the unit's 0-based index.
  template <typename Emit>
  void Walk(std::u16string_view text, Emit&& emit) const;

  std::vector<Node> nodes_;
  std::vector<WordRange> nodeWords_;  // by node
  std::vector<int32_t> rootNext_;  // the root's children by unit, 0 for none
  std::vector<int> alwaysFound_;  // words holding "*"
  // Whether word w, whose first units end at `end` (0-based, inclusive),
  // occurs there whole; sets its start.
  bool Holds(std::u16string_view text, size_t end, int32_t w, size_t& at) const;

  std::vector<int32_t> words_;    // by node, the words whose trie part ends there
  std::vector<uint32_t> wordLength_;
  size_t depth_ = kTrieDepth;
  std::u16string pool_;            // the words longer than the depth, one after another
  std::vector<uint32_t> wordFrom_;  // by word, where it starts in pool_ (if longer)
  std::vector<uint64_t> inWords_ = std::vector<uint64_t>(1024, 0);
};

}  // namespace runtime
