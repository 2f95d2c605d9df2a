// The one place where texts cross between the engine's Windows-1251 and Qt's strings.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace copier::ui {

QString ToQt(std::string_view text);
// A character that Windows-1251 cannot spell becomes the byte kUnspellable.
std::string FromQt(const QString& text);
// For labels: the engine breaks lines with CR LF or a lone CR, Qt with LF.
QString ToQtLines(std::string_view text);

}  // namespace copier::ui
