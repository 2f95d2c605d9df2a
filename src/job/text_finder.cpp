#include "job/text_finder.h"

#include <algorithm>
#include <numeric>

namespace copier {

namespace {

std::uint64_t EdgeKey(std::uint32_t node, unsigned char byte) {
  return (std::uint64_t{node} << 8) | byte;
}

}  // namespace

void TextFinder::Add(std::string_view text) {
  Node node = kRoot;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const auto [edge, added] = children_.try_emplace(EdgeKey(node, byte), static_cast<Node>(nodes_.size()));
    if (added) nodes_.push_back({.parent = node, .byte = byte, .depth = nodes_[node].depth + 1});
    node = edge->second;
  }
  nodes_[node].ends_text = true;
}

// Suffix links, then the numbering, both settled parents before children: a node's parent and the node its
// suffix link leads to are shallower than the node itself.
void TextFinder::Prepare() {
  for (unsigned byte = 0; byte < from_root_.size(); ++byte) {
    const Node child = Child(kRoot, static_cast<unsigned char>(byte));
    from_root_[byte] = child == kNoNode ? kRoot : child;
  }
  std::vector<Node> by_depth(nodes_.size());
  std::iota(by_depth.begin(), by_depth.end(), kRoot);
  std::ranges::stable_sort(by_depth, {}, [&](Node node) { return nodes_[node].depth; });

  for (const Node node : by_depth) {
    NodeData& data = nodes_[node];
    if (data.depth > 1) data.suffix = Step(nodes_[data.parent].suffix, data.byte);
    data.last_text = data.ends_text ? node : (node == kRoot ? kNoNode : nodes_[data.suffix].last_text);
  }
  for (auto node = by_depth.rbegin(); node != by_depth.rend(); ++node) {
    if (*node != kRoot) nodes_[nodes_[*node].suffix].size += nodes_[*node].size;
  }
  // Each node hands out the numbers after its own to its children in the suffix-link tree, one run each.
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
  const auto edge = children_.find(EdgeKey(node, byte));
  return edge == children_.end() ? kNoNode : edge->second;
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
