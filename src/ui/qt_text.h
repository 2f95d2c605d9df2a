// The one place where texts cross between the engine's Windows-1251 and Qt's strings.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace copier::ui {

// The real characters of the names a text holds, its paths with "/" (see ShownText).
QString ToQt(std::string_view text);
// What the user typed; a "\" typed separates folders (see HeldFromTyped).
std::string FromQt(const QString& text);
// A path that a file dialog of this system gives, every character of it part of a name but "/".
std::string FromQtPath(const QString& path);
// For labels: the engine breaks lines with CR LF or a lone CR, Qt with LF.
QString ToQtLines(std::string_view text);

}  // namespace copier::ui
