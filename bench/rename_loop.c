// The benchmark's reference for a move within one file system: the least a move of a tree can do with
// plain system calls. It makes the target and every folder of the source below it first, renames each
// file (or link, or other non-folder) on its own, then removes the emptied source folders, the source's
// root too, as a move leaves nothing behind.
//   rename_loop SOURCE TARGET
#define _XOPEN_SOURCE 700
#include <errno.h>
#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// nftw's callbacks take no context, so the two roots live here.
static const char* source_root;
static const char* target_root;

static int TargetPath(const char* source_path, char* target_path) {
  const int length = snprintf(target_path, PATH_MAX, "%s%s", target_root, source_path + strlen(source_root));
  if (length < 0 || length >= PATH_MAX) {
    fprintf(stderr, "rename_loop: path too long: %s\n", source_path);
    return -1;
  }
  return 0;
}

static int MakeFolder(const char* path, const struct stat* info, int type, struct FTW* where) {
  (void)info;
  (void)where;
  if (type != FTW_D) return 0;
  char target[PATH_MAX];
  if (TargetPath(path, target) != 0) return -1;
  if (mkdir(target, 0777) != 0 && errno != EEXIST) {
    perror(target);
    return -1;
  }
  return 0;
}

static int MoveEntry(const char* path, const struct stat* info, int type, struct FTW* where) {
  (void)info;
  (void)where;
  if (type == FTW_DP) {
    if (rmdir(path) == 0) return 0;
    perror(path);
    return -1;
  }
  char target[PATH_MAX];
  if (TargetPath(path, target) != 0) return -1;
  if (rename(path, target) == 0) return 0;
  perror(path);
  return -1;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: rename_loop SOURCE TARGET\n");
    return 64;
  }
  source_root = argv[1];
  target_root = argv[2];
  const int open_folders = 64;
  if (nftw(source_root, MakeFolder, open_folders, FTW_PHYS) != 0) return 1;
  if (nftw(source_root, MoveEntry, open_folders, FTW_PHYS | FTW_DEPTH) != 0) return 1;
  return 0;
}
