// The directories of POSIX as the search walks and reads them: C: is '/',
// a directory is held by an O_PATH descriptor, and an entry's status is
// its stat and, where its file system keeps them, its DOS attributes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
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
// A name beginning with '.', but "." and "..".
bool hidden_by_its_name(const char* name) {
    return name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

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
    if (hidden_by_its_name(name)) attributes |= FILE_HIDDEN;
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

bool reached_by_read(Reached reached) {
    return reached == Reached::by_read || reached == Reached::by_read_as_link;
}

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
    if (error == EACCES || error == EPERM || !reached_by_read(reached)) return os2_error_of(error);
    *how = Status::unknown;
    return NO_ERROR;
}

// The bytes a directory is read in at a time, as the C library reads them.
constexpr std::size_t kReadBytes = 32 * 1024;

// How a directory's descriptor is held.
enum class Held {
    owned,     // an O_PATH descriptor, closed with it
    readable,  // opened for reading, so read itself; closed with it
    lent,      // an O_PATH descriptor of the disk's, which stays open
};

class PosixDirectory : public Directory {
public:
    // Takes `fd`, a descriptor of the directory found at `where`, as `held` says.
    PosixDirectory(int fd, std::string where, XattrCalls& calls, Held held = Held::owned)
        : fd_(fd), held_(held), where_(std::move(where)), calls_(calls), dos_(calls) {}
    ~PosixDirectory() override {
        stop_reading();
        if (entered_fd_ >= 0) close(entered_fd_);
        if (held_ != Held::lent) close(fd_);
    }

    USHORT open_child(const std::string& name, std::unique_ptr<Directory>* child) override {
        // The child that look_up opened to be entered.
        if (entered_fd_ >= 0 && entered_name_ == name) {
            child->reset(
                new PosixDirectory(entered_fd_, where_ + "/" + name, calls_, Held::readable));
            entered_fd_ = -1;
            return NO_ERROR;
        }
        const int fd = openat(fd_, name.c_str(), kPathFlags);
        if (fd < 0) {
            if (errno == ENOENT) return ERROR_FILE_NOT_FOUND;
            return os2_error_of(errno);
        }
        child->reset(new PosixDirectory(fd, where_ + "/" + name, calls_));
        return NO_ERROR;
    }

    // Read with getdents64 itself: a directory stream would ask the
    // descriptor what it is first, three calls more for each read.
    USHORT start_reading() override {
        stop_reading();
        if (held_ == Held::readable && (!read_before_ || lseek(fd_, 0, SEEK_SET) == 0)) {
            read_fd_ = fd_;
        } else {
            read_fd_ = openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (read_fd_ < 0) return os2_error_of(errno);
        }
        read_before_ = true;
        records_.reset(new std::uint64_t[kReadBytes / sizeof(std::uint64_t)]);
        at_ = end_ = 0;
        return NO_ERROR;
    }

    USHORT next_entry(RawEntry* entry) override {
        if (read_fd_ < 0) return ERROR_NO_MORE_FILES;
        if (at_ == end_) {
            const ssize_t got = getdents64(read_fd_, records_.get(), kReadBytes);
            if (got <= 0) {
                const int error = got < 0 ? errno : 0;
                stop_reading();
                return error ? os2_error_of(error) : ERROR_NO_MORE_FILES;
            }
            at_ = 0;
            end_ = static_cast<std::size_t>(got);
        }
        const auto* d =
            reinterpret_cast<const dirent64*>(reinterpret_cast<const char*>(records_.get()) + at_);
        at_ += d->d_reclen;
        entry->name = d->d_name;
        entry->is_link = d->d_type == DT_LNK;
        entry->has_status = false;
        entry->not_a_directory = d->d_type != DT_UNKNOWN && d->d_type != DT_DIR && !entry->is_link;
        return NO_ERROR;
    }

    USHORT look_up(const std::string& name, Reached reached, LookedUp* found) override {
        // A directory to be entered needs no status: opened, it is one, and
        // the descriptor serves the entering and the read that follow.
        if (reached == Reached::by_name_to_enter && open_to_enter(name)) {
            *found = LookedUp{};
            found->status.date = pack_date(1980, 1, 1);
            found->status.attributes = static_cast<USHORT>(
                FILE_DIRECTORY | (hidden_by_its_name(name.c_str()) ? FILE_HIDDEN : 0));
            return NO_ERROR;
        }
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
        status->size = static_cast<ULONGLONG>(st.st_size);
        status->allocated = allocated_bytes(st.st_blocks);
        status->attributes = attribute_word(name.c_str(), st);
        // The time is packed in local time, which reads the time zone the
        // first time: a directory only entered never needs it.
        if (reached == Reached::for_kind ||
            (reached == Reached::by_name_to_enter && S_ISDIR(st.st_mode)))
            return NO_ERROR;
        pack_write_time(st.st_mtime, &status->date, &status->time);
        if (!reached_by_read(reached) && S_ISDIR(st.st_mode)) return NO_ERROR;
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

    // Its device and inode.
    std::string identity(std::size_t* entries) override {
        *entries = 0;
        struct stat st;
        if (fstat(fd_, &st) != 0) return std::string();
        // The directories of ext4, xfs and tmpfs take 20 to 40 bytes an entry.
        if (st.st_size > 0) *entries = static_cast<std::size_t>(st.st_size) / 32;
        char id[sizeof st.st_dev + sizeof st.st_ino];
        std::memcpy(id, &st.st_dev, sizeof st.st_dev);
        std::memcpy(id + sizeof st.st_dev, &st.st_ino, sizeof st.st_ino);
        return std::string(id, sizeof id);
    }

private:
    void stop_reading() {
        if (read_fd_ >= 0 && read_fd_ != fd_) close(read_fd_);
        read_fd_ = -1;
        records_.reset();
    }

    // Whether `name` is a directory that could be opened for reading:
    // then kept, for open_child. "." is this one itself.
    bool open_to_enter(const std::string& name) {
        if (name == ".") return true;
        if (entered_fd_ >= 0) close(entered_fd_);
        entered_fd_ = openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        entered_name_ = name;
        return entered_fd_ >= 0;
    }

    int fd_;
    Held held_;
    std::string where_;  // "" for '/', "." for the working directory, and the names below
    bool read_before_ = false;
    // The child that look_up opened to be entered, until open_child takes it.
    int entered_fd_ = -1;
    std::string entered_name_;
    // While it is read: the descriptor, and the records of its last getdents64.
    int read_fd_ = -1;
    std::unique_ptr<std::uint64_t[]> records_;
    std::size_t at_ = 0, end_ = 0;
    XattrCalls& calls_;
    bool dos_started_ = false;
    DosAttributeReader dos_;
};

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

PosixDisk::~PosixDisk() {
    if (working_fd_ >= 0) close(working_fd_);
}

// Opened once and lent to each walk that starts there: the root (for the
// whole process) and the working directory stay where they are.
USHORT PosixDisk::open_lent(const char* path, std::string where, int* fd,
                            std::unique_ptr<Directory>* dir) {
    if (*fd < 0) {
        *fd = open(path, kPathFlags);
        if (*fd < 0) return os2_error_of(errno);
    }
    dir->reset(new PosixDirectory(*fd, std::move(where), xattr_calls_, Held::lent));
    return NO_ERROR;
}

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
    static int root_fd = -1;
    return absolute ? open_lent("/", "", &root_fd, start) : open_working_directory(start);
}

USHORT PosixDisk::open_working_directory(std::unique_ptr<Directory>* start) {
    return open_lent(".", ".", &working_fd_, start);
}
