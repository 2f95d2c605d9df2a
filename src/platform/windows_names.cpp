/*
 * Checks a relative path one backslash-separated component at a time: each is turned into the
 * system's spelling, then tested for control or forbidden characters, a trailing dot or blank, and
 * a device name. The first refusal found is returned, quoting the component as held.
 */
#include "platform/windows_names.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/cp1251.h"
#include "platform/name_escape.h"

namespace copier {

namespace {

constexpr std::string_view kForbidden = "\\:*?\"<>|";

// CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any case, alone or before an extension.
bool IsDeviceName(std::string_view name) {
  // Only the part before the first dot counts, with trailing blanks dropped and upper-cased: "lpt3
  // .log" gives "LPT3", a device.
  std::string base(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ')
    base.pop_back();
  for (char& c : base)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
  for (const std::string_view device : kDevices) {
    if (base == device) return true;
  }
  const bool numbered = base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT"));
  return numbered && base[3] >= '1' && base[3] <= '9';
}

// What in one name, as the system spells it, a Windows drive refuses.
std::optional<std::string> RefusalOf(std::string_view name) {
  for (const char c : name) {
    // Characters are checked in order, so the first offending one is the one named.
    if (static_cast<unsigned char>(c) < 0x20) return "управляющий знак"_cp;
    if (kForbidden.find(c) != std::string_view::npos) return "знак «"_cp + c + "»"_cp;
  }
  if (name.ends_with('.')) return "точка в конце"_cp;
  if (name.ends_with(' ')) return "пробел в конце"_cp;
  if (IsDeviceName(name)) return "имя устройства Windows"_cp;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> WindowsRefusal(std::string_view relative_path) {
  std::size_t start = 0;
  // The <= lets the text after the last backslash be checked too; an empty path, or a leading,
  // doubled or trailing backslash, gives empty components, which are skipped.
  while (start <= relative_path.size()) {
    const std::size_t end = std::min(relative_path.find('\\', start), relative_path.size());
    const std::string_view held = relative_path.substr(start, end - start);
    const std::optional<std::string> name = SystemFromHeld(held);
    if (!held.empty() && name) {
      if (const std::optional<std::string> why = RefusalOf(*name))
        return "имя «"_cp + std::string(held) + "» недопустимо на этом диске: "_cp + *why;
    }
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace copier
