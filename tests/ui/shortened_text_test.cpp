#include "ui/shortened_text.h"

#include <gtest/gtest.h>

#include <random>

namespace copier::ui {
namespace {

// Widths that differ per character, so that a cut by character count alone would go wrong.
int UnevenWidth(const QString& text) {
  int width = 0;
  for (const QChar c : text)
    width += 3 + c.unicode() % 9;
  return width;
}

QString ShortenOneByOne(const QString& text, int width) {
  if (UnevenWidth(text) <= width) return text;
  QString shown = QStringLiteral("...") + text;
  while (UnevenWidth(shown) > width && shown.size() > 3)
    shown.remove(3, 1);
  return shown;
}

TEST(ShortenedFromStart, KeepsAsMuchOfTheEndAsFitsWithFewMeasurements) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    QString text = QStringLiteral("/home");
    const auto length = std::uniform_int_distribution<int>(0, 200)(random);
    // Letters that stand alone, so that every cut between two of them is one a reader would make.
    while (text.size() < length) {
      const QChar letter(static_cast<char16_t>(std::uniform_int_distribution<int>(32, 0x4FF)(random)));
      if (letter.category() != QChar::Mark_NonSpacing && letter.category() != QChar::Mark_Enclosing)
        text += letter;
    }
    EXPECT_EQ(ShortenedFromStart(text, 410, UnevenWidth), ShortenOneByOne(text, 410)) << text.toStdString();
  }
  int measurements = 0;
  const QString very_long = QString(4000, QLatin1Char('x')) + QStringLiteral("/end.txt");
  const QString shown = ShortenedFromStart(very_long, 410, [&measurements](const QString& text) {
    ++measurements;
    return UnevenWidth(text);
  });
  EXPECT_TRUE(shown.endsWith(QStringLiteral("/end.txt")));
  EXPECT_LT(measurements, 20);
}

TEST(ShortenedFromStart, NeverCutsACharacterInTwo) {
  const auto ten_pixels_each = [](const QString& text) { return 10 * static_cast<int>(text.size()); };
  const struct {
    QString text;
    int width;
    QString shown;
  } cases[] = {
      // Two UTF-16 units each: an odd width would cut one in half.
      {QString::fromUtf8("😀😀😀😀😀"), 70, QString::fromUtf8("...😀😀")},
      {QString::fromUtf8("😀😀😀😀😀"), 80, QString::fromUtf8("...😀😀")},
      // An accent written after its letter stays with it.
      {QString::fromUtf8("cafe\u0301cafe\u0301"), 60, QString::fromUtf8("...fe\u0301")},
      {QString::fromUtf8("cafe\u0301cafe\u0301"), 40, QStringLiteral("...")},
      {QStringLiteral("short"), 50, QStringLiteral("short")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShortenedFromStart(c.text, c.width, ten_pixels_each), c.shown) << c.text.toStdString();
}

}  // namespace
}  // namespace copier::ui
