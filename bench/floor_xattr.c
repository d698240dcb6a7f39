/* The floor for listing a directory with the DOS attributes that its file
 * system may keep: what floor.c does, and one lgetxattr of user.DOSATTRIB
 * per entry (by its path, as there is no call that takes the directory's
 * descriptor). What qv must at least do on an ordinary Linux directory. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : ".";
    DIR* dir = opendir(path);
    if (!dir) return 1;
    size_t size = 1 << 16, used = 0;
    char* out = malloc(size);
    char full[4096];
    const size_t prefix = (size_t)snprintf(full, sizeof full, "%s/", path);
    struct dirent* d;
    while ((d = readdir(dir)) != NULL) {
        struct stat st;
        if (fstatat(dirfd(dir), d->d_name, &st, 0) != 0) continue;
        char value[256];
        snprintf(full + prefix, sizeof full - prefix, "%s", d->d_name);
        const ssize_t got = lgetxattr(full, "user.DOSATTRIB", value, sizeof value);
        if (size - used < 512) out = realloc(out, size *= 2);
        used += (size_t)snprintf(out + used, size - used, "%-40s %12lld %ld %d\n", d->d_name,
                                 (long long)st.st_size, (long)st.st_mtime, got > 0 ? value[0] : 0);
    }
    closedir(dir);
    return write(1, out, used) == (ssize_t)used ? 0 : 1;
}
