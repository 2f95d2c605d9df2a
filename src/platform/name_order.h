// The order in which a folder's entries are listed: the order Windows gives them on its own file
// system, so that the review lists and the log read as a user expects and two scans of one tree write the
// same job file, whatever order the file system keeps its entries in.
#pragma once

#include <string>
#include <string_view>

namespace copier {

// Names compare by these keys: the name's UTF-16 code units with lower-case letters of the Latin,
// Cyrillic and Greek alphabets made upper case, as Windows compares them. A byte that is no character
// takes the unit of a lone low surrogate, U+DC00 + the byte, as Windows would hold it. Names that differ
// only in letter case, which this system tells apart, are ordered by their bytes after that.
std::u16string NameOrderKey(std::string_view system_name);

}  // namespace copier
