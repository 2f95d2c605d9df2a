#include "ui/shortened_text.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <vector>

namespace copier::ui {

QString ShortenedFromStart(const QString& text, int width,
                           const std::function<int(const QString&)>& measure) {
  if (measure(text) <= width) return text;
  std::vector<qsizetype> cuts;
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = 0; at >= 0; at = characters.toNextBoundary())
    cuts.push_back(at);
  const auto shortened = [&](std::size_t cut) { return QStringLiteral("...") + text.mid(cuts[cut]); };
  // Dropping a leading character never widens the text, so the fewest characters to drop are found by
  // halving rather than by measuring one cut after another. Dropping every character is where it stops
  // even if the dots alone were too wide.
  std::size_t fits_not = 0;
  std::size_t fits = cuts.size() - 1;
  while (fits_not < fits) {
    const std::size_t middle = fits_not + (fits - fits_not) / 2;
    if (measure(shortened(middle)) <= width) {
      fits = middle;
    } else {
      fits_not = middle + 1;
    }
  }
  return shortened(fits);
}

QString ShortenedFromStart(const QString& text, int width, const QFont& font) {
  const QFontMetrics metrics(font);
  return ShortenedFromStart(text, width,
                            [&metrics](const QString& part) { return metrics.horizontalAdvance(part); });
}

}  // namespace copier::ui
