/* The floor for listing a directory: read it (getdents), stat each entry
 * once (fstatat), format one line each into a buffer, write it once. What
 * any lister must at least do; qv is measured against it. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    DIR* dir = opendir(argc > 1 ? argv[1] : ".");
    if (!dir) return 1;
    size_t size = 1 << 16, used = 0;
    char* out = malloc(size);
    struct dirent* d;
    while ((d = readdir(dir)) != NULL) {
        struct stat st;
        if (fstatat(dirfd(dir), d->d_name, &st, 0) != 0) continue;
        if (size - used < 512) out = realloc(out, size *= 2);
        used += (size_t)snprintf(out + used, size - used, "%-40s %12lld %ld\n", d->d_name,
                                 (long long)st.st_size, (long)st.st_mtime);
    }
    closedir(dir);
    return write(1, out, used) == (ssize_t)used ? 0 : 1;
}
