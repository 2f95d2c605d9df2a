// Test-only fault injection, loaded with LD_PRELOAD: the system calls below fail for the files named in
// COPIER_FAULT_FILES as the COPIER_FAULT_* variables say (README.md beside this file), so that the real code
// path of the program meets a bad sector, a full disk or a refused delete. Every other call goes on to the
// definition it would have reached without this library.
//
// It is C with no dependency beyond the C library because it is loaded into every process a fault test
// starts, shell and coreutils included; for the same reason it is never built with the sanitizers.

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

// The 64-bit variants (pread64, open64, ...) are the same functions on this platform, so they forward to
// the plain ones.
_Static_assert(sizeof(off_t) == sizeof(off64_t), "off_t must be 64 bits");
_Static_assert(sizeof(void*) == sizeof(void (*)(void)), "dlsym results must fit a function pointer");

// Lets a test check that it runs with the library loaded, instead of passing with no fault fired.
const int copier_fault_injection_loaded = 1;

// ---------------------------------------------------------------------------------------------------------
// The definitions a call reaches without this library: the C library's, or a sanitizer's interceptor
// standing in front of it. Each is looked up once, on first use.

#define DEFINE_NEXT(name)                                                            \
  static __typeof__(&name) next_##name(void) {                                       \
    static _Atomic(__typeof__(&name)) found;                                         \
    __typeof__(&name) function = atomic_load_explicit(&found, memory_order_relaxed); \
    if (function == NULL) {                                                          \
      void* symbol = dlsym(RTLD_NEXT, #name);                                        \
      if (symbol == NULL) abort();                                                   \
      memcpy(&function, &symbol, sizeof function);                                   \
      atomic_store_explicit(&found, function, memory_order_relaxed);                 \
    }                                                                                \
    return function;                                                                 \
  }

DEFINE_NEXT(read)
DEFINE_NEXT(readv)
DEFINE_NEXT(pread)
DEFINE_NEXT(preadv)
DEFINE_NEXT(preadv2)
DEFINE_NEXT(write)
DEFINE_NEXT(writev)
DEFINE_NEXT(pwrite)
DEFINE_NEXT(pwritev)
DEFINE_NEXT(pwritev2)
DEFINE_NEXT(copy_file_range)
DEFINE_NEXT(sendfile)
DEFINE_NEXT(splice)
DEFINE_NEXT(fsync)
DEFINE_NEXT(fdatasync)
DEFINE_NEXT(syncfs)
DEFINE_NEXT(close)
DEFINE_NEXT(unlink)
DEFINE_NEXT(unlinkat)
DEFINE_NEXT(remove)
DEFINE_NEXT(open)
DEFINE_NEXT(openat)
DEFINE_NEXT(rename)
DEFINE_NEXT(renameat)
DEFINE_NEXT(renameat2)
DEFINE_NEXT(link)
DEFINE_NEXT(linkat)
DEFINE_NEXT(readdir)
DEFINE_NEXT(setxattr)
DEFINE_NEXT(lsetxattr)
DEFINE_NEXT(fsetxattr)
DEFINE_NEXT(listxattr)
DEFINE_NEXT(llistxattr)
DEFINE_NEXT(flistxattr)

// ---------------------------------------------------------------------------------------------------------
// The variables, read at every call so that a test can change them with setenv() between steps. Reading
// one is a scan of a short text, no dearer than comparing it with a cached copy, so nothing is cached and
// the library keeps no state that threads would have to share. A value that does not parse stops the
// process: a fault test with a mistyped fault must not pass quietly.

static const char* variable(const char* name) {
  const char* text = getenv(name);
  return text != NULL && text[0] != '\0' ? text : NULL;
}

static _Noreturn void refuse(const char* name, const char* text) {
  fprintf(stderr, "copier_fault_injection: %s=\"%s\" is not a valid value\n", name, text);
  abort();
}

// Reads decimal digits at *text and moves past them; false when there are none or they overflow.
static bool whole_number(const char** text, long long* value) {
  const char* digit = *text;
  if (*digit < '0' || *digit > '9') return false;
  long long number = 0;
  for (; *digit >= '0' && *digit <= '9'; ++digit) {
    const int units = *digit - '0';
    if (number > (LLONG_MAX - units) / 10) return false;
    number = number * 10 + units;
  }
  *text = digit;
  *value = number;
  return true;
}

static bool number_variable(const char* name, long long* value) {
  const char* text = variable(name);
  if (text == NULL) return false;
  const char* rest = text;
  if (!whole_number(&rest, value) || *rest != '\0') refuse(name, text);
  return true;
}

static bool flag_variable(const char* name) {
  const char* text = variable(name);
  if (text == NULL || strcmp(text, "0") == 0) return false;
  if (strcmp(text, "1") != 0) refuse(name, text);
  return true;
}

// COPIER_FAULT_READ_EIO=START-END, END exclusive.
static bool unreadable_range(long long* start, long long* end) {
  static const char name[] = "COPIER_FAULT_READ_EIO";
  const char* text = variable(name);
  if (text == NULL) return false;
  const char* rest = text;
  if (!whole_number(&rest, start) || *rest++ != '-' || !whole_number(&rest, end) || *rest != '\0' ||
      *start >= *end) {
    refuse(name, text);
  }
  return true;
}

// COPIER_FAULT_WRITE_AFTER=N with COPIER_FAULT_WRITE_MODE=enospc|short.
static bool write_limit(long long* limit, bool* shorten) {
  if (!number_variable("COPIER_FAULT_WRITE_AFTER", limit)) return false;
  static const char mode_name[] = "COPIER_FAULT_WRITE_MODE";
  const char* mode = variable(mode_name);
  *shorten = mode != NULL && strcmp(mode, "short") == 0;
  if (mode != NULL && !*shorten && strcmp(mode, "enospc") != 0) refuse(mode_name, mode);
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// Which files are fault files. A path names one when it has the same last name and its folder is the same
// folder (device and inode), however either path reaches it: relative, through a directory descriptor or a
// symbolic link. A descriptor belongs to one when the file it reaches is at a fault path now, as the
// kernel names it in /proc/self/fd: a file created after the faults were set, a file renamed over a fault
// path and a fault file deleted while open all count.

// Splits a path into its folder, copied to `folder`, and its last name; NULL when it does not fit.
static const char* split_path(const char* path, char folder[PATH_MAX]) {
  const char* slash = strrchr(path, '/');
  if (slash == NULL) {
    strcpy(folder, ".");
    return path;
  }
  const size_t length = slash == path ? 1 : (size_t)(slash - path);
  if (length >= PATH_MAX) return NULL;
  memcpy(folder, path, length);
  folder[length] = '\0';
  return slash + 1;
}

static bool same_folder(int directory, const char* folder, const char* fault_folder) {
  struct stat one;
  struct stat other;
  return fstatat(directory, folder, &one, 0) == 0 && stat(fault_folder, &other) == 0 &&
         one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether `path`, relative to `directory` unless absolute, names a fault file. Leaves errno alone.
static bool is_fault_path(int directory, const char* path) {
  static const char name[] = "COPIER_FAULT_FILES";
  const char* files = variable(name);
  if (files == NULL || path == NULL) return false;
  const int saved_errno = errno;
  char folder[PATH_MAX];
  const char* last_name = split_path(path, folder);
  bool found = false;
  for (const char* line = files; *line != '\0' && !found && last_name != NULL;) {
    const char* line_end = strchrnul(line, '\n');
    const size_t length = (size_t)(line_end - line);
    if (length > 0) {
      char fault[PATH_MAX];
      char fault_folder[PATH_MAX];
      if (line[0] != '/' || line_end[-1] == '/' || length >= PATH_MAX) refuse(name, files);
      memcpy(fault, line, length);
      fault[length] = '\0';
      const char* fault_name = split_path(fault, fault_folder);
      found = strcmp(last_name, fault_name) == 0 && same_folder(directory, folder, fault_folder);
    }
    line = *line_end == '\0' ? line_end : line_end + 1;
  }
  errno = saved_errno;
  return found;
}

// The program writes a file unnamed (O_TMPFILE, which the kernel names "#<inode>"), or under a hidden
// name of its own where that is refused, and gives it its name only when it is complete: such a file
// in a fault file's folder is the fault file that is being written.
static bool is_unfinished_fault_file(const char* target) {
  static const char unfinished_prefix[] = ".copier-unfinished-";
  char folder[PATH_MAX];
  const char* last_name = split_path(target, folder);
  if (last_name == NULL) return false;
  if (last_name[0] != '#' && strncmp(last_name, unfinished_prefix, sizeof unfinished_prefix - 1) != 0) {
    return false;
  }
  const int saved_errno = errno;
  const char* files = variable("COPIER_FAULT_FILES");
  bool found = false;
  for (const char* line = files; *line != '\0' && !found;) {
    const char* line_end = strchrnul(line, '\n');
    const size_t length = (size_t)(line_end - line);
    if (length > 0 && length < PATH_MAX) {
      char fault[PATH_MAX];
      char fault_folder[PATH_MAX];
      memcpy(fault, line, length);
      fault[length] = '\0';
      if (split_path(fault, fault_folder) != NULL) found = same_folder(AT_FDCWD, folder, fault_folder);
    }
    line = *line_end == '\0' ? line_end : line_end + 1;
  }
  errno = saved_errno;
  return found;
}

// Whether a descriptor reaches a fault file. Leaves errno alone.
static bool is_fault_descriptor(int descriptor) {
  if (descriptor < 0 || variable("COPIER_FAULT_FILES") == NULL) return false;
  const int saved_errno = errno;
  char link[32];
  snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  char target[PATH_MAX];
  const ssize_t length = readlink(link, target, sizeof target - 1);
  errno = saved_errno;
  // Pipes and sockets read as "pipe:[...]" and the like, never as a path.
  if (length <= 0 || target[0] != '/') return false;
  target[length] = '\0';
  static const char deleted[] = " (deleted)";
  const size_t deleted_length = sizeof deleted - 1;
  if ((size_t)length > deleted_length && strcmp(target + length - deleted_length, deleted) == 0) {
    target[(size_t)length - deleted_length] = '\0';
  }
  return is_fault_path(AT_FDCWD, target) || is_unfinished_fault_file(target);
}

// Whether a descriptor is of a folder that holds a fault file. Leaves errno alone.
static bool holds_fault_file(int descriptor) {
  const char* files = variable("COPIER_FAULT_FILES");
  if (descriptor < 0 || files == NULL) return false;
  const int saved_errno = errno;
  struct stat folder;
  bool found = fstat(descriptor, &folder) == 0 && S_ISDIR(folder.st_mode);
  bool holds = false;
  for (const char* line = files; found && *line != '\0' && !holds;) {
    const char* line_end = strchrnul(line, '\n');
    const size_t length = (size_t)(line_end - line);
    if (length > 0 && length < PATH_MAX) {
      char fault[PATH_MAX];
      char fault_folder[PATH_MAX];
      struct stat other;
      memcpy(fault, line, length);
      fault[length] = '\0';
      holds = split_path(fault, fault_folder) != NULL && stat(fault_folder, &other) == 0 &&
              other.st_dev == folder.st_dev && other.st_ino == folder.st_ino;
    }
    line = *line_end == '\0' ? line_end : line_end + 1;
  }
  errno = saved_errno;
  return holds;
}

// ---------------------------------------------------------------------------------------------------------
// Recording and making faults.

// Appends the fault's name to COPIER_FAULT_MARKER, one line per fault, with the real calls. Leaves errno
// alone.
static void record(const char* kind) {
  static const char name[] = "COPIER_FAULT_MARKER";
  const char* marker = variable(name);
  if (marker == NULL) return;
  if (marker[0] != '/') refuse(name, marker);
  const int saved_errno = errno;
  const int descriptor = next_open()(marker, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (descriptor >= 0) {
    char line[16];
    const int length = snprintf(line, sizeof line, "%s\n", kind);
    // One write per line, so that lines of several threads or processes never mix.
    while (next_write()(descriptor, line, (size_t)length) < 0 && errno == EINTR) {
    }
    next_close()(descriptor);
  }
  errno = saved_errno;
}

static int fail(const char* kind, int error) {
  record(kind);
  errno = error;
  return -1;
}

// The file position, or -1 when the descriptor has none. Leaves errno alone.
static long long position(int descriptor) {
  const int saved_errno = errno;
  const off_t at = lseek(descriptor, 0, SEEK_CUR);
  errno = saved_errno;
  return at;
}

// Where a write lands: at the end of a file opened for appending, else at `offset` or, when that is NULL,
// the file position. Leaves errno alone.
static long long write_position(int descriptor, const off_t* offset) {
  const int saved_errno = errno;
  const int flags = fcntl(descriptor, F_GETFL);
  struct stat status;
  long long at = offset != NULL ? *offset : position(descriptor);
  if (flags >= 0 && (flags & O_APPEND) != 0) at = fstat(descriptor, &status) == 0 ? status.st_size : -1;
  errno = saved_errno;
  return at;
}

// Cuts a read of *count bytes at `offset` (the file position when NULL) to what the unreadable range lets
// through, as a disk with a bad sector does: a read that starts inside the range fails with EIO, one that
// runs into it stops at its start. Returns -1 when the read must fail.
static int limit_read(int descriptor, const off_t* offset, size_t* count) {
  long long start = 0;
  long long end = 0;
  if (*count == 0 || !unreadable_range(&start, &end) || !is_fault_descriptor(descriptor)) return 0;
  const long long at = offset != NULL ? *offset : position(descriptor);
  if (at < 0 || at >= end) return 0;
  if (at >= start) return fail("read", EIO);
  if ((unsigned long long)(start - at) >= *count) return 0;
  *count = (size_t)(start - at);
  record("read");
  return 0;
}

// Cuts a write of *count bytes at `offset` (the file position when NULL) to what a disk that fills at the
// limit takes: nothing with ENOSPC, or in the short mode the bytes up to the limit, and ENOSPC once the
// write starts there. Counted by offset, so a rewrite of the file meets the same limit. Returns -1 when the
// write must fail.
static int limit_write(int descriptor, const off_t* offset, size_t* count) {
  long long limit = 0;
  bool shorten = false;
  if (*count == 0 || !write_limit(&limit, &shorten) || !is_fault_descriptor(descriptor)) return 0;
  const long long at = write_position(descriptor, offset);
  if (at < 0 || (at < limit && (unsigned long long)(limit - at) >= *count)) return 0;
  if (!shorten || at >= limit) return fail("write", ENOSPC);
  *count = (size_t)(limit - at);
  record("write");
  return 0;
}

// The number of bytes an I/O vector holds; 0 for a vector the real call will refuse anyway.
static size_t vector_size(const struct iovec* vector, int entries) {
  if (entries < 0 || entries > IOV_MAX) return 0;
  size_t total = 0;
  for (int i = 0; i < entries; ++i) {
    if (vector[i].iov_len > (size_t)SSIZE_MAX - total) return 0;
    total += vector[i].iov_len;
  }
  return total;
}

// The first `count` bytes of an I/O vector: the vector itself when that is all of it, else a cut copy in
// `part`, with *entries changed to match.
static const struct iovec* cut_vector(const struct iovec* vector, int* entries, size_t count,
                                      struct iovec part[IOV_MAX]) {
  if (count == vector_size(vector, *entries)) return vector;
  int used = 0;
  for (; count > 0; ++used) {
    part[used] = vector[used];
    if (part[used].iov_len > count) part[used].iov_len = count;
    count -= part[used].iov_len;
  }
  *entries = used;
  return part;
}

// ---------------------------------------------------------------------------------------------------------
// Reads.

// Where a read that may deliver the byte at COPIER_FAULT_READ_FLIP starts, or -1 when no read of this
// descriptor flips a byte.
static long long flip_read_start(int descriptor, long long* flip) {
  if (!number_variable("COPIER_FAULT_READ_FLIP", flip) || !is_fault_descriptor(descriptor)) return -1;
  return position(descriptor);
}

// Inverts the byte at `flip` when a read of `got` bytes at `at` delivered it, as a disk that returns other
// data than was written to it does, without an error.
static void flip_read_byte(long long flip, long long at, void* buffer, ssize_t got) {
  if (got <= 0 || at < 0 || flip < at || flip >= at + got) return;
  ((unsigned char*)buffer)[flip - at] ^= 0xFF;
  record("flip");
}

ssize_t read(int descriptor, void* buffer, size_t count) {
  if (limit_read(descriptor, NULL, &count) < 0) return -1;
  long long flip = 0;
  const long long at = flip_read_start(descriptor, &flip);
  const ssize_t got = next_read()(descriptor, buffer, count);
  flip_read_byte(flip, at, buffer, got);
  return got;
}

ssize_t readv(int descriptor, const struct iovec* vector, int entries) {
  size_t count = vector_size(vector, entries);
  struct iovec part[IOV_MAX];
  if (limit_read(descriptor, NULL, &count) < 0) return -1;
  vector = cut_vector(vector, &entries, count, part);
  return next_readv()(descriptor, vector, entries);
}

ssize_t pread(int descriptor, void* buffer, size_t count, off_t offset) {
  if (limit_read(descriptor, &offset, &count) < 0) return -1;
  return next_pread()(descriptor, buffer, count, offset);
}

ssize_t pread64(int descriptor, void* buffer, size_t count, off64_t offset) {
  return pread(descriptor, buffer, count, offset);
}

ssize_t preadv(int descriptor, const struct iovec* vector, int entries, off_t offset) {
  size_t count = vector_size(vector, entries);
  struct iovec part[IOV_MAX];
  if (limit_read(descriptor, &offset, &count) < 0) return -1;
  vector = cut_vector(vector, &entries, count, part);
  return next_preadv()(descriptor, vector, entries, offset);
}

ssize_t preadv64(int descriptor, const struct iovec* vector, int entries, off64_t offset) {
  return preadv(descriptor, vector, entries, offset);
}

// An offset of -1 reads at the file position.
ssize_t preadv2(int descriptor, const struct iovec* vector, int entries, off_t offset, int flags) {
  size_t count = vector_size(vector, entries);
  struct iovec part[IOV_MAX];
  if (limit_read(descriptor, offset == -1 ? NULL : &offset, &count) < 0) return -1;
  vector = cut_vector(vector, &entries, count, part);
  return next_preadv2()(descriptor, vector, entries, offset, flags);
}

ssize_t preadv64v2(int descriptor, const struct iovec* vector, int entries, off64_t offset, int flags) {
  return preadv2(descriptor, vector, entries, offset, flags);
}

// ---------------------------------------------------------------------------------------------------------
// Writes.

ssize_t write(int descriptor, const void* bytes, size_t count) {
  if (limit_write(descriptor, NULL, &count) < 0) return -1;
  return next_write()(descriptor, bytes, count);
}

ssize_t writev(int descriptor, const struct iovec* vector, int entries) {
  size_t count = vector_size(vector, entries);
  struct iovec part[IOV_MAX];
  if (limit_write(descriptor, NULL, &count) < 0) return -1;
  vector = cut_vector(vector, &entries, count, part);
  return next_writev()(descriptor, vector, entries);
}

ssize_t pwrite(int descriptor, const void* bytes, size_t count, off_t offset) {
  if (limit_write(descriptor, &offset, &count) < 0) return -1;
  return next_pwrite()(descriptor, bytes, count, offset);
}

ssize_t pwrite64(int descriptor, const void* bytes, size_t count, off64_t offset) {
  return pwrite(descriptor, bytes, count, offset);
}

ssize_t pwritev(int descriptor, const struct iovec* vector, int entries, off_t offset) {
  size_t count = vector_size(vector, entries);
  struct iovec part[IOV_MAX];
  if (limit_write(descriptor, &offset, &count) < 0) return -1;
  vector = cut_vector(vector, &entries, count, part);
  return next_pwritev()(descriptor, vector, entries, offset);
}

ssize_t pwritev64(int descriptor, const struct iovec* vector, int entries, off64_t offset) {
  return pwritev(descriptor, vector, entries, offset);
}

// An offset of -1 writes at the file position.
ssize_t pwritev2(int descriptor, const struct iovec* vector, int entries, off_t offset, int flags) {
  size_t count = vector_size(vector, entries);
  struct iovec part[IOV_MAX];
  if (limit_write(descriptor, offset == -1 ? NULL : &offset, &count) < 0) return -1;
  vector = cut_vector(vector, &entries, count, part);
  return next_pwritev2()(descriptor, vector, entries, offset, flags);
}

ssize_t pwritev64v2(int descriptor, const struct iovec* vector, int entries, off64_t offset, int flags) {
  return pwritev2(descriptor, vector, entries, offset, flags);
}

// ---------------------------------------------------------------------------------------------------------
// Copies inside the kernel: each reads one file and writes another, so both limits apply.

// COPIER_FAULT_NO_KERNEL_COPY=1 refuses the copies of fault files, =all every copy: a kernel that cannot
// copy between the two files, so that the program reads and writes them itself, a chunk at a time.
static bool kernel_copy_refused(int source, int target) {
  static const char name[] = "COPIER_FAULT_NO_KERNEL_COPY";
  const char* text = variable(name);
  if (text == NULL) return false;
  if (strcmp(text, "all") == 0) return true;
  if (!flag_variable(name)) return false;
  return is_fault_descriptor(source) || is_fault_descriptor(target);
}

ssize_t copy_file_range(int source, off64_t* source_offset, int target, off64_t* target_offset, size_t count,
                        unsigned int flags) {
  if (kernel_copy_refused(source, target)) return fail("nocopy", EXDEV);
  if (limit_read(source, source_offset, &count) < 0 || limit_write(target, target_offset, &count) < 0) {
    return -1;
  }
  return next_copy_file_range()(source, source_offset, target, target_offset, count, flags);
}

ssize_t sendfile(int target, int source, off_t* source_offset, size_t count) {
  if (limit_read(source, source_offset, &count) < 0 || limit_write(target, NULL, &count) < 0) return -1;
  return next_sendfile()(target, source, source_offset, count);
}

ssize_t sendfile64(int target, int source, off64_t* source_offset, size_t count) {
  return sendfile(target, source, source_offset, count);
}

ssize_t splice(int source, off64_t* source_offset, int target, off64_t* target_offset, size_t count,
               unsigned int flags) {
  if (limit_read(source, source_offset, &count) < 0 || limit_write(target, target_offset, &count) < 0) {
    return -1;
  }
  return next_splice()(source, source_offset, target, target_offset, count, flags);
}

// ---------------------------------------------------------------------------------------------------------
// Syncing and closing.

int fsync(int descriptor) {
  if (flag_variable("COPIER_FAULT_FSYNC") && is_fault_descriptor(descriptor)) return fail("fsync", EIO);
  return next_fsync()(descriptor);
}

int fdatasync(int descriptor) {
  if (flag_variable("COPIER_FAULT_FSYNC") && is_fault_descriptor(descriptor)) return fail("fsync", EIO);
  return next_fdatasync()(descriptor);
}

// A sync of a whole file system fails when it is asked through a fault file or a folder that holds one,
// as one whose disk failed to write that file.
int syncfs(int descriptor) {
  if (flag_variable("COPIER_FAULT_FSYNC") && (is_fault_descriptor(descriptor) || holds_fault_file(descriptor))) {
    return fail("syncfs", EIO);
  }
  return next_syncfs()(descriptor);
}

// The descriptor is closed either way, as after a real failed close.
int close(int descriptor) {
  const bool fault = flag_variable("COPIER_FAULT_CLOSE") && is_fault_descriptor(descriptor);
  const int result = next_close()(descriptor);
  return fault ? fail("close", EIO) : result;
}

// ---------------------------------------------------------------------------------------------------------
// Deleting. remove() reaches unlink inside the C library, where this library cannot see it, so it is
// checked on its own.

static bool unlink_refused(int directory, const char* path) {
  return flag_variable("COPIER_FAULT_UNLINK") && is_fault_path(directory, path);
}

int unlink(const char* path) {
  if (unlink_refused(AT_FDCWD, path)) return fail("unlink", EACCES);
  return next_unlink()(path);
}

int unlinkat(int directory, const char* path, int flags) {
  if (unlink_refused(directory, path)) return fail("unlink", EACCES);
  return next_unlinkat()(directory, path, flags);
}

int remove(const char* path) {
  if (unlink_refused(AT_FDCWD, path)) return fail("unlink", EACCES);
  return next_remove()(path);
}

// ---------------------------------------------------------------------------------------------------------
// Opening. stdio's fopen opens inside the C library and is not covered.

static bool open_refused(int directory, const char* path) {
  return flag_variable("COPIER_FAULT_OPEN") && is_fault_path(directory, path);
}

// As a file system without unnamed files answers; for every folder, as the file's name is not known yet.
static bool tmpfile_refused(int flags) {
  return (flags & O_TMPFILE) == O_TMPFILE && flag_variable("COPIER_FAULT_NO_TMPFILE");
}

// The mode argument follows the flags only when they create a file.
static bool needs_mode(int flags) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (needs_mode(flags)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  if (open_refused(AT_FDCWD, path)) return fail("open", EACCES);
  if (tmpfile_refused(flags)) return fail("tmpfile", EOPNOTSUPP);
  return next_open()(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (needs_mode(flags)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  return open(path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (needs_mode(flags)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  if (open_refused(directory, path)) return fail("open", EACCES);
  if (tmpfile_refused(flags)) return fail("tmpfile", EOPNOTSUPP);
  return next_openat()(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (needs_mode(flags)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  return openat(directory, path, flags, mode);
}

int creat(const char* path, mode_t mode) {
  return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int creat64(const char* path, mode_t mode) {
  return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

// ---------------------------------------------------------------------------------------------------------
// Renaming onto a fault path waits first, to widen the window of a race. The marker is written as the wait
// begins, so that a test can act while the rename is held.

static void delay_rename(int directory, const char* path) {
  long long milliseconds = 0;
  if (!number_variable("COPIER_FAULT_RENAME_DELAY_MS", &milliseconds) || !is_fault_path(directory, path)) {
    return;
  }
  const int saved_errno = errno;
  record("rename");
  struct timespec left = {.tv_sec = (time_t)(milliseconds / 1000),
                          .tv_nsec = (long)(milliseconds % 1000 * 1000000)};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  errno = saved_errno;
}

// COPIER_FAULT_RENAME=1: a rename from another folder of a fault file, or onto one, fails as when the
// two folders lie on two file systems. A rename within one folder never crosses file systems.
static bool rename_refused(int from_directory, const char* from, int to_directory, const char* to) {
  if (!flag_variable("COPIER_FAULT_RENAME")) return false;
  if (!is_fault_path(from_directory, from) && !is_fault_path(to_directory, to)) return false;
  const int saved_errno = errno;
  char from_folder[PATH_MAX];
  char to_folder[PATH_MAX];
  struct stat one;
  struct stat other;
  const bool across = split_path(from, from_folder) != NULL && split_path(to, to_folder) != NULL &&
                      fstatat(from_directory, from_folder, &one, 0) == 0 &&
                      fstatat(to_directory, to_folder, &other, 0) == 0 &&
                      (one.st_dev != other.st_dev || one.st_ino != other.st_ino);
  errno = saved_errno;
  return across;
}

int rename(const char* from, const char* to) {
  if (rename_refused(AT_FDCWD, from, AT_FDCWD, to)) return fail("exdev", EXDEV);
  delay_rename(AT_FDCWD, to);
  return next_rename()(from, to);
}

int renameat(int from_directory, const char* from, int to_directory, const char* to) {
  if (rename_refused(from_directory, from, to_directory, to)) return fail("exdev", EXDEV);
  delay_rename(to_directory, to);
  return next_renameat()(from_directory, from, to_directory, to);
}

// COPIER_FAULT_NO_RENAME_NOREPLACE=1: in every folder, as FUSE file systems and network shares answer.
int renameat2(int from_directory, const char* from, int to_directory, const char* to, unsigned int flags) {
  if ((flags & RENAME_NOREPLACE) != 0 && flag_variable("COPIER_FAULT_NO_RENAME_NOREPLACE")) {
    return fail("noreplace", EINVAL);
  }
  if (rename_refused(from_directory, from, to_directory, to)) return fail("exdev", EXDEV);
  delay_rename(to_directory, to);
  return next_renameat2()(from_directory, from, to_directory, to, flags);
}

// ---------------------------------------------------------------------------------------------------------
// Hard links. COPIER_FAULT_NO_LINK=1: refused in every folder, as a FAT or exFAT drive refuses them.

int link(const char* from, const char* to) {
  if (flag_variable("COPIER_FAULT_NO_LINK")) return fail("nolink", EPERM);
  return next_link()(from, to);
}

int linkat(int from_directory, const char* from, int to_directory, const char* to, int flags) {
  if (flag_variable("COPIER_FAULT_NO_LINK")) return fail("nolink", EPERM);
  return next_linkat()(from_directory, from, to_directory, to, flags);
}

// ---------------------------------------------------------------------------------------------------------
// Listing a folder: a read error of the folder itself, which the end of a listing looks like but for errno.

struct dirent* readdir(DIR* directory) {
  if (flag_variable("COPIER_FAULT_LIST") && is_fault_descriptor(dirfd(directory))) {
    record("list");
    errno = EIO;
    return NULL;
  }
  return next_readdir()(directory);
}

struct dirent64* readdir64(DIR* directory) {
  return (struct dirent64*)readdir(directory);
}

// ---------------------------------------------------------------------------------------------------------
// Giving an extended attribute. COPIER_FAULT_SETXATTR=1: a file system with no room left for it, as ext4
// answers for a value larger than its block (ENOSPC); =denied: a right this process lacks (EPERM); =unkept:
// a file system that keeps no extended attributes at all and answers EPERM, whose listing of a fault file's
// attributes then fails with EOPNOTSUPP as well.

// The error a fault file's setxattr fails with, or 0.
static int setxattr_error(void) {
  static const char name[] = "COPIER_FAULT_SETXATTR";
  const char* text = variable(name);
  if (text == NULL) return 0;
  if (strcmp(text, "denied") == 0 || strcmp(text, "unkept") == 0) return EPERM;
  return flag_variable(name) ? ENOSPC : 0;
}

static bool attributes_unkept(void) {
  const char* text = variable("COPIER_FAULT_SETXATTR");
  return text != NULL && strcmp(text, "unkept") == 0;
}

int setxattr(const char* path, const char* name, const void* value, size_t size, int flags) {
  const int error = setxattr_error();
  if (error != 0 && is_fault_path(AT_FDCWD, path)) return fail("setxattr", error);
  return next_setxattr()(path, name, value, size, flags);
}

int lsetxattr(const char* path, const char* name, const void* value, size_t size, int flags) {
  const int error = setxattr_error();
  if (error != 0 && is_fault_path(AT_FDCWD, path)) return fail("setxattr", error);
  return next_lsetxattr()(path, name, value, size, flags);
}

int fsetxattr(int descriptor, const char* name, const void* value, size_t size, int flags) {
  const int error = setxattr_error();
  if (error != 0 && is_fault_descriptor(descriptor)) return fail("setxattr", error);
  return next_fsetxattr()(descriptor, name, value, size, flags);
}

ssize_t listxattr(const char* path, char* names, size_t size) {
  if (attributes_unkept() && is_fault_path(AT_FDCWD, path)) return fail("listxattr", EOPNOTSUPP);
  return next_listxattr()(path, names, size);
}

ssize_t llistxattr(const char* path, char* names, size_t size) {
  if (attributes_unkept() && is_fault_path(AT_FDCWD, path)) return fail("listxattr", EOPNOTSUPP);
  return next_llistxattr()(path, names, size);
}

ssize_t flistxattr(int descriptor, char* names, size_t size) {
  if (attributes_unkept() && is_fault_descriptor(descriptor)) return fail("listxattr", EOPNOTSUPP);
  return next_flistxattr()(descriptor, names, size);
}
