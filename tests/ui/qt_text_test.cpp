#include "ui/qt_text.h"

#include <gtest/gtest.h>

#include "platform/cp1251.h"

namespace copier::ui {
namespace {

TEST(QtText, RussianCrossesBothWaysAndWhatTheCodePageLacksBecomesTheUndefinedByte) {
  EXPECT_EQ(ToQt("Копирование файлов №1 «ё»"_cpv), QString::fromUtf8("Копирование файлов №1 «ё»"));
  EXPECT_EQ(FromQt(QString::fromUtf8("Копирование файлов №1 «ё»")), "Копирование файлов №1 «ё»"_cp);
  EXPECT_EQ(FromQt(QString::fromUtf8("снимок 日本.jpg")),
            "снимок "_cp + kUnspellable + kUnspellable + ".jpg");
  // The undefined byte shows as the replacement character and comes back as itself.
  EXPECT_EQ(FromQt(ToQt(std::string(1, kUnspellable))), std::string(1, kUnspellable));
}

TEST(QtText, LineBreaksOfTheEngineBecomeQtLineBreaks) {
  EXPECT_EQ(ToQtLines("a\r\nb\rc\nd"), QStringLiteral("a\nb\nc\nd"));
  EXPECT_EQ(ToQtLines("\r\n\r\n"), QStringLiteral("\n\n"));
}

}  // namespace
}  // namespace copier::ui
