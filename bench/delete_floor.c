// The benchmark's floor for a delete under a size range: the least such a delete can do with plain system
// calls. Unlike `rm -r`, which never looks at a file, it must look at each entry once to learn its size;
// then one unlinkat per file and one folder removal per folder, the root last.
//   delete_floor FOLDER
#include "tree_walk.h"

// Deletes what the folder holds; takes its descriptor.
static int DeleteBelow(int descriptor) {
  struct Names names;
  DIR* stream = ListFolder(descriptor, &names);
  if (stream == NULL) return -1;
  const int folder = dirfd(stream);
  int result = 0;
  for (size_t i = 0; i < names.count && result == 0; ++i) {
    const char* name = names.names[i];
    const int is_folder = IsFolder(folder, name);
    if (is_folder < 0) {
      result = -1;
    } else if (is_folder) {
      const int sub = OpenFolder(folder, name);
      result = sub < 0 ? -1 : DeleteBelow(sub);
      if (result == 0) result = unlinkat(folder, name, AT_REMOVEDIR);
    } else {
      result = unlinkat(folder, name, 0);
    }
    if (result != 0) perror(name);
  }
  FreeNames(&names);
  closedir(stream);
  return result;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: delete_floor FOLDER\n");
    return 64;
  }
  const int root = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0 || DeleteBelow(root) != 0 || rmdir(argv[1]) != 0) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}
