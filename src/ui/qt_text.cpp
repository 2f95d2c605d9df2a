#include "ui/qt_text.h"

#include "platform/cp1251.h"

namespace copier::ui {

QString ToQt(std::string_view text) {
  return QString::fromStdString(Utf8FromCp1251(text));
}

std::string FromQt(const QString& text) {
  return Cp1251FromUtf8(text.toStdString());
}

QString ToQtLines(std::string_view text) {
  QString lines = ToQt(text);
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return lines;
}

}  // namespace copier::ui
