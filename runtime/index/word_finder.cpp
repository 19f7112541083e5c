#include "runtime/index/word_finder.h"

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
  nodeWords_.reserve(nodeCount);
  words_.reserve(order.size());
  nodes_.emplace_back();  // the root
  nodeWords_.emplace_back();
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
        // A parent's children come one after another, so they are
        // neighbours in node order.
        node = static_cast<int32_t>(nodes_.size());
        nodes_.emplace_back();
        nodes_.back().unit = unit;
        nodeWords_.emplace_back();
        Node& p = nodes_[size_t(parent)];
        if (p.firstChild == 0) {
          p.firstChild = static_cast<uint32_t>(node);
        } else {
          ++p.lastChild;
        }
        lastParent = parent;
        lastUnit = unit;
      }
      if (from[i + 1] - from[i] == depth + 1) {  // its trie part ends here
        WordRange& n = nodeWords_[size_t(node)];
        if (n.count == 0) n.first = static_cast<uint32_t>(words_.size());
        ++n.count;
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
  auto children = [this](size_t node) {
    const Node& n = nodes_[node];
    const size_t first = n.firstChild;
    return std::pair<size_t, size_t>(first, first == 0 ? 0 : first + n.lastChild + 1u);
  };
  const auto [rootFirst, rootEnd] = children(0);
  for (size_t c = rootFirst; c < rootEnd; ++c) rootNext_[nodes_[c].unit] = static_cast<int32_t>(c);

  // Fail links breadth first, which is node order: a node's fail is the
  // longest proper suffix of its path that is also a path of the trie.
  nodes_[0].output = nodeWords_[0].count == 0 ? -1 : 0;
  for (size_t c = rootFirst; c < rootEnd; ++c) nodes_[c].fail = 0;
  for (size_t node = 1; node < nodes_.size(); ++node) {
    Node& n = nodes_[node];
    n.output = nodeWords_[node].count != 0 ? static_cast<int32_t>(node) : nodes_[size_t(n.fail)].output;
    const int32_t fail = n.fail;
    const auto [first, end] = children(node);
    for (size_t c = first; c < end; ++c) nodes_[c].fail = Next(fail, nodes_[c].unit);
  }
}

namespace {

template <typename Node>
inline int32_t ChildAmong(const Node* nodes, const Node& n, char16_t unit) {
  if (n.firstChild == 0) return -1;
  const Node* first = nodes + n.firstChild;
  const Node* last = first + n.lastChild + 1;
  if (n.lastChild < 8) {
    for (const Node* c = first; c != last; ++c) {
      if (c->unit == unit) return static_cast<int32_t>(c - nodes);
    }
    return -1;
  }
  const Node* c = std::lower_bound(first, last, unit, [](const Node& a, char16_t u) { return a.unit < u; });
  return c != last && c->unit == unit ? static_cast<int32_t>(c - nodes) : -1;
}

}  // namespace

int32_t WordFinder::Child(int32_t node, char16_t unit) const {
  if (node == 0) return rootNext_.empty() ? 0 : rootNext_[unit];
  return ChildAmong(nodes_.data(), nodes_[size_t(node)], unit);
}

int32_t WordFinder::Next(int32_t node, char16_t unit) const {
  for (;;) {
    const int32_t child = Child(node, unit);
    if (node == 0) return child;  // the root's 0 means "stay at the root"
    if (child >= 0) return child;
    node = nodes_[size_t(node)].fail;
  }
}

template <typename Emit>
void WordFinder::Walk(std::u16string_view text, Emit&& emit) const {
  if (nodes_.size() <= 1) return;
  // Next, with the root's table and the nodes at hand.
  const Node* nodes = nodes_.data();
  const int32_t* rootNext = rootNext_.data();
  int32_t node = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (!InSomeWord(unit)) {
      node = 0;  // the root ends no word
      continue;
    }
    for (;;) {
      if (node == 0) {
        node = rootNext[unit];
        break;
      }
      const int32_t child = ChildAmong(nodes, nodes[node], unit);
      if (child >= 0) {
        node = child;
        break;
      }
      node = nodes[node].fail;
    }
    for (int32_t out = nodes[node].output; out >= 0; out = nodes[nodes[out].fail].output) {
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
    const WordRange& n = nodeWords_[size_t(out)];
    for (uint32_t k = n.first; k < n.first + n.count; ++k) {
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
    const WordRange& n = nodeWords_[size_t(out)];
    for (uint32_t k = n.first; k < n.first + n.count; ++k) {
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
