// The benchmark's floor for a move within one file system: the least a move of a tree can do with plain
// system calls. It makes the target, then in each source folder looks at every entry once (a move under
// a size range must), makes each sub-folder at the target and renames each file (or link, or other
// non-folder) into it, by descriptors, and removes the emptied source folders, the root too, as a move
// leaves nothing behind.
//   move_floor SOURCE TARGET
#include "tree_walk.h"

// Moves what the source folder holds into the target folder; takes the source's descriptor, not the
// target's.
static int MoveBelow(int descriptor, int target) {
  struct Names names;
  DIR* stream = ListFolder(descriptor, &names);
  if (stream == NULL) return -1;
  const int source = dirfd(stream);
  int result = 0;
  for (size_t i = 0; i < names.count && result == 0; ++i) {
    const char* name = names.names[i];
    const int is_folder = IsFolder(source, name);
    if (is_folder < 0) {
      result = -1;
    } else if (is_folder) {
      const int to = mkdirat(target, name, 0777) == 0 ? OpenFolder(target, name) : -1;
      const int from = to >= 0 ? OpenFolder(source, name) : -1;
      result = from < 0 ? -1 : MoveBelow(from, to);
      if (to >= 0) close(to);
      if (result == 0) result = unlinkat(source, name, AT_REMOVEDIR);
    } else {
      result = renameat(source, name, target, name);
    }
    if (result != 0) perror(name);
  }
  FreeNames(&names);
  closedir(stream);
  return result;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: move_floor SOURCE TARGET\n");
    return 64;
  }
  const int source = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int target =
      source >= 0 && mkdir(argv[2], 0777) == 0 ? open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (source < 0 || target < 0 || MoveBelow(source, target) != 0 || rmdir(argv[1]) != 0) {
    perror(argv[1]);
    return 1;
  }
  close(target);
  return 0;
}
