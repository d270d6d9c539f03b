// Preloaded into a program, this makes it meet a file system that cannot make files without a name:
// every open with O_TMPFILE fails as it fails there, and every other open goes through unchanged.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/types.h>

typedef int (*OpenFunction)(const char *, int, ...);

static int OpenWithoutUnnamedFiles(const char *real, const char *path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  OpenFunction next = (OpenFunction)dlsym(RTLD_NEXT, real);
  return next(path, flags, mode);
}

// The mode is there only when the flags ask for a new file.
static mode_t ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

int open(const char *path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenWithoutUnnamedFiles("open", path, flags, mode);
}

int open64(const char *path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenWithoutUnnamedFiles("open64", path, flags, mode);
}
