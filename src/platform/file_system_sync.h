// What a move waits for before it deletes sources: its copies on the disk. One sync of a whole file
// system makes every file written there durable, at the cost of about one sync of a single file.
#pragma once

#include "platform/file_system.h"

namespace copier {

// Syncs the file system that holds the folder of the path's last component.
bool SyncFileSystemOf(PathBelow path);

}  // namespace copier
