#include "runtime/word_finder.h"

#include <algorithm>

namespace runtime {

WordFinder::WordFinder(const std::vector<std::u16string>& words, size_t depth) : depth_(std::max<size_t>(1, depth)) {
  // The trie is built level by level from the words in code-unit order, so
  // the nodes come numbered breadth first: a node's children are neighbours
  // in unit order, each level follows the one before, and the fail links
  // below walk the nodes in the order they lie in memory. The words ending
  // at a node are neighbours too (in list order). Linear in the words'
  // units but for the sort.
  std::vector<int32_t> order;
  order.reserve(words.size());
  for (size_t w = 0; w < words.size(); ++w) {
    if (words[w].empty()) continue;
    if (words[w].find(u'*') != std::u16string::npos) alwaysFound_.push_back(static_cast<int>(w));
    for (char16_t unit : words[w]) inWords_[unit >> 6] |= uint64_t{1} << (unit & 63);
    order.push_back(static_cast<int32_t>(w));
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return words[size_t(a)] < words[size_t(b)]; });
  // The trie parts of the sorted words side by side, so each level reads
  // them in memory order.
  std::u16string pool;
  std::vector<size_t> from(order.size() + 1, 0);
  for (size_t k = 0; k < order.size(); ++k) {
    from[k + 1] = from[k] + std::min(words[size_t(order[k])].size(), depth_);
  }
  pool.reserve(from.back());
  for (int32_t w : order) pool.append(words[size_t(w)], 0, depth_);

  // One node per distinct beginning of a trie part: counted from the sorted
  // parts first, so the arrays are made once at their size (a dictionary
  // of a million words would otherwise be copied at every doubling).
  size_t nodeCount = 1;
  for (size_t k = 0; k < order.size(); ++k) {
    const std::u16string_view part(pool.data() + from[k], from[k + 1] - from[k]);
    size_t shared = 0;
    if (k > 0) {
      const std::u16string_view before(pool.data() + from[k - 1], from[k] - from[k - 1]);
      while (shared < part.size() && shared < before.size() && part[shared] == before[shared]) ++shared;
    }
    nodeCount += part.size() - shared;
  }
  nodes_.reserve(nodeCount);
  edges_.reserve(nodeCount - 1);
  words_.reserve(order.size());
  nodes_.emplace_back();  // the root
  std::vector<int32_t> active(order.size());  // positions in `order` of the words still going
  for (size_t k = 0; k < active.size(); ++k) active[k] = static_cast<int32_t>(k);
  std::vector<int32_t> at(active.size(), 0);  // each active word's node one level up
  std::vector<int32_t> nextActive, nextAt;
  for (size_t depth = 0; !active.empty(); ++depth) {
    nextActive.clear();
    nextAt.clear();
    int32_t lastParent = -1, node = -1;
    char16_t lastUnit = 0;
    for (size_t k = 0; k < active.size(); ++k) {
      const size_t i = size_t(active[k]);
      const int32_t parent = at[k];
      const char16_t unit = pool[from[i] + depth];
      if (parent != lastParent || unit != lastUnit) {
        node = static_cast<int32_t>(nodes_.size());
        nodes_.emplace_back();
        Node& p = nodes_[size_t(parent)];
        if (p.edgeCount == 0) p.firstEdge = static_cast<uint32_t>(edges_.size());
        ++p.edgeCount;
        edges_.push_back(Edge{unit, node});
        lastParent = parent;
        lastUnit = unit;
      }
      if (from[i + 1] - from[i] == depth + 1) {  // its trie part ends here
        Node& n = nodes_[size_t(node)];
        if (n.wordCount == 0) n.firstWord = static_cast<uint32_t>(words_.size());
        ++n.wordCount;
        words_.push_back(order[i]);
      } else {
        nextActive.push_back(active[k]);
        nextAt.push_back(node);
      }
    }
    active.swap(nextActive);
    at.swap(nextAt);
  }
  pool.clear();
  pool.shrink_to_fit();
  wordLength_.resize(words.size());
  wordFrom_.assign(words.size(), 0);
  for (size_t w = 0; w < words.size(); ++w) {
    wordLength_[w] = static_cast<uint32_t>(words[w].size());
    if (words[w].size() <= depth_) continue;
    wordFrom_[w] = static_cast<uint32_t>(pool_.size());
    pool_ += words[w];
  }
  rootNext_.assign(0x10000, 0);
  const Node& root = nodes_[0];
  for (uint32_t e = root.firstEdge; e < root.firstEdge + root.edgeCount; ++e) rootNext_[edges_[e].unit] = edges_[e].node;

  // Fail links breadth first, which is node order: a node's fail is the
  // longest proper suffix of its path that is also a path of the trie.
  nodes_[0].output = nodes_[0].wordCount == 0 ? -1 : 0;
  for (uint32_t e = root.firstEdge; e < root.firstEdge + root.edgeCount; ++e) nodes_[size_t(edges_[e].node)].fail = 0;
  for (size_t node = 1; node < nodes_.size(); ++node) {
    Node& n = nodes_[node];
    n.output = n.wordCount != 0 ? static_cast<int32_t>(node) : nodes_[size_t(n.fail)].output;
    for (uint32_t e = n.firstEdge; e < n.firstEdge + n.edgeCount; ++e) {
      const Edge edge = edges_[e];
      nodes_[size_t(edge.node)].fail = Next(n.fail, edge.unit);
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

bool WordFinder::Holds(std::u16string_view text, size_t end, int32_t w, size_t& at) const {
  const size_t length = wordLength_[static_cast<size_t>(w)];
  if (length <= depth_) {
    at = end + 1 - length;
    return true;
  }
  at = end + 1 - depth_;
  if (text.size() - at < length) return false;
  const std::u16string_view word(pool_.data() + wordFrom_[static_cast<size_t>(w)], length);
  return text.compare(at + depth_, length - depth_, word.substr(depth_)) == 0;
}

void WordFinder::Find(std::u16string_view text, std::vector<int>& found) const {
  found.assign(alwaysFound_.begin(), alwaysFound_.end());
  Walk(text, [&](int32_t out, size_t end) {
    const Node& n = nodes_[out];
    for (uint32_t k = n.firstWord; k < n.firstWord + n.wordCount; ++k) {
      size_t at = 0;
      if (Holds(text, end, words_[k], at)) found.push_back(words_[k]);
    }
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
      size_t at = 0;
      if (Holds(text, end, w, at)) found.push_back(Occurrence{w, static_cast<int32_t>(at)});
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
