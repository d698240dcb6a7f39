// The directory search over POSIX. C: is '/'; a search on C:\a\b\pat
// reads /a/b for the names that match pat.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/posix/dos_attributes.h"
#include "platform/posix/filesys.h"
#include "text/cp437.h"
#include "text/find_match.h"
#include "text/real_text.h"

struct PosixFileSystem::Search : OpenSearch {
    DIR* dir = nullptr;  // null once read to its end, or for an entry found alone
    NameMatcher pattern;
    USHORT attribute;
    DosAttributeReader dos;  // the entries' own attributes, where the file system keeps them
    Search(const RealText& pattern, USHORT attribute) : pattern(pattern), attribute(attribute) {}
    ~Search() override {
        if (dir) closedir(dir);
    }
    /// Reads the directory `fd` (an O_PATH descriptor, taken over), found
    /// at `where`, from here on.
    USHORT read(int fd, const std::string& where);
    /// The directory is read one entry at a time, as the caller asks.
    USHORT next_match(FILEFINDBUF* buffer) override;
};

namespace {

constexpr int kPathFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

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
    *name = real_form(component);
    int fd = openat(parent, name->c_str(), kPathFlags);
    if (fd >= 0) return fd;
    const int error = errno;
    if (error == ENOENT) {
        *name = find_by_shown_name(parent, component);
        if (!name->empty()) {
            fd = openat(parent, name->c_str(), kPathFlags);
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

// Packs a modification time in local time.
void pack_write_time(time_t t, USHORT* date, USHORT* time) {
    struct tm local;
    // Where the calendar cannot tell, the time is before or after every year it can.
    LocalTime moment{t < 0 ? 1979 : 2108, 1, 1, 0, 0, 0};
    if (localtime_r(&t, &local))
        moment = LocalTime{local.tm_year + 1900LL,
                           static_cast<unsigned>(local.tm_mon + 1),
                           static_cast<unsigned>(local.tm_mday),
                           static_cast<unsigned>(local.tm_hour),
                           static_cast<unsigned>(local.tm_min),
                           static_cast<unsigned>(local.tm_sec)};
    pack_local_time(moment, date, time);
}

// The attribute word of the entry `name`, whose status is `st`.
// A name beginning with '.' is hidden, as Unix tools hide it.
USHORT attribute_word(const char* name, const struct stat& st) {
    USHORT attributes = (st.st_mode & S_IWUSR) ? 0 : 0x01;
    if (S_ISDIR(st.st_mode))
        attributes |= 0x10;
    else if (S_ISREG(st.st_mode))
        attributes |= 0x20;
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) ||
             S_ISSOCK(st.st_mode))
        attributes |= 0x04;
    if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        attributes |= 0x02;
    return attributes;
}

// Fills `buffer` for the entry `name` of `dir`, shown as `shown`, whose status is `st`.
// `dos`, where given, has the entry's own attributes where its file system
// keeps them (`followed`: `st` is what a link names).
void describe_status(int dir, const char* name, const struct stat& st, const std::string& shown,
                     FILEFINDBUF* buffer, DosAttributeReader* dos = nullptr, bool followed = true,
                     bool is_link = false) {
    USHORT date, time;
    pack_write_time(st.st_mtime, &date, &time);
    USHORT attributes = attribute_word(name, st);
    DosAttributes own;
    // A dot name stays hidden whatever its volume says.
    if (dos && dos->read(dir, name, followed, is_link, &own))
        attributes = dos_attribute_word(own, st.st_mode, attributes) | (attributes & 0x02);
    fill_find_buffer(buffer, shown.data(), shown.size(), static_cast<ULONGLONG>(st.st_size),
                     static_cast<ULONGLONG>(st.st_blocks) > ~0ull / 512
                         ? ~0ull
                         : static_cast<ULONGLONG>(st.st_blocks) * 512u,
                     attributes, date, time);
}

// How the status of an entry was had.
enum class Status {
    followed,     // what a symbolic link names, or the entry itself
    link_itself,  // a link whose target is missing, or that loops
    unknown,      // nothing could be read but its name (an I/O error)
};

// The status of the entry `name` of `dir` into *st, following a symbolic
// link unless its target is missing; *how says which. ERROR_NO_MORE_FILES
// when the entry has gone, a permission error as such; any other failure
// leaves the status unknown, so that the listing goes on.
USHORT stat_for_listing(int dir, const char* name, struct stat* st, Status* how) {
    *how = Status::followed;
    if (fstatat(dir, name, st, 0) == 0) return NO_ERROR;
    const int error = errno;
    if (error == EACCES || error == EPERM) return os2_error_of(error);
    *how = Status::link_itself;
    if (fstatat(dir, name, st, AT_SYMLINK_NOFOLLOW) == 0) return NO_ERROR;
    const int link_error = errno;
    if (link_error == ENOENT) return ERROR_NO_MORE_FILES;
    if (link_error == EACCES || link_error == EPERM) return os2_error_of(link_error);
    *how = Status::unknown;
    return NO_ERROR;
}

// Fills `buffer` for the entry `name` of `dir`, shown as `shown`, from the
// status that stat_for_listing gave; an unknown one is given as the name
// alone, size 0, at the first moment the packed date can carry.
void describe_found(int dir, const char* name, const struct stat& st, Status how,
                    const std::string& shown, FILEFINDBUF* buffer, DosAttributeReader* dos,
                    bool is_link = false) {
    if (how == Status::unknown) {
        fill_find_buffer(buffer, shown.data(), shown.size(), 0, 0, 0, pack_date(1980, 1, 1),
                         pack_time(0, 0, 0));
        return;
    }
    describe_status(dir, name, st, shown, buffer, dos, how == Status::followed, is_link);
}

// Fills `buffer` for the entry `name` of `dir`, as stat_for_listing finds it.
USHORT describe(int dir, const char* name, const std::string& shown, FILEFINDBUF* buffer,
                DosAttributeReader* dos = nullptr, bool is_link = false) {
    struct stat st;
    Status how;
    const USHORT rc = stat_for_listing(dir, name, &st, &how);
    if (rc == NO_ERROR) describe_found(dir, name, st, how, shown, buffer, dos, is_link);
    return rc;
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

// A path on C:, with the real text behind each character.
struct ParsedPath {
    bool absolute = false;              // it starts at '/'
    std::vector<RealText> directories;  // the segments before the last; empty ones dropped
    std::vector<std::string> names;     // their real text
    RealText last;                      // empty for a root
};

USHORT parse_path(const char* path, ParsedPath* parsed) {
    // A '?' that stands for a character code page 437 lacks names that character alone.
    RealText real = real_text_behind(path);
    const USHORT rc = take_drive_off(&real);
    if (rc != NO_ERROR) return rc;
    std::vector<RealText> segments = path_segments(real);
    parsed->last = std::move(segments.back());
    segments.pop_back();
    // A leading separator makes the first segment empty.
    parsed->absolute = !segments.empty() && segments.front().empty();
    for (RealText& segment : segments) {
        if (segment.empty()) continue;
        parsed->names.push_back(real_form(segment));
        parsed->directories.push_back(std::move(segment));
    }
    return NO_ERROR;
}

// Walks from `start` (an O_PATH descriptor, taken over) into the
// directories of `parsed` after the first `skipped`; *where grows by each
// name as it is on the disk. The descriptor of the last, or -1 with *rc set.
int walk(int start, const ParsedPath& parsed, std::size_t skipped, std::string* where, USHORT* rc) {
    int fd = start;
    for (std::size_t i = skipped; i < parsed.directories.size(); ++i) {
        std::string name;
        const int next = enter_directory(fd, parsed.directories[i], &name, rc);
        close(fd);
        if (next < 0) return -1;
        fd = next;
        *where += "/" + name;
    }
    return fd;
}

// True when the absolute `parsed` names the working directory `cwd` itself.
bool names_working_directory(const ParsedPath& parsed, const std::vector<std::string>& cwd) {
    return parsed.absolute && !cwd.empty() && parsed.names.size() == cwd.size() - 1 &&
           starts_with(parsed.names, cwd, parsed.names.size()) && !holds_wildcard(parsed.last) &&
           real_form(parsed.last) == cwd.back();
}

// The directory that holds the last segment of `parsed`, as an O_PATH
// descriptor, or -1 with *rc set; *where takes its path. In or below the
// working directory `cwd` (null when unknown) the walk starts there, so that
// a parent the user may not search is not in the way.
int walk_to_directory(const ParsedPath& parsed, const std::vector<std::string>* cwd,
                      std::string* where, USHORT* rc) {
    const std::size_t skipped =
        parsed.absolute && cwd && starts_with(parsed.names, *cwd, cwd->size()) ? cwd->size() : 0;
    const bool from_root = parsed.absolute && skipped == 0;
    *where = from_root ? "" : ".";
    const int start = open(from_root ? "/" : ".", kPathFlags);
    if (start < 0) {
        *rc = os2_error_of(errno);
        return -1;
    }
    return walk(start, parsed, skipped, where, rc);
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

PosixFileSystem::FoundDirectory PosixFileSystem::take_found_directory(const std::string& filespec) {
    FoundDirectory found = found_directory_;
    found_directory_ = FoundDirectory{};
    const std::size_t last = filespec.find_last_of("\\/");
    if (found.fd >= 0 && last != std::string::npos && last == found.filespec.size() &&
        filespec.compare(0, last, found.filespec) == 0)
        return found;
    if (found.fd >= 0) close(found.fd);
    return FoundDirectory{};
}

USHORT PosixFileSystem::find_first(const char* filespec, HDIR* dir, USHORT attribute,
                                   FILEFINDBUF* buffer) {
    if (!searches_.usable(*dir)) return ERROR_INVALID_HANDLE;
    // The directory that the search before found by its name, searched in
    // now (the scan's second search): it is not walked to again.
    const FoundDirectory found = take_found_directory(filespec);
    OwnedDescriptor directory{found.fd};
    ParsedPath parsed;
    USHORT rc = parse_path(filespec, &parsed);
    if (rc != NO_ERROR) return rc;
    if (real_form(parsed.last).size() > NAME_MAX) return ERROR_FILENAME_EXCED_RANGE;

    std::string where = found.where;
    if (directory.fd < 0) {
        const std::vector<std::string>* cwd = parsed.absolute ? current_dir() : nullptr;
        if (cwd && names_working_directory(parsed, *cwd)) {
            // The working directory's own entry needs no walk at all.
            rc = describe(AT_FDCWD, ".", utf8_to_cp437(cwd->back()), buffer);
            if (rc != NO_ERROR) return rc;
            if (!attributes_match(buffer->attrFile, attribute)) return ERROR_NO_MORE_FILES;
            searched_directory_ = ".";
            searches_.keep(std::make_unique<Search>(parsed.last, attribute), dir);
            return NO_ERROR;
        }
        directory.fd = walk_to_directory(parsed, cwd, &where, &rc);
        if (directory.fd < 0) return rc;
    }
    searched_directory_ = where.empty() ? "/" : where;
    auto search = std::make_unique<Search>(parsed.last, attribute);

    // A last segment without wildcards that names an entry exactly is that
    // entry alone; only where no entry has that very name are the names
    // matched case-blind.
    if (!holds_wildcard(parsed.last) && !parsed.last.empty()) {
        rc = find_named_entry(directory.fd, real_form(parsed.last), filespec, where, search.get(),
                              buffer);
        if (rc == NO_ERROR) searches_.keep(std::move(search), dir);
        if (rc != ERROR_FILE_NOT_FOUND) return rc;
    }
    rc = search->read(directory.release(), where);
    if (rc == NO_ERROR) rc = search->next_match(buffer);
    if (rc != NO_ERROR) return rc;
    searches_.keep(std::move(search), dir);
    return NO_ERROR;
}

USHORT PosixFileSystem::find_named_entry(int directory, const std::string& name,
                                         const std::string& filespec, const std::string& where,
                                         Search* search, FILEFINDBUF* buffer) {
    // Found by its name: the directory, however large, is not read for it,
    // and need not be readable.
    struct stat st;
    Status how;
    USHORT rc = stat_for_listing(directory, name.c_str(), &st, &how);
    if (rc == NO_ERROR) {
        // A file is listed: with its own attributes, where its file system
        // keeps them. (A directory's entries are listed instead.)
        DosAttributeReader* dos = nullptr;
        if (how != Status::unknown && !S_ISDIR(st.st_mode)) {
            search->dos.start(directory, where.c_str());
            dos = &search->dos;
        }
        describe_found(directory, name.c_str(), st, how, utf8_to_cp437(name), buffer, dos);
    }
    if (rc == ERROR_NO_MORE_FILES) return ERROR_FILE_NOT_FOUND;  // no entry of that name
    if (rc != NO_ERROR) return rc;
    if (!attributes_match(buffer->attrFile, search->attribute)) return ERROR_NO_MORE_FILES;
    // The scan searches inside a directory next: it is held open for that.
    if (buffer->attrFile & 0x10)
        found_directory_ = FoundDirectory{openat(directory, name.c_str(), kPathFlags), filespec,
                                          where + "/" + name};
    return NO_ERROR;
}

USHORT PosixFileSystem::query_file_mode(const char* path, USHORT* attribute) {
    ParsedPath parsed;
    const USHORT on_drive = parse_path(path, &parsed);
    if (on_drive != NO_ERROR) return on_drive;
    // A pattern names no one entry.
    if (holds_wildcard(parsed.last)) return ERROR_FILE_NOT_FOUND;
    for (const RealText& segment : parsed.directories)
        if (holds_wildcard(segment)) return ERROR_FILE_NOT_FOUND;

    std::string where;
    USHORT rc = NO_ERROR;
    OwnedDescriptor fd{walk_to_directory(parsed, nullptr, &where, &rc)};
    if (fd.fd < 0) return rc;
    struct stat st;
    // An empty last segment: the path is a root.
    rc = parsed.last.empty() ? (fstat(fd.fd, &st) == 0 ? NO_ERROR : os2_error_of(errno))
                             : stat_entry(fd.fd, parsed.last, &st);
    if (rc != NO_ERROR) return rc;
    *attribute = attribute_word(real_form(parsed.last).c_str(), st);
    return NO_ERROR;
}

USHORT PosixFileSystem::Search::read(int fd, const std::string& where) {
    const int read_fd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    if (read_fd < 0) return os2_error_of(errno);
    dos.start(read_fd, where.c_str());
    dir = fdopendir(read_fd);
    if (dir) return NO_ERROR;
    const int error = errno;
    close(read_fd);
    return os2_error_of(error);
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
        if (!pattern.matches(d->d_name, shown)) continue;
        const USHORT rc = describe(dirfd(dir), d->d_name, shown, buffer, &dos, d->d_type == DT_LNK);
        if (rc == ERROR_NO_MORE_FILES) continue;  // removed since it was read
        if (rc != NO_ERROR) return rc;
        if (attributes_match(buffer->attrFile, attribute)) return NO_ERROR;
    }
    return ERROR_NO_MORE_FILES;
}

USHORT PosixFileSystem::find_next(HDIR dir, FILEFINDBUF* buffer) {
    return searches_.next(dir, buffer);
}

USHORT PosixFileSystem::find_close(HDIR dir) { return searches_.close(dir); }
