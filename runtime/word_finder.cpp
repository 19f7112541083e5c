#include "runtime/word_finder.h"

#include <algorithm>
#include <map>

namespace runtime {

WordFinder::WordFinder(const std::vector<std::u16string>& words) {
  // A plain trie first, children by unit, then laid out edge list by edge list.
  std::vector<std::map<char16_t, int32_t>> trie(1);
  std::vector<std::vector<int32_t>> ends(1);
  for (size_t w = 0; w < words.size(); ++w) {
    const std::u16string& word = words[w];
    if (word.empty()) continue;
    if (word.find(u'*') != std::u16string::npos) alwaysFound_.push_back(static_cast<int>(w));
    int32_t node = 0;
    for (char16_t unit : word) {
      inWords_[unit >> 6] |= uint64_t{1} << (unit & 63);
      auto it = trie[node].find(unit);
      if (it == trie[node].end()) {
        const int32_t child = static_cast<int32_t>(trie.size());
        trie[node].emplace(unit, child);
        trie.emplace_back();
        ends.emplace_back();
        node = child;
      } else {
        node = it->second;
      }
    }
    ends[node].push_back(static_cast<int32_t>(w));
  }
  nodes_.resize(trie.size());
  for (size_t n = 0; n < trie.size(); ++n) {
    nodes_[n].firstEdge = static_cast<uint32_t>(edges_.size());
    nodes_[n].edgeCount = static_cast<uint32_t>(trie[n].size());
    for (const auto& [unit, child] : trie[n]) edges_.push_back(Edge{unit, child});
    nodes_[n].firstWord = static_cast<uint32_t>(words_.size());
    nodes_[n].wordCount = static_cast<uint32_t>(ends[n].size());
    words_.insert(words_.end(), ends[n].begin(), ends[n].end());
  }
  wordLength_.resize(words.size());
  for (size_t w = 0; w < words.size(); ++w) wordLength_[w] = static_cast<uint32_t>(words[w].size());
  rootNext_.assign(0x10000, 0);
  for (const auto& [unit, child] : trie[0]) rootNext_[unit] = child;

  // Fail links breadth first: a node's fail is the longest proper suffix of
  // its path that is also a path of the trie.
  std::vector<int32_t> queue;
  queue.reserve(nodes_.size());
  nodes_[0].output = nodes_[0].wordCount == 0 ? -1 : 0;
  for (const auto& [unit, child] : trie[0]) {
    nodes_[child].fail = 0;
    queue.push_back(child);
  }
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t node = queue[head];
    Node& n = nodes_[node];
    n.output = n.wordCount != 0 ? node : nodes_[n.fail].output;
    for (const auto& [unit, child] : trie[node]) {
      nodes_[child].fail = node == 0 ? 0 : Next(n.fail, unit);
      queue.push_back(child);
    }
  }
}

int32_t WordFinder::Child(int32_t node, char16_t unit) const {
  if (node == 0) return rootNext_.empty() ? 0 : rootNext_[unit];
  const Node& n = nodes_[node];
  const Edge* first = edges_.data() + n.firstEdge;
  const Edge* last = first + n.edgeCount;
  if (n.edgeCount <= 8) {
    for (const Edge* e = first; e != last; ++e) {
      if (e->unit == unit) return e->node;
    }
    return -1;
  }
  const Edge* e = std::lower_bound(first, last, unit, [](const Edge& a, char16_t u) { return a.unit < u; });
  return e != last && e->unit == unit ? e->node : -1;
}

int32_t WordFinder::Next(int32_t node, char16_t unit) const {
  for (;;) {
    const int32_t child = Child(node, unit);
    if (node == 0) return child;  // the root's 0 means "stay at the root"
    if (child >= 0) return child;
    node = nodes_[node].fail;
  }
}

template <typename Emit>
void WordFinder::Walk(std::u16string_view text, Emit&& emit) const {
  if (nodes_.size() <= 1) return;
  int32_t node = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (!InSomeWord(unit)) {
      node = 0;  // the root ends no word
      continue;
    }
    node = Next(node, unit);
    for (int32_t out = nodes_[node].output; out >= 0; out = nodes_[nodes_[out].fail].output) {
      emit(out, i);
      if (out == 0) break;
    }
  }
}

void WordFinder::Find(std::u16string_view text, std::vector<int>& found) const {
  found.assign(alwaysFound_.begin(), alwaysFound_.end());
  Walk(text, [&](int32_t out, size_t) {
    const Node& n = nodes_[out];
    found.insert(found.end(), words_.begin() + n.firstWord, words_.begin() + n.firstWord + n.wordCount);
  });
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
}

void WordFinder::FindOccurrences(std::u16string_view text, std::vector<Occurrence>& found) const {
  found.clear();
  Walk(text, [&](int32_t out, size_t end) {
    const Node& n = nodes_[out];
    for (uint32_t k = n.firstWord; k < n.firstWord + n.wordCount; ++k) {
      const int32_t w = words_[k];
      found.push_back(Occurrence{w, static_cast<int32_t>(end + 1 - wordLength_[static_cast<size_t>(w)])});
    }
  });
  std::sort(found.begin(), found.end(), [](const Occurrence& a, const Occurrence& b) {
    return a.word != b.word ? a.word < b.word : a.at < b.at;
  });
  // Words holding "*" are left to the masked text.
  if (!alwaysFound_.empty()) {
    std::erase_if(found, [&](const Occurrence& o) {
      return std::binary_search(alwaysFound_.begin(), alwaysFound_.end(), o.word);
    });
  }
}

}  // namespace runtime
