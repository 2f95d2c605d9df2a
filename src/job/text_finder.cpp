#include "job/text_finder.h"

#include <algorithm>
#include <numeric>

namespace copier {

void TextFinder::Prepare() {
  BuildTrie();
  // Breadth first, every node comes after all shallower ones.
  std::vector<Node> by_depth = {kRoot};
  for (std::size_t at = 0; at < by_depth.size(); ++at) {
    for (auto edge = edges_begin_[by_depth[at]]; edge < edges_begin_[by_depth[at] + 1]; ++edge)
      by_depth.push_back(edges_[edge].child);
  }
  LinkSuffixes(by_depth);
  NumberNodes(by_depth);
}

// In sorted order each text shares its beginning with the one before, so the nodes along the previous text
// are all it needs, and every node's children come into being in the order of their bytes.
void TextFinder::BuildTrie() {
  std::ranges::sort(texts_);
  std::vector<Node> along_previous = {kRoot};
  std::string_view previous;
  for (const std::string& text : texts_) {
    const auto shared = static_cast<std::size_t>(std::ranges::mismatch(text, previous).in1 - text.begin());
    along_previous.resize(shared + 1);
    for (std::size_t at = shared; at < text.size(); ++at) {
      along_previous.push_back(static_cast<Node>(nodes_.size()));
      NodeData& node = nodes_.emplace_back();
      node.parent = along_previous[at];
      node.byte = static_cast<unsigned char>(text[at]);
    }
    nodes_[along_previous.back()].ends_text = true;
    previous = text;
  }
  std::vector<std::string>().swap(texts_);

  edges_begin_.assign(nodes_.size() + 1, 0);
  for (Node node = kRoot + 1; node < nodes_.size(); ++node)
    ++edges_begin_[nodes_[node].parent + 1];
  std::partial_sum(edges_begin_.begin(), edges_begin_.end(), edges_begin_.begin());
  edges_.resize(nodes_.size() - 1);
  std::vector<std::uint32_t> next_edge(edges_begin_.begin(), edges_begin_.end() - 1);
  for (Node node = kRoot + 1; node < nodes_.size(); ++node)
    edges_[next_edge[nodes_[node].parent]++] = {nodes_[node].byte, node};
  for (unsigned byte = 0; byte < from_root_.size(); ++byte) {
    const Node child = Child(kRoot, static_cast<unsigned char>(byte));
    from_root_[byte] = child == kNoNode ? kRoot : child;
  }
}

// A node's parent and the node its suffix link leads to are shallower than the node itself, so taking the
// nodes by depth finds everything a node's link needs already settled.
void TextFinder::LinkSuffixes(const std::vector<Node>& by_depth) {
  for (const Node node : by_depth) {
    NodeData& data = nodes_[node];
    if (data.parent != kRoot) data.suffix = Step(nodes_[data.parent].suffix, data.byte);
    if (data.ends_text) {
      data.last_text = node;
    } else if (node != kRoot) {
      data.last_text = nodes_[data.suffix].last_text;
    }
  }
}

// Sizes add up from the deepest nodes; then each node hands out the numbers after its own to its children
// in the suffix-link tree, one run each.
void TextFinder::NumberNodes(const std::vector<Node>& by_depth) {
  for (auto node = by_depth.rbegin(); node != by_depth.rend(); ++node) {
    if (*node != kRoot) nodes_[nodes_[*node].suffix].size += nodes_[*node].size;
  }
  std::vector<Mark> next_free(nodes_.size());
  next_free[kRoot] = 1;
  for (const Node node : by_depth) {
    if (node == kRoot) continue;
    NodeData& data = nodes_[node];
    data.first = next_free[data.suffix];
    next_free[data.suffix] += data.size;
    next_free[node] = data.first + 1;
  }
}

TextFinder::Span TextFinder::SpanOf(std::string_view text) const {
  Node node = kRoot;
  for (const char c : text) {
    node = Child(node, static_cast<unsigned char>(c));
    if (node == kNoNode) return {};
  }
  if (!nodes_[node].ends_text) return {};
  return {nodes_[node].first, nodes_[node].first + nodes_[node].size};
}

TextFinder::Node TextFinder::Child(Node node, unsigned char byte) const {
  const auto first = edges_.begin() + edges_begin_[node];
  const auto last = edges_.begin() + edges_begin_[node + 1];
  const auto edge =
      std::lower_bound(first, last, byte, [](const Edge& e, unsigned char b) { return e.byte < b; });
  return edge != last && edge->byte == byte ? edge->child : kNoNode;
}

// Each step down adds one to the depth and each suffix link taken removes at least one, so reading a line
// takes at most twice as many steps as it has bytes.
TextFinder::Node TextFinder::Step(Node node, unsigned char byte) const {
  while (node != kRoot) {
    const Node child = Child(node, byte);
    if (child != kNoNode) return child;
    node = nodes_[node].suffix;
  }
  return from_root_[byte];
}

}  // namespace copier
