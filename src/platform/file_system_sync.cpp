#include "platform/file_system_sync.h"

#include <fcntl.h>
#include <unistd.h>

namespace copier {

bool SyncFileSystemOf(PathBelow path) {
  const HeldFolder held = HoldFolderOf(path);
  if (!held.IsOpen()) return false;
  // A folder held for walking cannot be synced through; one opened for reading can.
  const File folder = File::Adopt(openat(held.Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return folder.IsOpen() && syncfs(folder.Descriptor()) == 0;
}

}  // namespace copier
