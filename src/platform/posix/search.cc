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
#include "text/cp437.h"
#include "text/find_match.h"
#include "platform/posix/filesys.h"
#include "text/real_text.h"

struct PosixFileSystem::Search {
    DIR* dir = nullptr;  // null once the directory has been read to its end
    RealText pattern;
    // Where no character of the pattern is exact, the names' code-page-437
    // forms decide alone; "*" and "*.*" let every name through unread.
    bool typed = false;
    bool every_name = false;
    std::string shown_pattern;
    USHORT attribute = 0;
    ~Search() {
        if (dir) closedir(dir);
    }
    /// The next entry that the pattern and the mask let through; the
    /// directory is read one entry at a time, as the caller asks.
    USHORT next_match(FILEFINDBUF* buffer);
};

namespace {

// The name in `parent` that `component` names (ASCII case aside, a typed
// '?' naming a character shown as '?'); the first such name wins. Empty
// when there is none.
std::string find_by_shown_name(int parent, const RealText& component) {
    int fd = openat(parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::string();
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return std::string();
    }
    std::string match;
    while (dirent* d = readdir(dir)) {
        if (names_entry(component, real_text_of(d->d_name, true))) {
            match = d->d_name;
            break;
        }
    }
    closedir(dir);
    return match;
}

// Steps from the directory `parent` into `component`, by its real text
// first, else by the name it shows; *name takes the name it has on the
// disk. An O_PATH descriptor, or -1 with *rc set.
int enter_directory(int parent, const RealText& component, std::string* name, USHORT* rc) {
    constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    *name = real_form(component);
    int fd = openat(parent, name->c_str(), kFlags);
    if (fd >= 0) return fd;
    const int error = errno;
    if (error == ENOENT) {
        *name = find_by_shown_name(parent, component);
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

// True when the first `count` of `segments` are, byte for byte, `names`.
bool starts_with(const std::vector<std::string>& segments, const std::vector<std::string>& names,
                 std::size_t count) {
    if (segments.size() < count || names.size() < count) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (segments[i] != names[i]) return false;
    return true;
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

// A descriptor closed when it goes out of scope, unless released.
struct OwnedDescriptor {
    int fd;
    ~OwnedDescriptor() {
        if (fd >= 0) close(fd);
    }
    int release() {
        const int taken = fd;
        fd = -1;
        return taken;
    }
};

// Fills `buffer` for an entry shown as `shown` whose status is `st`.
void describe_status(const struct stat& st, const std::string& shown, FILEFINDBUF* buffer) {
    USHORT date, time;
    pack_write_time(st.st_mtime, &date, &time);
    fill_find_buffer(buffer, shown.data(), shown.size(), static_cast<ULONGLONG>(st.st_size),
                     static_cast<ULONGLONG>(st.st_blocks) * 512u, attributes_of(st), date, time);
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
    describe_status(st, shown, buffer);
    return NO_ERROR;
}

// Takes "C:" off the front of `path`. The code of a search on a path that
// names no drive here: another letter, or a network name.
USHORT take_drive_off(RealText* path) {
    const RealText& p = *path;
    if (p.size() >= 2 && is_path_separator(p[0]) && is_path_separator(p[1]))
        return ERROR_PATH_NOT_FOUND;  // a network name
    if (p.size() >= 2 && !p[0].exact && !p[1].exact && p[1].shown == ':' &&
        ((p[0].shown >= 'A' && p[0].shown <= 'Z') || (p[0].shown >= 'a' && p[0].shown <= 'z'))) {
        if (upper_ascii(p[0].shown) != 'C') return ERROR_INVALID_DRIVE;
        path->erase(path->begin(), path->begin() + 2);
    }
    return NO_ERROR;
}

// The entry `name` of `dir` by its real text, else by the name it shows;
// a link whose target is missing is the link itself.
USHORT stat_entry(int dir, const RealText& name, struct stat* st) {
    std::string real = real_form(name);
    if (fstatat(dir, real.c_str(), st, 0) == 0) return NO_ERROR;
    int error = errno;
    if (error == ENOENT) {
        real = find_by_shown_name(dir, name);
        if (real.empty()) return ERROR_FILE_NOT_FOUND;
        if (fstatat(dir, real.c_str(), st, 0) == 0) return NO_ERROR;
        error = errno;
    }
    if ((error == ENOENT || error == ELOOP) &&
        fstatat(dir, real.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0)
        return NO_ERROR;
    return error == ENOENT ? ERROR_FILE_NOT_FOUND : os2_error_of(error);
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

PosixFileSystem::~PosixFileSystem() { forget_found_directory(); }

void PosixFileSystem::forget_found_directory() {
    if (found_directory_.fd >= 0) close(found_directory_.fd);
    found_directory_ = FoundDirectory{};
}

USHORT PosixFileSystem::find_first(const char* filespec, HDIR* dir, USHORT attribute,
                                   FILEFINDBUF* buffer) {
    if (*dir != HDIR_CREATE && searches_.count(*dir) == 0) return ERROR_INVALID_HANDLE;
    // The directory that the search before found by its name, searched in
    // now (the scan's second search): it is not walked to again.
    FoundDirectory found = found_directory_;
    found_directory_ = FoundDirectory{};
    const std::string asked = filespec;
    const std::size_t last = asked.find_last_of("\\/");
    const bool inside_found = found.fd >= 0 && last != std::string::npos &&
                              asked.compare(0, last, found.filespec) == 0 &&
                              last == found.filespec.size();
    if (!inside_found && found.fd >= 0) close(found.fd);
    OwnedDescriptor held{inside_found ? found.fd : -1};  // closed on every way out but one
    // The real text behind the filespec: a '?' that stands for a character
    // code page 437 lacks names that character alone.
    RealText path = real_text_behind(filespec);
    const USHORT on_drive = take_drive_off(&path);
    if (on_drive != NO_ERROR) return on_drive;
    std::vector<RealText> segments = path_segments(path);
    auto search = std::make_unique<Search>();
    search->pattern = std::move(segments.back());
    search->attribute = attribute;
    segments.pop_back();
    if (real_form(search->pattern).size() > NAME_MAX) return ERROR_FILENAME_EXCED_RANGE;

    // A leading separator makes the first segment empty: the path starts at '/'.
    const bool absolute = !segments.empty() && segments.front().empty();
    std::vector<std::string> names;  // the directories to walk, by their real text
    for (const RealText& segment : segments)
        if (!segment.empty()) names.push_back(real_form(segment));

    // In or below the working directory the walk starts there, so that a
    // parent the user may not search is not in the way; the working
    // directory's own entry needs no walk at all.
    std::vector<std::string> cwd;
    std::size_t skipped = 0;
    if (absolute && posix_current_dir(&cwd)) {
        if (starts_with(names, cwd, cwd.size())) {
            skipped = cwd.size();
        } else if (!cwd.empty() && names.size() == cwd.size() - 1 &&
                   starts_with(names, cwd, names.size()) && !holds_wildcard(search->pattern) &&
                   real_form(search->pattern) == cwd.back()) {
            const USHORT rc = describe(AT_FDCWD, ".", utf8_to_cp437(cwd.back()), buffer);
            if (rc != NO_ERROR) return rc;
            if (!attributes_match(buffer->attrFile, attribute)) return ERROR_NO_MORE_FILES;
            searched_directory_ = ".";
            return keep_search(std::move(search), dir);
        }
    }

    // A directory named without wildcards is the one match, found by its
    // name: the parent, however large, is not read for it.
    const bool named_exactly = !holds_wildcard(search->pattern);

    const bool from_root = absolute && skipped == 0;
    std::string where = from_root ? "" : ".";
    int fd = -1;
    if (inside_found) {
        fd = held.release();
        where = found.where;
    } else {
        fd = open(from_root ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return os2_error_of(errno);
        std::size_t walked = 0;
        for (const RealText& component : segments) {
            if (component.empty() || walked++ < skipped) continue;
            USHORT rc = NO_ERROR;
            std::string name;
            const int next = enter_directory(fd, component, &name, &rc);
            close(fd);
            if (next < 0) return rc;
            fd = next;
            where += "/" + name;
        }
    }
    searched_directory_ = where.empty() ? "/" : where;

    if (named_exactly) {
        const std::string name = real_form(search->pattern);
        struct stat st;
        if (fstatat(fd, name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode) &&
            attributes_match(attributes_of(st), attribute)) {
            describe_status(st, utf8_to_cp437(name), buffer);
            found_directory_.fd = openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            found_directory_.filespec = asked;
            found_directory_.where = where + "/" + name;
            close(fd);
            return keep_search(std::move(search), dir);
        }
    }

    search->typed = std::none_of(search->pattern.begin(), search->pattern.end(),
                                 [](const RealChar& c) { return c.exact; });
    search->shown_pattern = shown_form(search->pattern);
    search->every_name =
        search->typed && (search->shown_pattern == "*" || search->shown_pattern == "*.*");

    const int read_fd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    if (read_fd < 0) return os2_error_of(errno);
    search->dir = fdopendir(read_fd);
    if (!search->dir) {
        const int error = errno;
        close(read_fd);
        return os2_error_of(error);
    }
    const USHORT rc = search->next_match(buffer);
    if (rc != NO_ERROR) return rc;
    return keep_search(std::move(search), dir);
}

USHORT PosixFileSystem::query_file_mode(const char* path, USHORT* attribute) {
    RealText real = real_text_behind(path);
    const USHORT on_drive = take_drive_off(&real);
    if (on_drive != NO_ERROR) return on_drive;
    std::vector<RealText> segments = path_segments(real);
    // A pattern names no one entry.
    for (const RealText& segment : segments)
        if (holds_wildcard(segment)) return ERROR_FILE_NOT_FOUND;
    const RealText name = std::move(segments.back());
    segments.pop_back();

    const bool absolute = !segments.empty() && segments.front().empty();
    int fd = open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return os2_error_of(errno);
    for (const RealText& component : segments) {
        if (component.empty()) continue;
        USHORT rc = NO_ERROR;
        std::string ignored;
        const int next = enter_directory(fd, component, &ignored, &rc);
        close(fd);
        if (next < 0) return rc;
        fd = next;
    }
    struct stat st;
    // An empty last segment: the path is a root.
    const USHORT rc = name.empty() ? (fstat(fd, &st) == 0 ? NO_ERROR : os2_error_of(errno))
                                   : stat_entry(fd, name, &st);
    close(fd);
    if (rc != NO_ERROR) return rc;
    *attribute = attributes_of(st);
    return NO_ERROR;
}

USHORT PosixFileSystem::keep_search(std::unique_ptr<Search> search, HDIR* dir) {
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
        if (!every_name && !(typed ? pattern_matches(shown_pattern.c_str(), shown.c_str())
                                   : pattern_matches(pattern, real_text_of(d->d_name, true))))
            continue;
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
