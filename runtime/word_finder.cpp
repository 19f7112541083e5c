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
    nodes_[n].words = std::move(ends[n]);
  }
  rootNext_.assign(0x10000, 0);
  for (const auto& [unit, child] : trie[0]) rootNext_[unit] = child;

  // Fail links breadth first: a node's fail is the longest proper suffix of
  // its path that is also a path of the trie.
  std::vector<int32_t> queue;
  queue.reserve(nodes_.size());
  nodes_[0].output = nodes_[0].words.empty() ? -1 : 0;
  for (const auto& [unit, child] : trie[0]) {
    nodes_[child].fail = 0;
    queue.push_back(child);
  }
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t node = queue[head];
    Node& n = nodes_[node];
    n.output = !n.words.empty() ? node : nodes_[n.fail].output;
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

void WordFinder::Find(std::u16string_view text, std::vector<int>& found) const {
  found.assign(alwaysFound_.begin(), alwaysFound_.end());
  if (nodes_.size() > 1) {
    int32_t node = 0;
    for (char16_t unit : text) {
      node = Next(node, unit);
      for (int32_t out = nodes_[node].output; out >= 0; out = nodes_[nodes_[out].fail].output) {
        found.insert(found.end(), nodes_[out].words.begin(), nodes_[out].words.end());
        if (out == 0) break;
      }
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
}

}  // namespace runtime
