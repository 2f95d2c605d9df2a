// The walk the floors share: a folder's entries read whole before any is touched (so that removing or
// renaming them cannot disturb the listing), each entry looked at once with statx, relative to its
// folder's descriptor, which spares every path lookup above it.
#pragma once
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

struct Names {
  char** names;
  size_t count;
};

static void FreeNames(struct Names* names) {
  for (size_t i = 0; i < names->count; ++i) free(names->names[i]);
  free(names->names);
}

// The names of a folder, "." and ".." left out. The stream owns the folder's descriptor from here on and
// is returned open, for its descriptor to serve the entries' calls; NULL when it cannot be read.
static DIR* ListFolder(int folder, struct Names* names) {
  names->names = NULL;
  names->count = 0;
  DIR* stream = fdopendir(folder);
  if (stream == NULL) {
    close(folder);
    return NULL;
  }
  size_t room = 0;
  for (struct dirent* entry; (entry = readdir(stream)) != NULL;) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    if (names->count == room) {
      room = room ? room * 2 : 64;
      char** grown = realloc(names->names, room * sizeof *grown);
      if (grown == NULL) break;
      names->names = grown;
    }
    names->names[names->count] = strdup(entry->d_name);
    if (names->names[names->count] == NULL) break;
    ++names->count;
  }
  return stream;
}

// A sub-folder opened for listing, never through a link.
static int OpenFolder(int folder, const char* name) {
  return openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Whether the entry is a folder, by one statx of its type; -1 when it cannot be looked at.
static int IsFolder(int folder, const char* name) {
  struct statx status;
  if (statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_SIZE, &status) != 0) {
    perror(name);
    return -1;
  }
  return S_ISDIR(status.stx_mode) ? 1 : 0;
}
