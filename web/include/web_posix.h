// Web build only, forced into every file: emscripten's C library has no renameat2. Saying
// "not supported" sends the settings' no-replace rename down its check-then-rename path, which
// is safe in a page (one program writes the folder).
#pragma once
#include <errno.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
static inline int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    (void)fromDir, (void)from, (void)toDir, (void)to, (void)flags;
    errno = ENOSYS;
    return -1;
}
#endif
