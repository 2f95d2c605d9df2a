// Names that a Windows drive refuses (NTFS as desktops mount it, exFAT, FAT): the file systems say only
// "Invalid argument" or even "No such file or directory", so the program tells the user which part of
// the name is the cause.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace copier {

// Why a Windows drive refuses a path (engine form: Windows-1251 with escapes, "\"-separated), naming its
// first component that such a drive cannot hold: a character of \ : * ? " < > | or a control character,
// a trailing dot or blank, or a device name such as CON or LPT1. Windows-1251; nothing for a path such a
// drive holds.
std::optional<std::string> WindowsRefusal(std::string_view relative_path);

}  // namespace copier
