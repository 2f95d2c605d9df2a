// Finding which of many fixed texts a line holds, however the texts overlap or nest inside it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace copier {

// All texts are given before the first line is read; they form one automaton (Aho and Corasick), so reading
// a line takes time in step with its length, whatever the texts are. Reading leaves marks, numbers for
// the places where a text ends; a line holds a text exactly when one of its marks lies in the text's span.
// The marks of many lines together answer for all of them at once, so a caller keeps the marks of a group
// of lines in an ordered set and asks it about any text without reading a line again.
class TextFinder {
 public:
  using Mark = std::uint32_t;

  // The marks [begin, end); empty for a text that was never added.
  struct Span {
    Mark begin = 0;
    Mark end = 0;
  };

  // Texts are not empty and are all added before Prepare.
  void Add(std::string_view text) { texts_.emplace_back(text); }
  void Prepare();

  bool Empty() const { return nodes_.size() == 1; }
  // Every mark lies below this.
  Mark MarkLimit() const { return static_cast<Mark>(nodes_.size()); }
  Span SpanOf(std::string_view text) const;

  template <typename Visit>
  void ForEachMark(std::string_view line, Visit visit) const;

 private:
  using Node = std::uint32_t;
  static constexpr Node kRoot = 0;
  static constexpr Node kNoNode = UINT32_MAX;

  // A node stands for the text read from the root to it, a beginning of one or more added texts.
  struct NodeData {
    Node parent = kRoot;
    unsigned char byte = 0;
    bool ends_text = false;
    // The node of the longest proper end of this node's text; these links form a tree.
    Node suffix = kRoot;
    // This node, or the nearest along its suffix links, whose text is an added one.
    Node last_text = kNoNode;
    // Numbered in depth-first order of the suffix-link tree, a node's descendants are [first, first + size):
    // exactly the nodes whose texts end with its own.
    Mark first = 0;
    Mark size = 1;
  };

  struct Edge {
    unsigned char byte;
    Node child;
  };

  void BuildTrie();
  void LinkSuffixes(const std::vector<Node>& by_depth);
  void NumberNodes(const std::vector<Node>& by_depth);
  Node Child(Node node, unsigned char byte) const;
  // The node of the longest end of (node's text + byte) that begins an added text.
  Node Step(Node node, unsigned char byte) const;

  std::vector<std::string> texts_;  // until Prepare
  std::vector<NodeData> nodes_{1};
  // The edges from node n are edges_[edges_begin_[n], edges_begin_[n + 1]), in the order of their bytes.
  std::vector<std::uint32_t> edges_begin_;
  std::vector<Edge> edges_;
  // Most bytes of a line lead nowhere from the root; looking them up in a table keeps reading cheap.
  std::array<Node, 256> from_root_{};
};

template <typename Visit>
void TextFinder::ForEachMark(std::string_view line, Visit visit) const {
  if (Empty()) return;
  Node node = kRoot;
  for (const char c : line) {
    node = Step(node, static_cast<unsigned char>(c));
    const Node text = nodes_[node].last_text;
    if (text != kNoNode) visit(nodes_[text].first);
  }
}

}  // namespace copier
