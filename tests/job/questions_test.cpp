#include "job/questions.h"

#include <gtest/gtest.h>

#include <string>

namespace copier {
namespace {

// Answers from a list, recording the prompts.
struct ScriptedAnswers {
  std::vector<std::string> answers;
  std::vector<std::pair<std::string, std::string>> asked;
  AskValueFunction Function() {
    return [this](std::string_view prompt, std::string_view initial) {
      asked.emplace_back(prompt, initial);
      std::string answer = answers.at(asked.size() - 1);
      return answer;
    };
  }
};

TEST(AskQuestion, AsksEachWordingOnceAndFallsBackToTheDefault) {
  QuestionList questions;
  ScriptedAnswers user{{"F:", ""}, {}};
  const auto ask = user.Function();
  AskQuestion(questions, "<Вопрос формулировка=\"Диск с фотографиями\" ответ=\"E:\">"_cpv, ask);
  AskQuestion(questions, "<Вопрос формулировка=\"Диск с фотографиями\" ответ=\"G:\">"_cpv, ask);
  AskQuestion(questions, "<Вопрос формулировка=\"Папка\" ответ=\"Архив\">"_cpv, ask);
  AskQuestion(questions, "<Вопрос ответ=\"x\">"_cpv, [](std::string_view, std::string_view) { return ""; });

  ASSERT_EQ(user.asked.size(), 2u) << "a wording already asked is not asked again";
  EXPECT_EQ(user.asked[0].first, "Диск с фотографиями"_cpv);
  EXPECT_EQ(user.asked[0].second, "E:");
  EXPECT_EQ(questions.QuestionNames, (std::vector<std::string>{"Диск с фотографиями"_cp, "Папка"_cp, ""}));
  EXPECT_EQ(questions.QuestionAnswers, (std::vector<std::string>{"F:", "Архив"_cp, "x"}))
      << "a cancel (empty answer) takes the default";
}

class NormalisePathTest : public ::testing::Test {
 protected:
  const std::string program_folder = "C:\\Prog\\Bin";
};

TEST_F(NormalisePathTest, TidiesAndSubstitutes) {
  QuestionList questions;
  questions.QuestionNames = {"Диск с фотографиями"_cp, "Диск"_cp, "a", "b", "self", "p", "q", "", "lt", "cl"};
  questions.QuestionAnswers = {"F:", "E", "<b>", "X", "x<self>y", "<q>", "<p>", "empty", "<cl", "<lt>>"};
  const struct {
    std::string_view path, expected;
  } cases[] = {
      {"", ""},
      {"C:\\Фото\\"_cpv, "C:\\Фото"_cpv},
      {"C:\\", "C:"},
      {"\\", ""},
      {"D:\\a:b", "D:\\ab"},
      {"D:\\a::b", "D:\\ab"},
      {".\\Data\\", "C:\\Prog\\Bin\\Data"},
      {"..\\Data", "C:\\Prog\\Data"},
      {"<Диск с фотографиями>\\Фото"_cpv, "F:\\Фото"_cpv},
      {"<Диск>:\\Фото"_cpv, "E\\Фото"_cpv},      // the colon goes before the answer comes in
      {"<диск>\\Фото"_cpv, "<диск>\\Фото"_cpv},  // placeholders are case-sensitive
      {"C:\\<Диск"_cpv, "C:\\<Диск"_cpv},        // no closing ">"
      {"<Диск>\\x\\<Диск>"_cpv, "E\\x\\E"_cpv},
      {"<a>\\y", "X\\y"},    // an answer's placeholder is substituted too
      {"<b>\\<a>", "X\\X"},  // also after the wording was substituted once
      {"<self>", "x<self>y"},  // an answer holding its own placeholder ends
      {"<self>\\<self>", "x<self>y\\x<self>y"},
      {"<p>", "<p>"},  // answers holding each other's placeholders end
      {"<p>\\<a>", "<p>\\X"},
      {"<cl>", "<cl>"},  // so do answers that make each other's placeholders only together with the path
      {"<unknown>\\<a>", "<unknown>\\X"},
      {"<>\\z", "empty\\z"},
      {"/home/u/a:b\\<a>", "/home/u/a:b\\X"},  // a POSIX path keeps its colons
  };
  for (const auto& c : cases)
    EXPECT_EQ(NormalisePath(questions, program_folder, c.path), c.expected) << c.path;
}

// Answers that each hold the next placeholder twice double the path with every question: forty such
// questions in a job file would make it a trillion placeholders long.
TEST_F(NormalisePathTest, AnswersThatMultiplyThePathStopAtTheLongestPath) {
  QuestionList questions;
  for (int i = 0; i < 14; ++i) {
    const std::string next = "<q" + std::to_string(i + 1) + ">";
    questions.QuestionNames.push_back("q" + std::to_string(i));
    questions.QuestionAnswers.push_back(next + next);
  }
  // Twelve wordings double the path to 4096 placeholders of five characters; the thirteenth would take it
  // past the longest path, so its placeholders stay.
  std::string expected = "C:\\";
  for (int i = 0; i < 4096; ++i)
    expected += "<q12>";
  EXPECT_EQ(NormalisePath(questions, program_folder, "C:\\<q0>"), expected);

  // A path already too long still takes an answer that shortens it.
  questions.QuestionNames.push_back("x");
  questions.QuestionAnswers.push_back("");
  const std::string too_long(kLongestPath + 1, 'a');
  EXPECT_EQ(NormalisePath(questions, program_folder, too_long + "<x>"), too_long);
}

// The longest path is the system's: an answer of 6,000 "日" takes 48,000 bytes held as escapes but 18,000
// on the system, and one of 11,000 takes 33,000 there.
TEST_F(NormalisePathTest, TheLongestPathCountsTheSystemsBytes) {
  const auto answered = [this](int characters) {
    std::string answer;
    for (int i = 0; i < characters; ++i)
      answer += "&#x65E5;";
    return NormalisePath(QuestionList{{"d"}, {answer}}, program_folder, "/<d>");
  };
  EXPECT_EQ(answered(6000).size(), 1 + 6000 * 8u);
  EXPECT_EQ(answered(11000), "/<d>");
}

TEST_F(NormalisePathTest, AnswersAreNotTidied) {
  QuestionList questions{{"d"}, {".\\x:\\"}};
  EXPECT_EQ(NormalisePath(questions, program_folder, "<d>"), ".\\x:\\");
}

}  // namespace
}  // namespace copier
