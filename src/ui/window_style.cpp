#include "ui/window_style.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace copier::ui {

int PixelsForPoints(int points) {
  return (points * 96 + 36) / 72;
}

// Liberation Sans keeps the widths of the classic dialog font closely enough for the fixed layouts, where
// the wider DejaVu Sans overruns its labels; DejaVu stands in when Liberation is missing.
QFont WindowFont(int points) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(PixelsForPoints(points));
  return font;
}

QSize FittedTextSize(const QFont& font, const QString& text, int wrap_width) {
  const QString measured = text.isEmpty() ? QStringLiteral(" ") : text;
  const QFontMetrics metrics(font);
  if (wrap_width <= 0) return metrics.boundingRect(QRect(), Qt::AlignLeft, measured).size();
  return metrics.boundingRect(QRect(0, 0, wrap_width, 0), Qt::AlignLeft | Qt::TextWordWrap, measured).size();
}

void CentreOnScreen(QWidget& window) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

}  // namespace copier::ui
