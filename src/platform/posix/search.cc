// The directory search over POSIX. C: is '/'; a search on C:\a\b\pat
// reads /a/b for the names that match pat.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/records.h"
#include "platform/cp437.h"
#include "platform/find_match.h"
#include "platform/posix/filesys.h"

struct PosixFileSystem::Search {
    DIR* dir = nullptr;  // null once the directory has been read to its end
    std::string pattern;
    USHORT attribute = 0;
    ~Search() {
        if (dir) closedir(dir);
    }
    /// The next entry that the pattern and the mask let through; the
    /// directory is read one entry at a time, as the caller asks.
    USHORT next_match(FILEFINDBUF* buffer);
};

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
    return true;
}

// The name in `parent` whose code-page-437 form is `component`, ASCII case
// aside; the first such name wins. Empty when there is none.
std::string find_by_cp437_name(int parent, const std::string& component) {
    int fd = openat(parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::string();
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return std::string();
    }
    std::string match;
    while (dirent* d = readdir(dir)) {
        if (same_ignoring_case(utf8_to_cp437(d->d_name), component)) {
            match = d->d_name;
            break;
        }
    }
    closedir(dir);
    return match;
}

// Steps from the directory `parent` into `component` (code page 437), as
// written first, else by its code-page-437 form; *name takes the name it
// has on the disk. An O_PATH descriptor, or -1 with *rc set.
int enter_directory(int parent, const std::string& component, std::string* name, USHORT* rc) {
    constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    int fd = openat(parent, component.c_str(), kFlags);
    *name = component;
    if (fd >= 0) return fd;
    const int error = errno;
    if (error == ENOENT) {
        *name = find_by_cp437_name(parent, component);
        if (!name->empty()) {
            fd = openat(parent, name->c_str(), kFlags);
            if (fd >= 0) return fd;
            *rc = os2_error_of(errno);
            return -1;
        }
    }
    *rc = os2_error_of(error);
    return -1;
}

// Packs a modification time in local time, held to the span that the packed
// fields can carry, seconds rounded down to the two-second step.
void pack_write_time(time_t t, USHORT* date, USHORT* time) {
    struct tm local;
    bool low = t < 0, high = false;
    if (localtime_r(&t, &local)) {
        const int year = local.tm_year + 1900;
        low = year < 1980;
        high = year > 2107;
    } else {
        high = !low;
    }
    if (low) {
        *date = pack_date(1980, 1, 1);
        *time = pack_time(0, 0, 0);
    } else if (high) {
        *date = pack_date(2107, 12, 31);
        *time = pack_time(23, 59, 58);
    } else {
        *date = pack_date(static_cast<unsigned>(local.tm_year + 1900),
                          static_cast<unsigned>(local.tm_mon + 1),
                          static_cast<unsigned>(local.tm_mday));
        const unsigned seconds = local.tm_sec > 59 ? 59u : static_cast<unsigned>(local.tm_sec);
        *time = pack_time(static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
                          seconds);
    }
}

USHORT attributes_of(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return 0x10 | ((st.st_mode & S_IWUSR) ? 0 : 0x01);
    USHORT attributes = (st.st_mode & S_IWUSR) ? 0 : 0x01;
    if (S_ISREG(st.st_mode))
        attributes |= 0x20;
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) ||
             S_ISSOCK(st.st_mode))
        attributes |= 0x04;
    return attributes;
}

// Fills `buffer` for the entry `name` of `dir`, following a symbolic link
// unless its target is missing. ERROR_NO_MORE_FILES when the entry has gone.
USHORT describe(int dir, const char* name, const std::string& shown, FILEFINDBUF* buffer) {
    struct stat st;
    if (fstatat(dir, name, &st, 0) != 0) {
        const int error = errno;
        if (error != ENOENT && error != ELOOP) return os2_error_of(error);
        // A dangling link, or one that loops, is shown as the link itself.
        if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? ERROR_NO_MORE_FILES : os2_error_of(errno);
    }
    USHORT date, time;
    pack_write_time(st.st_mtime, &date, &time);
    fill_find_buffer(buffer, shown.data(), shown.size(), static_cast<ULONGLONG>(st.st_size),
                     static_cast<ULONGLONG>(st.st_blocks) * 512u, attributes_of(st), date, time);
    return NO_ERROR;
}

}  // namespace

USHORT os2_error_of(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
            return ERROR_ACCESS_DENIED;
        case EMFILE:
        case ENFILE:
            return ERROR_NO_MORE_SEARCH_HANDLES;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        default:
            return ERROR_GEN_FAILURE;
    }
}

PosixFileSystem::PosixFileSystem() = default;

PosixFileSystem::~PosixFileSystem() = default;

USHORT PosixFileSystem::find_first(const char* filespec, HDIR* dir, USHORT attribute,
                                   FILEFINDBUF* buffer) {
    if (*dir != HDIR_CREATE && searches_.count(*dir) == 0) return ERROR_INVALID_HANDLE;
    const char* p = filespec;
    if (is_separator(p[0]) && is_separator(p[1])) return ERROR_PATH_NOT_FOUND;  // network name
    if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') {
        if (upper_ascii(p[0]) != 'C') return ERROR_INVALID_DRIVE;
        p += 2;
    }
    std::vector<std::string> segments(1);
    for (; *p; ++p) {
        if (is_separator(*p))
            segments.emplace_back();
        else
            segments.back() += *p;
    }
    const std::string pattern = segments.back();
    segments.pop_back();
    if (pattern.size() > NAME_MAX) return ERROR_FILENAME_EXCED_RANGE;

    // A leading separator makes the first segment empty: the search starts at '/'.
    const bool absolute = !segments.empty() && segments.front().empty();
    std::string path = absolute ? "" : ".";
    int fd = open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return os2_error_of(errno);
    for (const std::string& component : segments) {
        if (component.empty()) continue;
        USHORT rc = NO_ERROR;
        std::string name;
        const int next = enter_directory(fd, component, &name, &rc);
        close(fd);
        if (next < 0) return rc;
        fd = next;
        path += "/" + name;
    }
    searched_directory_ = path.empty() ? "/" : path;

    const int read_fd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    if (read_fd < 0) return os2_error_of(errno);
    auto search = std::make_unique<Search>();
    search->dir = fdopendir(read_fd);
    if (!search->dir) {
        const int error = errno;
        close(read_fd);
        return os2_error_of(error);
    }
    search->pattern = pattern;
    search->attribute = attribute;
    const USHORT rc = search->next_match(buffer);
    if (rc != NO_ERROR) return rc;

    if (*dir == HDIR_CREATE) {
        while (next_handle_ == HDIR_CREATE || next_handle_ == 0 || searches_.count(next_handle_))
            ++next_handle_;
        *dir = next_handle_++;
    }
    searches_[*dir] = std::move(search);
    return NO_ERROR;
}

USHORT PosixFileSystem::Search::next_match(FILEFINDBUF* buffer) {
    while (dir) {
        errno = 0;
        const dirent* d = readdir(dir);
        if (!d) {
            const int error = errno;
            closedir(dir);
            dir = nullptr;
            return error ? os2_error_of(error) : ERROR_NO_MORE_FILES;
        }
        const std::string shown = utf8_to_cp437(d->d_name);
        if (!pattern_matches(pattern.c_str(), shown.c_str())) continue;
        const USHORT rc = describe(dirfd(dir), d->d_name, shown, buffer);
        if (rc == ERROR_NO_MORE_FILES) continue;  // removed since it was read
        if (rc != NO_ERROR) return rc;
        if (attributes_match(buffer->attrFile, attribute)) return NO_ERROR;
    }
    return ERROR_NO_MORE_FILES;
}

USHORT PosixFileSystem::find_next(HDIR dir, FILEFINDBUF* buffer) {
    auto it = searches_.find(dir);
    if (it == searches_.end()) return ERROR_INVALID_HANDLE;
    return it->second->next_match(buffer);
}

USHORT PosixFileSystem::find_close(HDIR dir) {
    return searches_.erase(dir) ? NO_ERROR : ERROR_INVALID_HANDLE;
}
