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

// Tidying never lengthens a path, except that a leading "." puts the program's folder in front; each
// wording is then put in at most once, replacing its placeholders, each at least two characters long, by
// its answer, so an answer longer than its placeholder can multiply the length by their ratio at most.
long double GreatestLength(const QuestionList& questions, std::string_view path) {
  long double length = static_cast<long double>(path.size());
  if (path.starts_with('.')) length += static_cast<long double>(kProgramFolder.size() + 1);
  for (std::size_t i = 0; i < questions.QuestionNames.size(); ++i) {
    const auto placeholder = static_cast<long double>(questions.QuestionNames[i].size() + 2);
    const auto answer = static_cast<long double>(questions.QuestionAnswers[i].size());
    length *= std::max(1.0L, answer / placeholder);
  }
  return length;
}

void CheckNormalisePath(const QuestionList& questions, std::string_view path) {
  const std::string normalised = NormalisePath(questions, kProgramFolder, path);
  Check(static_cast<long double>(normalised.size()) <= GreatestLength(questions, path),
        "a path grows no more than its answers can make it");
  const std::string unanswered = NormalisePath(QuestionList{}, kProgramFolder, path);
  Check(unanswered.size() <= GreatestLength(QuestionList{}, path), "tidying never lengthens a path");
  Check(SystemLength(normalised) <= std::max(SystemLength(unanswered), kLongestPath),
        "answers never make a path longer on the system than the longest path");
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
