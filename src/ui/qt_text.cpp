/*
 * Converts texts between the engine and QString through the name-escape helpers, and turns engine
 * line breaks into LF.
 */
#include "ui/qt_text.h"

#include "platform/name_escape.h"

namespace copier::ui {

QString ToQt(std::string_view text) {
  return QString::fromStdString(ShownText(text));
}

std::string FromQt(const QString& text) {
  return HeldFromTyped(text.toStdString());
}

std::string FromQtPath(const QString& path) {
  return HeldFromSystem(path.toStdString());
}

QString ToQtLines(std::string_view text) {
  QString lines = ToQt(text);
  // CR LF must go first; otherwise "a\r\nb" would become "a\n\nb".
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return lines;
}

}  // namespace copier::ui
