/* A full disk for the fault tests, loaded with LD_PRELOAD: the files that a
 * process opens for writing with fopen, whose path contains
 * QUORVANT_FAULT_PATH, share QUORVANT_FAULT_FREE_BYTES bytes of space; a
 * write beyond them is cut short and fails with ENOSPC, as on a full disk.
 * Without both variables the shim changes nothing. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

/* The space left, shared by every file of this process. */
static long long free_bytes = -1;
static int free_bytes_read = 0;

static long long space_left(void) {
  if (!free_bytes_read) {
    const char* text = getenv("QUORVANT_FAULT_FREE_BYTES");
    free_bytes = text != NULL ? atoll(text) : -1;
    free_bytes_read = 1;
  }
  return free_bytes;
}

static ssize_t shim_read(void* cookie, char* buffer, size_t size) { return read((int)(long)cookie, buffer, size); }

static ssize_t shim_write(void* cookie, const char* buffer, size_t size) {
  const long long left = space_left();
  size_t fits = size;
  if (left >= 0 && (long long)size > left) fits = (size_t)left;
  ssize_t written = fits > 0 ? write((int)(long)cookie, buffer, fits) : 0;
  if (written < 0) return -1;
  if (left >= 0) free_bytes -= written;
  if ((size_t)written < size) {
    errno = ENOSPC;
    return written > 0 ? written : -1;
  }
  return written;
}

static int shim_seek(void* cookie, off64_t* offset, int whence) {
  const off64_t at = lseek64((int)(long)cookie, *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

static int shim_close(void* cookie) { return close((int)(long)cookie); }

static int is_target(const char* path, const char* mode) {
  const char* part = getenv("QUORVANT_FAULT_PATH");
  if (part == NULL || *part == '\0' || path == NULL || mode == NULL) return 0;
  if (mode[0] != 'w' && mode[0] != 'a') return 0;
  return strstr(path, part) != NULL && space_left() >= 0;
}

static FILE* open_limited(const char* path, const char* mode) {
  int flags = strchr(mode, '+') != NULL ? O_RDWR : O_WRONLY;
  flags |= O_CREAT | O_CLOEXEC | (mode[0] == 'a' ? O_APPEND : O_TRUNC);
  const int fd = open(path, flags, 0666);
  if (fd < 0) return NULL;
  cookie_io_functions_t functions = {shim_read, shim_write, shim_seek, shim_close};
  FILE* f = fopencookie((void*)(long)fd, mode, functions);
  if (f == NULL) close(fd);
  return f;
}

typedef FILE* (*fopen_function)(const char*, const char*);

/* The next definition of name (ISO C has no conversion of the object
 * pointer dlsym returns to a function pointer; its bytes are copied). */
static fopen_function next_fopen(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  fopen_function next = NULL;
  memcpy(&next, &symbol, sizeof next);
  return next;
}

FILE* fopen(const char* path, const char* mode) {
  if (is_target(path, mode)) return open_limited(path, mode);
  return next_fopen("fopen")(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
  if (is_target(path, mode)) return open_limited(path, mode);
  return next_fopen("fopen64")(path, mode);
}
