#include "job/questions.h"

#include <algorithm>

#include "common/paths.h"
#include "common/strings.h"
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

// The system's length of the path once every occurrence of the token, found as ReplaceText finds them, is
// replaced: the limit is the system's, and a held escape takes several bytes for one of the system's.
std::size_t SystemLengthReplaced(std::string_view path, std::string_view token, std::string_view answer) {
  std::size_t count = 0;
  for (std::size_t at = path.find(token); at != std::string_view::npos;
       at = path.find(token, at + token.size()))
    ++count;
  return SystemLength(path) - count * SystemLength(token) + count * SystemLength(answer);
}

std::string SubstitutePlaceholders(const QuestionList& questions, std::string path) {
  std::vector<bool> substituted(questions.QuestionNames.size(), false);
  std::size_t scan = 0;
  while (true) {
    const std::size_t open = path.find('<', scan);
    if (open == std::string::npos) return path;
    const std::string token(TokenAt(path, open));
    const auto& names = questions.QuestionNames;
    const auto match = std::find_if(names.begin(), names.end(),
                                    [&](const std::string& name) { return token == "<" + name + ">"; });
    const auto index = static_cast<std::size_t>(match - names.begin());
    if (match == names.end() || substituted[index]) {
      scan = open + 1;
      continue;
    }
    substituted[index] = true;
    // Answers that hold two placeholders each double the path with every wording, so a job file of a few
    // dozen questions would ask for more memory than there is; a path that has grown past any real one
    // keeps the placeholder instead.
    const std::string& answer = questions.QuestionAnswers[index];
    const std::size_t length = SystemLengthReplaced(path, token, answer);
    if (length > kLongestPath && length > SystemLength(path)) {
      scan = open + 1;
      continue;
    }
    // An answer may hold another placeholder, so the scan starts over; each wording is put in once, which
    // ends answers that hold their own placeholder or each other's.
    path = ReplaceText(path, token, answer, true);
    scan = 0;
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
