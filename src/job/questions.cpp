#include "job/questions.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "common/paths.h"
#include "job/job_list.h"
#include "job/tag_line.h"
#include "platform/name_escape.h"

namespace copier {

namespace {

// A colon after the drive letter stays; any later one is an error of the path. A POSIX path keeps its
// colons: there ":" is an ordinary character of a name.
std::string RemoveStrayColons(std::string_view path) {
  if (path.starts_with('/')) return std::string(path);
  std::string kept(path.substr(0, 2));
  for (const char c : path.substr(kept.size())) {
    if (c != ':') kept += c;
  }
  return kept;
}

// The placeholder that starts at `open`: up to its ">", or to the end of the path without one.
std::string_view TokenAt(std::string_view path, std::size_t open) {
  const std::size_t close = path.find('>', open);
  return path.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open + 1);
}

// The wordings whose answers put a piece of the path in place, directly or through one another's, in
// ascending order of their index.
using Chain = std::vector<std::size_t>;

// A path during substitution, each byte with the chain of answers that brought it in. A placeholder whose
// bytes its own answer brought in, however indirectly, is a cycle: substituting it again would never end,
// so it stays. Every other placeholder is substituted, until none is left.
class TracedPath {
 public:
  explicit TracedPath(std::string path) : text_(std::move(path)) {}

  const std::string& Text() const { return text_; }

  // The chain of the bytes [at, at + length): every answer that brought any of them in.
  Chain ChainOf(std::size_t at, std::size_t length) const {
    Chain chain;
    if (chain_of_.empty()) return chain;
    std::uint32_t last = 0;
    for (std::size_t i = at; i < at + length; ++i) {
      if (chain_of_[i] == last) continue;
      last = chain_of_[i];
      Chain merged;
      std::ranges::set_union(chain, chains_[last], std::back_inserter(merged));
      chain = std::move(merged);
    }
    return chain;
  }

  // Puts the answer of wording `index` in place of every occurrence of the token (found from left to
  // right, not overlapping) that is not part of a cycle of that wording. False, changing nothing, when that
  // would take the path past the longest path and make it longer than it is.
  bool Substitute(std::string_view token, std::size_t index, std::string_view answer) {
    std::vector<std::pair<std::size_t, Chain>> replaced;
    for (std::size_t at = text_.find(token); at != std::string::npos;
         at = text_.find(token, at + token.size())) {
      Chain chain = ChainOf(at, token.size());
      if (std::ranges::binary_search(chain, index)) continue;
      chain.insert(std::ranges::upper_bound(chain, index), index);
      replaced.emplace_back(at, std::move(chain));
    }
    // Answers that hold two placeholders each double the path with every wording, so a job file of a few
    // dozen questions would ask for more memory than there is; a path that has grown past any real one
    // keeps the placeholder instead.
    const std::size_t before = SystemLength(text_);
    const std::size_t after =
        before + replaced.size() * SystemLength(answer) - replaced.size() * SystemLength(token);
    if (replaced.empty() || (after > kLongestPath && after > before)) return false;
    if (chain_of_.empty()) chain_of_.assign(text_.size(), 0);
    std::string text;
    std::vector<std::uint32_t> chain_of;
    std::size_t kept = 0;
    for (auto& [at, chain] : replaced) {
      text.append(text_, kept, at - kept);
      chain_of.insert(chain_of.end(), chain_of_.begin() + static_cast<std::ptrdiff_t>(kept),
                      chain_of_.begin() + static_cast<std::ptrdiff_t>(at));
      text += answer;
      chain_of.insert(chain_of.end(), answer.size(), Stored(std::move(chain)));
      kept = at + token.size();
    }
    text.append(text_, kept);
    chain_of.insert(chain_of.end(), chain_of_.begin() + static_cast<std::ptrdiff_t>(kept), chain_of_.end());
    text_ = std::move(text);
    chain_of_ = std::move(chain_of);
    return true;
  }

 private:
  std::uint32_t Stored(Chain chain) {
    const auto [found, added] =
        chain_ids_.try_emplace(std::move(chain), static_cast<std::uint32_t>(chains_.size()));
    if (added) chains_.push_back(found->first);
    return found->second;
  }

  std::string text_;
  std::vector<std::uint32_t> chain_of_;  // empty until the first substitution: every byte's chain is empty
  std::vector<Chain> chains_{Chain{}};
  std::map<Chain, std::uint32_t> chain_ids_{{Chain{}, 0}};
};

std::string SubstitutePlaceholders(const QuestionList& questions, std::string path) {
  const auto& names = questions.QuestionNames;
  // The path of every file passes here: most hold no placeholder, and no job asks a question.
  if (names.empty() || path.find('<') == std::string::npos) return path;
  TracedPath traced(std::move(path));
  // The wordings found with nothing to substitute since the path last changed: a cycle, or a path that
  // would grow too long. Their other placeholders are passed by at once, however many there are.
  std::vector<bool> passed_by(names.size(), false);
  std::size_t scan = 0;
  while (true) {
    const std::string& text = traced.Text();
    const std::size_t open = text.find('<', scan);
    if (open == std::string::npos) return text;
    const std::string token(TokenAt(text, open));
    const auto match = std::find_if(names.begin(), names.end(),
                                    [&](const std::string& name) { return token == "<" + name + ">"; });
    const auto index = static_cast<std::size_t>(match - names.begin());
    scan = open + 1;
    if (match == names.end() || passed_by[index]) continue;
    // An answer may hold another placeholder, so the scan starts over after each substitution.
    if (traced.Substitute(token, index, questions.QuestionAnswers[index])) {
      passed_by.assign(names.size(), false);
      scan = 0;
    } else {
      passed_by[index] = true;
    }
  }
}

}  // namespace

void AskQuestion(QuestionList& questions, std::string_view line, const AskValueFunction& ask_value) {
  const std::string wording = GetAttribute(line, kQuestionTag, kWordingAttribute);
  const std::string default_answer = GetAttribute(line, kQuestionTag, kAnswerAttribute);
  auto& names = questions.QuestionNames;
  if (std::find(names.begin(), names.end(), wording) != names.end()) return;
  // While the dialog is open the wording counts as asked, with an empty answer.
  names.push_back(wording);
  questions.QuestionAnswers.emplace_back();
  const std::size_t index = names.size() - 1;
  const std::string answer = ask_value(wording, default_answer);
  questions.QuestionAnswers[index] = answer.empty() ? default_answer : answer;
}

std::string NormalisePath(const QuestionList& questions, std::string_view program_folder,
                          std::string_view path) {
  if (path.empty()) return {};
  if (path.back() == '\\') path.remove_suffix(1);
  if (path.empty()) return {};
  const std::string tidy = path.front() == '.' ? ExpandDotPath(program_folder, path) : std::string(path);
  return SubstitutePlaceholders(questions, RemoveStrayColons(tidy));
}

}  // namespace copier
