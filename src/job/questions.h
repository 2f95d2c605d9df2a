// Questions of a job file and the placeholders they answer in folder paths, such as "<Диск>\Фото".
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp1251.h"

namespace copier {

inline constexpr std::string_view kWordingAttribute = "формулировка"_cpv;
inline constexpr std::string_view kAnswerAttribute = "ответ"_cpv;

// The wordings asked so far, each once, and their answers; entry i of one belongs to entry i of the other.
struct QuestionList {
  std::vector<std::string> QuestionNames;
  std::vector<std::string> QuestionAnswers;
};

// Asks the user for the value of a question: given its wording and the initial text, returns the typed
// text without leading and trailing blanks, or "" after a cancel.
using AskValueFunction = std::function<std::string(std::string_view wording, std::string_view initial)>;

// Asks the question of a question line unless its wording was asked already; an empty answer takes the
// line's default.
void AskQuestion(QuestionList& questions, std::string_view line, const AskValueFunction& ask_value);

// The longest path Windows accepts, in the bytes the system spells it with: a longer one names no folder
// anywhere.
inline constexpr std::size_t kLongestPath = 32767;

// Tidies a folder path (trailing "\", a leading "." against the program's folder, stray colons) and
// puts the answers in place of the placeholders, again and again, as long as an answer brings in another
// placeholder. Substitution always ends: a placeholder that its own answer brought in, directly or through
// other answers, is a cycle and stays, and so does one whose answer would make the path longer than
// kLongestPath; the path then names nothing.
std::string NormalisePath(const QuestionList& questions, std::string_view program_folder,
                          std::string_view path);

}  // namespace copier
