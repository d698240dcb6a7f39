/* The floor for listing a directory with the DOS attributes that its file
 * system may keep, by the call that takes the directory's descriptor: what
 * floor.c does, and one getxattrat(2) of user.DOSATTRIB per entry (Linux
 * 6.13 and later; the C library has no wrapper for it yet). What qv must at
 * least do on an ordinary Linux directory where the kernel has that call. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef SYS_getxattrat
#define SYS_getxattrat 464
#endif

struct xattr_args {
    uint64_t value;
    uint32_t size;
    uint32_t flags;
};

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : ".";
    DIR* dir = opendir(path);
    if (!dir) return 1;
    size_t size = 1 << 16, used = 0;
    char* out = malloc(size);
    struct dirent* d;
    while ((d = readdir(dir)) != NULL) {
        struct stat st;
        if (fstatat(dirfd(dir), d->d_name, &st, 0) != 0) continue;
        char value[256];
        struct xattr_args args = {(uint64_t)(uintptr_t)value, sizeof value, 0};
        const long got = syscall(SYS_getxattrat, dirfd(dir), d->d_name, AT_SYMLINK_NOFOLLOW,
                                 "user.DOSATTRIB", &args, sizeof args);
        if (size - used < 512) out = realloc(out, size *= 2);
        used += (size_t)snprintf(out + used, size - used, "%-40s %12lld %ld %d\n", d->d_name,
                                 (long long)st.st_size, (long)st.st_mtime, got > 0 ? value[0] : 0);
    }
    closedir(dir);
    return write(1, out, used) == (ssize_t)used ? 0 : 1;
}
