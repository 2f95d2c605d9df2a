/*
 * FromQt and ToQt must round-trip any typed text, including text outside the code page, emoji,
 * line breaks and an ampersand sequence. Characters the code page lacks become &#x…; references,
 * and FromQtPath writes a backslash and a double quote as references too.
 */
#include "ui/qt_text.h"

#include <gtest/gtest.h>

#include "platform/cp1251.h"

namespace copier::ui {
namespace {

TEST(QtText, EveryTypedTextCrossesBothWaysAndFileDialogPathsKeepEveryCharacter) {
  for (const char* typed : {"Копирование файлов №1 «ё»", "снимок 日本 😀.jpg", "*é*\n*.tmp", "a&#xE9;"})
    EXPECT_EQ(ToQt(FromQt(QString::fromUtf8(typed))), QString::fromUtf8(typed)) << typed;
  EXPECT_EQ(FromQt(QString::fromUtf8("Копирование файлов №1 «ё»")), "Копирование файлов №1 «ё»"_cp);
  EXPECT_EQ(FromQt(QString::fromUtf8("снимок 日本.jpg")), "снимок &#x65E5;&#x672C;.jpg"_cp);
  EXPECT_EQ(FromQtPath(QString::fromUtf8("/tmp/a\\b \"c\".txt")), "/tmp/a&#x5C;b &#x22;c&#x22;.txt");
}

TEST(QtText, LineBreaksOfTheEngineBecomeQtLineBreaks) {
  // CRLF, a lone CR and a lone LF each become one '\n'.
  EXPECT_EQ(ToQtLines("a\r\nb\rc\nd"), QStringLiteral("a\nb\nc\nd"));
  EXPECT_EQ(ToQtLines("\r\n\r\n"), QStringLiteral("\n\n"));
}

}  // namespace
}  // namespace copier::ui
