#include "job/questions.h"

#include <gtest/gtest.h>

#include "platform/system.h"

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
  EXPECT_EQ(user.asked[0].first, "Введите значение \"Диск с фотографиями\":"_cpv);
  EXPECT_EQ(user.asked[0].second, "E:");
  EXPECT_EQ(questions.QuestionNames, (std::vector<std::string>{"Диск с фотографиями"_cp, "Папка"_cp, ""}));
  EXPECT_EQ(questions.QuestionAnswers, (std::vector<std::string>{"F:", "Архив"_cp, "x"}))
      << "a cancel (empty answer) takes the default";
}

class NormalisePathTest : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramFolder("C:\\Prog\\Bin"); }
  void TearDown() override { SetProgramFolder(""); }
};

TEST_F(NormalisePathTest, TidiesAndSubstitutes) {
  QuestionList questions;
  questions.QuestionNames = {"Диск с фотографиями"_cp, "Диск"_cp, "a", "b", "self", "p", "q", ""};
  questions.QuestionAnswers = {"F:", "E", "<b>", "X", "x<self>y", "<q>", "<p>", "empty"};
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
      {"<a>\\y", "X\\y"},      // an answer's placeholder is substituted too
      {"<self>", "x<self>y"},  // an answer holding its own placeholder ends
      {"<p>", "<p>"},          // answers holding each other's placeholders end
      {"<unknown>\\<a>", "<unknown>\\X"},
      {"<>\\z", "empty\\z"},
      {"/home/u/a:b\\<a>", "/home/u/a:b\\X"},  // a POSIX path keeps its colons
  };
  for (const auto& c : cases)
    EXPECT_EQ(NormalisePath(questions, c.path), c.expected) << c.path;
}

TEST_F(NormalisePathTest, AnswersAreNotTidied) {
  QuestionList questions{{"d"}, {".\\x:\\"}};
  EXPECT_EQ(NormalisePath(questions, "<d>"), ".\\x:\\");
}

}  // namespace
}  // namespace copier
