#include "runtime/word_finder.h"

#include <algorithm>

namespace runtime {

WordFinder::WordFinder(const std::vector<std::u16string>& words) {
  // The trie is built from the words in code-unit order, without a map per
  // node: each word shares its first units with the one before, a node's
  // children come in unit order, and the words ending at a node are
  // neighbours (in list order). So the build is linear in the words' units
  // but for the sort.
  std::vector<int32_t> order;
  order.reserve(words.size());
  for (size_t w = 0; w < words.size(); ++w) {
    if (words[w].empty()) continue;
    if (words[w].find(u'*') != std::u16string::npos) alwaysFound_.push_back(static_cast<int>(w));
    order.push_back(static_cast<int32_t>(w));
  }
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return words[size_t(a)] < words[size_t(b)]; });

  struct Link {
    int32_t parent;
    char16_t unit;
    int32_t child;
  };
  std::vector<Link> links;
  std::vector<int32_t> path{0};  // the nodes of the previous word's units, the root first
  std::vector<std::pair<int32_t, int32_t>> ends;  // (node, word), by node
  int32_t nodeCount = 1;
  const std::u16string* previous = nullptr;
  for (int32_t w : order) {
    const std::u16string& word = words[size_t(w)];
    size_t shared = 0;
    if (previous != nullptr) {
      const size_t limit = std::min(previous->size(), word.size());
      while (shared < limit && (*previous)[shared] == word[shared]) ++shared;
    }
    path.resize(shared + 1);
    for (size_t i = shared; i < word.size(); ++i) {
      const char16_t unit = word[i];
      links.push_back(Link{path.back(), unit, nodeCount});
      path.push_back(nodeCount++);
    }
    for (char16_t unit : word) inWords_[unit >> 6] |= uint64_t{1} << (unit & 63);
    ends.emplace_back(path.back(), w);
    previous = &word;
  }

  nodes_.resize(size_t(nodeCount));
  // Children by parent: counted, then placed in the order they came, which
  // is unit order within a parent.
  for (const Link& l : links) ++nodes_[size_t(l.parent)].edgeCount;
  uint32_t at = 0;
  for (Node& n : nodes_) {
    n.firstEdge = at;
    at += n.edgeCount;
    n.edgeCount = 0;
  }
  edges_.resize(links.size());
  for (const Link& l : links) {
    Node& n = nodes_[size_t(l.parent)];
    edges_[n.firstEdge + n.edgeCount++] = Edge{l.unit, l.child};
  }
  // A node's words are neighbours in `ends`; a node is made before any word
  // ends below it, so `ends` goes by node.
  std::stable_sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  words_.reserve(ends.size());
  for (const auto& [node, w] : ends) {
    Node& n = nodes_[size_t(node)];
    if (n.wordCount == 0) n.firstWord = static_cast<uint32_t>(words_.size());
    ++n.wordCount;
    words_.push_back(w);
  }
  wordLength_.resize(words.size());
  for (size_t w = 0; w < words.size(); ++w) wordLength_[w] = static_cast<uint32_t>(words[w].size());
  rootNext_.assign(0x10000, 0);
  const Node& root = nodes_[0];
  for (uint32_t e = root.firstEdge; e < root.firstEdge + root.edgeCount; ++e) rootNext_[edges_[e].unit] = edges_[e].node;

  // Fail links breadth first: a node's fail is the longest proper suffix of
  // its path that is also a path of the trie.
  std::vector<int32_t> queue;
  queue.reserve(nodes_.size());
  nodes_[0].output = nodes_[0].wordCount == 0 ? -1 : 0;
  for (uint32_t e = root.firstEdge; e < root.firstEdge + root.edgeCount; ++e) {
    nodes_[size_t(edges_[e].node)].fail = 0;
    queue.push_back(edges_[e].node);
  }
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t node = queue[head];
    Node& n = nodes_[size_t(node)];
    n.output = n.wordCount != 0 ? node : nodes_[size_t(n.fail)].output;
    for (uint32_t e = n.firstEdge; e < n.firstEdge + n.edgeCount; ++e) {
      const Edge edge = edges_[e];
      nodes_[size_t(edge.node)].fail = Next(n.fail, edge.unit);
      queue.push_back(edge.node);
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
