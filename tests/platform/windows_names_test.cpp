// Names a Windows drive refuses, told apart from the many it holds.
#include "platform/windows_names.h"

#include <gtest/gtest.h>

#include "platform/cp1251.h"

namespace copier {
namespace {

TEST(WindowsNamesTest, TheRefusedPartOfAPathIsNamed) {
  const struct {
    const char* path;
    const char* why;  // empty: held
  } cases[] = {
      {"Документы\\отчёт.txt", ""},
      {"a.b.c", ""},
      {".hidden", ""},
      {"CONSOLE.txt", ""},
      {"COM0", ""},
      {"вопрос?.txt", "имя «вопрос?.txt» недопустимо на этом диске: знак «?»"},
      {"a:b", "имя «a:b» недопустимо на этом диске: знак «:»"},
      {"x|y", "имя «x|y» недопустимо на этом диске: знак «|»"},
      {"звёзды*", "имя «звёзды*» недопустимо на этом диске: знак «*»"},
      {"конец.", "имя «конец.» недопустимо на этом диске: точка в конце"},
      {"конец ", "имя «конец » недопустимо на этом диске: пробел в конце"},
      {"con", "имя «con» недопустимо на этом диске: имя устройства Windows"},
      {"Nul.txt", "имя «Nul.txt» недопустимо на этом диске: имя устройства Windows"},
      {"LPT9", "имя «LPT9» недопустимо на этом диске: имя устройства Windows"},
      {"папка.\\файл.txt", "имя «папка.» недопустимо на этом диске: точка в конце"},
      {"tab\tname", "имя «tab\tname» недопустимо на этом диске: управляющий знак"},
  };
  // The path is given in CP1251 and the reason comes back in CP1251, so both are converted to
  // compare with the UTF-8 rows.
  for (const auto& c : cases) {
    const std::optional<std::string> why = WindowsRefusal(Cp1251FromUtf8(c.path));
    // No refusal compares as the empty string. With a backslash-separated path, only the refused
    // part is named, e.g. "папка." rather than the whole path. "CONSOLE.txt" and "COM0" are held
    // because they are not device names.
    EXPECT_EQ(why ? Utf8FromCp1251(*why) : std::string(), c.why) << c.path;
  }
}

}  // namespace
}  // namespace copier
