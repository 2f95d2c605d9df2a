// Questions and placeholders come from job files, answers from the user. Input, one field a line: a folder
// path, then pairs of lines: a question line of the job file and what the user types for it (an empty
// field stands for the cancel button).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "common/strings.h"
#include "fuzz_support.h"
#include "job/questions.h"
#include "job/tag_line.h"
#include "platform/name_escape.h"

namespace copier::fuzz {
namespace {

constexpr std::string_view kProgramFolder = "D:\\Программа"_cpv;

void AskAndCheck(QuestionList& questions, std::string_view line, std::string_view typed) {
  const std::string wording = GetAttribute(line, "Вопрос"_cpv, kWordingAttribute);
  const std::string default_answer = GetAttribute(line, "Вопрос"_cpv, kAnswerAttribute);
  const auto& names = questions.QuestionNames;
  const bool asked_before = std::find(names.begin(), names.end(), wording) != names.end();
  const std::size_t count_before = names.size();
  int asked = 0;
  AskQuestion(questions, line, [&](std::string_view asked_wording, std::string_view initial) {
    ++asked;
    Check(asked_wording == wording && initial == default_answer,
          "the line's wording is asked, with its default");
    return TrimSpaces(typed);
  });
  Check(asked == (asked_before ? 0 : 1), "a wording is asked once");
  Check(names.size() == count_before + (asked_before ? 0 : 1) &&
            questions.QuestionAnswers.size() == names.size(),
        "every wording asked has one answer");
  Check(std::set<std::string>(names.begin(), names.end()).size() == names.size(), "wordings are unique");
  if (!asked_before) {
    const std::string trimmed = TrimSpaces(typed);
    Check(questions.QuestionAnswers.back() == (trimmed.empty() ? default_answer : trimmed),
          "the answer is what was typed, else the default");
  }
}

// Tidying never lengthens a path, except that a leading "." puts the program's folder in front.
std::size_t GreatestTidiedLength(std::string_view path) {
  return path.size() + (path.starts_with('.') ? kProgramFolder.size() + 1 : 0);
}

// Whether every placeholder of the path stands alone, no "<" between a "<" and the ">" that closes it,
// and no answer holds "<" or ">": then no answer can bring in a placeholder or make one with the path,
// and every placeholder of a wording is substituted, unless that would make the path too long.
bool PlaceholdersStandAlone(const QuestionList& questions, std::string_view tidied) {
  for (const std::string& answer : questions.QuestionAnswers) {
    if (answer.find_first_of("<>") != std::string::npos) return false;
  }
  for (std::size_t open = tidied.find('<'); open != std::string_view::npos;) {
    const std::size_t next = tidied.find('<', open + 1);
    if (next < tidied.find('>', open)) return false;
    open = next;
  }
  return true;
}

// A wording that holds ">" has no placeholder: its text is closed early.
bool HoldsAPlaceholderOf(const QuestionList& questions, std::string_view path) {
  return std::any_of(
      questions.QuestionNames.begin(), questions.QuestionNames.end(), [&](const std::string& name) {
        return name.find('>') == std::string::npos && path.find("<" + name + ">") != std::string::npos;
      });
}

void CheckNormalisePath(const QuestionList& questions, std::string_view path) {
  const std::string normalised = NormalisePath(questions, kProgramFolder, path);
  const std::string unanswered = NormalisePath(QuestionList{}, kProgramFolder, path);
  Check(unanswered.size() <= GreatestTidiedLength(path), "tidying never lengthens a path");
  Check(SystemLength(normalised) <= std::max(SystemLength(unanswered), kLongestPath),
        "answers never make a path longer on the system than the longest path");
  std::size_t longest_answer = 0;
  for (const std::string& answer : questions.QuestionAnswers)
    longest_answer = std::max(longest_answer, SystemLength(answer));
  const auto placeholders = static_cast<std::size_t>(std::count(normalised.begin(), normalised.end(), '<'));
  if (PlaceholdersStandAlone(questions, unanswered) &&
      SystemLength(normalised) + placeholders * longest_answer <= kLongestPath) {
    Check(!HoldsAPlaceholderOf(questions, normalised), "every placeholder that stands alone is substituted");
  }
  Check(unanswered.starts_with('/') || unanswered.find(':', 2) == std::string::npos,
        "only a drive letter keeps its colon");
  if (path.find('<') == std::string_view::npos) {
    Check(normalised == unanswered, "a path without placeholders takes no answer");
  }
}

}  // namespace
}  // namespace copier::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace copier::fuzz;
  Fields fields(AsText(data, size));
  const std::string_view path = fields.Next();
  copier::QuestionList questions;
  while (!fields.AtEnd()) {
    const std::string_view line = fields.Next();
    AskAndCheck(questions, line, fields.Next());
  }
  CheckNormalisePath(questions, path);
  return 0;
}
