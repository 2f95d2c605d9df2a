// Picking a folder from a tree of the file system's folders.
#pragma once

#include <string>
#include <string_view>

class QWidget;

namespace copier::ui {

// On entry a path naming an existing folder becomes the tree's root; otherwise the root is the file
// system's root. Returns true on OK with the selected folder's path (empty when none is selected), false
// with the empty path on a cancel, and false at once, leaving the path alone, while another browse window
// is open. Paths are Windows-1251. An empty title or prompt takes a default text.
bool BrowseForFolder(QWidget* parent, std::string_view title, std::string_view prompt, std::string& path);

}  // namespace copier::ui
