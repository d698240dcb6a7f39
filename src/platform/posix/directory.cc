// The directories of POSIX as the search walks and reads them: C: is '/',
// a directory is held by an O_PATH descriptor, and an entry's status is
// its stat and, where its file system keeps them, its DOS attributes.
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

#include "platform/filesys.h"
#include "platform/posix/disk.h"
#include "platform/posix/dos_attributes.h"

namespace {

constexpr int kPathFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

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
    USHORT attributes = (st.st_mode & S_IWUSR) ? 0 : FILE_READONLY;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_DIRECTORY;
    else if (S_ISREG(st.st_mode))
        attributes |= FILE_ARCHIVED;
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) ||
             S_ISSOCK(st.st_mode))
        attributes |= FILE_SYSTEM;
    if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        attributes |= FILE_HIDDEN;
    return attributes;
}

// The bytes that `blocks` blocks of 512 bytes hold; a file system that
// reports more than 64 bits can count gives the most there is.
ULONGLONG allocated_bytes(blkcnt_t blocks) {
    const auto count = static_cast<ULONGLONG>(blocks < 0 ? 0 : blocks);
    return count > ~0ull / 512 ? ~0ull : count * 512;
}

// How the status of an entry was had.
enum class Status {
    followed,     // what a symbolic link names, or the entry itself
    link_itself,  // a link whose target cannot be had
    unknown,      // nothing could be read but its name (an I/O error)
};

// The status of the entry `name` of `dir` into *st: what a symbolic link
// names, else (its target missing, refused or failing) the link itself, as
// ls lists it; *how says which. ERROR_FILE_NOT_FOUND when the entry has
// gone; a permission error where the directory refuses to describe it.
// Where neither can be had, an entry that a read gave is left unknown, so
// that the listing goes on; one named alone is that failure (a dead mount).
USHORT stat_for_listing(int dir, const char* name, Reached reached, struct stat* st, Status* how) {
    *how = Status::followed;
    if (fstatat(dir, name, st, 0) == 0) return NO_ERROR;
    *how = Status::link_itself;
    if (fstatat(dir, name, st, AT_SYMLINK_NOFOLLOW) == 0) return NO_ERROR;
    const int error = errno;
    if (error == ENOENT) return ERROR_FILE_NOT_FOUND;
    if (error == EACCES || error == EPERM || reached == Reached::by_name)
        return os2_error_of(error);
    *how = Status::unknown;
    return NO_ERROR;
}

class PosixDirectory : public Directory {
public:
    // Takes over `fd`, an O_PATH descriptor of the directory found at `where`.
    PosixDirectory(int fd, std::string where, XattrCalls& calls)
        : fd_(fd), where_(std::move(where)), calls_(calls), dos_(calls) {}
    ~PosixDirectory() override {
        stop_reading();
        close(fd_);
    }

    USHORT open_child(const std::string& name, std::unique_ptr<Directory>* child) override {
        const int fd = openat(fd_, name.c_str(), kPathFlags);
        if (fd < 0) {
            if (errno == ENOENT) return ERROR_FILE_NOT_FOUND;
            return os2_error_of(errno);
        }
        child->reset(new PosixDirectory(fd, where_ + "/" + name, calls_));
        return NO_ERROR;
    }

    USHORT start_reading() override {
        stop_reading();
        const int fd = openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return os2_error_of(errno);
        dir_ = fdopendir(fd);
        if (dir_) return NO_ERROR;
        const int error = errno;
        close(fd);
        return os2_error_of(error);
    }

    USHORT next_entry(RawEntry* entry) override {
        if (!dir_) return ERROR_NO_MORE_FILES;
        errno = 0;
        const dirent* d = readdir(dir_);
        if (!d) {
            const int error = errno;
            stop_reading();
            return error ? os2_error_of(error) : ERROR_NO_MORE_FILES;
        }
        entry->name = d->d_name;
        entry->is_link = d->d_type == DT_LNK;
        entry->has_status = false;
        return NO_ERROR;
    }

    USHORT look_up(const std::string& name, Reached reached, LookedUp* found) override {
        struct stat st;
        Status how;
        const USHORT rc = stat_for_listing(fd_, name.c_str(), reached, &st, &how);
        if (rc != NO_ERROR) return rc;
        // An unknown status is given as the name alone, size 0, at the first
        // moment the packed date can carry.
        *found = LookedUp{};
        EntryStatus* status = &found->status;
        status->date = pack_date(1980, 1, 1);
        if (how == Status::unknown) return NO_ERROR;
        pack_write_time(st.st_mtime, &status->date, &status->time);
        status->size = static_cast<ULONGLONG>(st.st_size);
        status->allocated = allocated_bytes(st.st_blocks);
        status->attributes = attribute_word(name.c_str(), st);
        if (reached == Reached::by_name && S_ISDIR(st.st_mode)) return NO_ERROR;
        // The entry's own attributes where its file system keeps them; a dot
        // name stays hidden whatever its volume says.
        if (!dos_started_) {
            dos_.start(fd_, where_.empty() ? "/" : where_.c_str());
            dos_started_ = true;
        }
        DosAttributes own;
        if (dos_.read(fd_, name.c_str(), how == Status::followed,
                      reached == Reached::by_read_as_link, &own))
            status->attributes = dos_attribute_word(own, st.st_mode, status->attributes) |
                                 (status->attributes & FILE_HIDDEN);
        return NO_ERROR;
    }

    std::string volume_path() const override { return where_.empty() ? "/" : where_; }

private:
    void stop_reading() {
        if (dir_) closedir(dir_);
        dir_ = nullptr;
    }

    int fd_;
    std::string where_;   // "" for '/', "." for the working directory, and the names below
    DIR* dir_ = nullptr;  // while it is read
    XattrCalls& calls_;
    bool dos_started_ = false;
    DosAttributeReader dos_;
};

USHORT open_directory(const char* path, std::string where, XattrCalls& calls,
                      std::unique_ptr<Directory>* dir) {
    const int fd = open(path, kPathFlags);
    if (fd < 0) return os2_error_of(errno);
    dir->reset(new PosixDirectory(fd, std::move(where), calls));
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

bool PosixDisk::name_too_long(const std::string& name) const { return name.size() > NAME_MAX; }

// A network name names no drive here, and C: is the only drive.
USHORT PosixDisk::open_root(const PathRoot& root, const std::string&,
                            std::unique_ptr<Directory>* start) {
    switch (root.kind) {
        case PathRoot::Kind::network:
            return ERROR_PATH_NOT_FOUND;
        case PathRoot::Kind::drive:
        case PathRoot::Kind::drive_relative:
            if (drive_of_letter(root.letter) != POSIX_DRIVE) return ERROR_INVALID_DRIVE;
            break;
        default:
            break;
    }
    const bool absolute =
        root.kind == PathRoot::Kind::drive || root.kind == PathRoot::Kind::current_root;
    return absolute ? open_directory("/", "", xattr_calls_, start) : open_working_directory(start);
}

USHORT PosixDisk::open_working_directory(std::unique_ptr<Directory>* start) {
    return open_directory(".", ".", xattr_calls_, start);
}
