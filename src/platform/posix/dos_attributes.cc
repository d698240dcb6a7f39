#include "platform/posix/dos_attributes.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/posix/file_system_types.h"
#include "platform/posix/label.h"
#include "text/ascii.h"

namespace {

std::uint32_t little_endian_16(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

std::uint32_t little_endian_32(const unsigned char* p) {
    return little_endian_16(p) | little_endian_16(p + 2) << 16;
}

// "0x22", as sscanf("%x") reads it: at least one hex digit, "0x" before
// them or not, and nothing after them.
bool decode_hex_text(const unsigned char* text, std::size_t size, std::uint32_t* value) {
    std::size_t i = 0;
    if (size >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) i = 2;
    if (i == size || size - i > 8) return false;
    std::uint32_t v = 0;
    for (; i < size; ++i) {
        const int digit = hex_digit(static_cast<char>(text[i]));
        if (digit < 0) return false;
        v = v << 4 | static_cast<unsigned>(digit);
    }
    *value = v;
    return true;
}

constexpr std::size_t align(std::size_t offset, std::size_t to) {
    return (offset + to - 1) / to * to;
}

// Types that <linux/magic.h> does not name, as their drivers set them.
constexpr unsigned long kNtfs3Magic = 0x7366746e;    // "ntfs"
constexpr unsigned long kOldNtfsMagic = 0x5346544e;  // "NTFS"

bool decode_ntfs_be(const unsigned char* bytes, std::size_t size, DosAttributes* attributes) {
    std::uint32_t word = 0;
    if (!decode_ntfs_attrib(bytes, size, true, &word)) return false;
    *attributes = DosAttributes{word, true};
    return true;
}

bool decode_ntfs_native(const unsigned char* bytes, std::size_t size, DosAttributes* attributes) {
    std::uint32_t word = 0;
    if (!decode_ntfs_attrib(bytes, size, false, &word)) return false;
    *attributes = DosAttributes{word, true};
    return true;
}

bool decode_word(const unsigned char* bytes, std::size_t size, DosAttributes* attributes) {
    std::uint32_t word = 0;
    if (!decode_native_word(bytes, size, &word)) return false;
    *attributes = DosAttributes{word, true};
    return true;
}

// One way of asking: the extended attribute (null: the FAT ioctl), how its
// bytes are read, and the way tried next where the file system says it
// keeps no such attribute (ENOTSUP).
struct QueryWay {
    DosQuery query;
    const char* attribute;
    bool (*decode)(const unsigned char* bytes, std::size_t size, DosAttributes* attributes);
    DosQuery after_unsupported;
};

constexpr QueryWay kQueryWays[] = {
    // A driver that knows only the word in the machine's order refuses this one.
    {DosQuery::ntfs_be, kNtfsAttribBe, decode_ntfs_be, DosQuery::ntfs_native},
    {DosQuery::ntfs_native, "system.ntfs_attrib", decode_ntfs_native, DosQuery::none},
    {DosQuery::samba, "user.DOSATTRIB", decode_samba_dosattrib, DosQuery::none},
    {DosQuery::smb_client, "user.cifs.dosattrib", decode_word, DosQuery::none},
    {DosQuery::fat_ioctl, nullptr, decode_word, DosQuery::none},
};

// The way of `query`; null for one that asks nothing.
const QueryWay* way_of(DosQuery query) {
    for (const QueryWay& way : kQueryWays)
        if (way.query == query) return &way;
    return nullptr;
}

// The FAT attribute word of the entry `name` of `dir_fd`; an ioctl that the
// file system does not know fails with ENOTSUP, as an attribute would.
bool read_fat_word(int dir_fd, const char* name, bool follow, unsigned char* bytes,
                   std::size_t* size, int* error) {
    const int fd = openat(dir_fd, name,
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        *error = errno;
        return false;
    }
    std::uint32_t word = 0;
    const int rc = ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &word);
    const int ioctl_error = errno;
    close(fd);
    if (rc != 0) {
        *error = ioctl_error == ENOTTY ? ENOTSUP : ioctl_error;
        return false;
    }
    std::memcpy(bytes, &word, sizeof word);
    *size = sizeof word;
    return true;
}

}  // namespace

bool decode_ntfs_attrib(const unsigned char* bytes, std::size_t size, bool big_endian,
                        std::uint32_t* attributes) {
    if (size != 4) return false;
    if (big_endian) {
        *attributes = static_cast<std::uint32_t>(bytes[0]) << 24 |
                      static_cast<std::uint32_t>(bytes[1]) << 16 |
                      static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
        return true;
    }
    return decode_native_word(bytes, size, attributes);
}

bool decode_native_word(const unsigned char* bytes, std::size_t size, std::uint32_t* attributes) {
    if (size != sizeof(std::uint32_t)) return false;
    std::memcpy(attributes, bytes, sizeof(std::uint32_t));
    return true;
}

bool decode_samba_dosattrib(const unsigned char* bytes, std::size_t size,
                            DosAttributes* attributes) {
    if (size == 0) return false;
    // The hex text first, NUL-terminated (wine writes it without the NUL,
    // and nothing after it): wine keeps only hidden and system in it.
    const void* nul = std::memchr(bytes, 0, size);
    const std::size_t text =
        nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - bytes) : size;
    std::size_t at = text + 1;
    if (at >= size) {
        std::uint32_t bits = 0;
        if (!decode_hex_text(bytes, text, &bits)) return false;
        *attributes = DosAttributes{bits, false};
        return true;
    }

    // Then NDR, aligned from the value's start: the version, the union's
    // level (the same number again), and that version's record.
    at = align(at, 2);
    if (at + 4 > size) return false;
    const std::uint32_t version = little_endian_16(bytes + at);
    if (little_endian_16(bytes + at + 2) != version) return false;
    at = align(at + 4, 4);
    std::size_t record = 0, attrib_at = 0;
    bool flagged = false;  // the record says whether its attribute is valid
    switch (version) {
        case 1:  // attrib, ea_size, size, alloc_size, create_time, change_time
            record = 40;
            break;
        case 2:  // flags, attrib, ea_size, size, alloc_size, three times (a name after them)
            record = 52;
            attrib_at = 4;
            break;
        case 3:  // valid_flags, attrib, ea_size, size, alloc_size, create_time, change_time
            record = 44;
            attrib_at = 4;
            flagged = true;
            break;
        case 4:  // valid_flags, attrib, itime, create_time
            record = 24;
            attrib_at = 4;
            flagged = true;
            break;
        case 5:  // valid_flags, attrib, create_time
            record = 16;
            attrib_at = 4;
            flagged = true;
            break;
        default:
            return false;
    }
    if (at + record > size) return false;
    constexpr std::uint32_t kAttribValid = 0x1;
    if (flagged && !(little_endian_32(bytes + at) & kAttribValid)) return false;
    *attributes = DosAttributes{little_endian_32(bytes + at + attrib_at), true};
    return true;
}

USHORT dos_attribute_word(const DosAttributes& own, mode_t mode, USHORT mapped) {
    USHORT word = static_cast<USHORT>(own.bits & (FILE_ALL_ATTRIBUTES & ~FILE_DIRECTORY));
    if (!own.whole) return static_cast<USHORT>(mapped | word);
    if (S_ISDIR(mode)) word |= FILE_DIRECTORY;
    return word;
}

DosQuery dos_query_for(long f_type) {
    const unsigned long type = static_cast<unsigned long>(f_type) & 0xffffffffu;
    switch (type) {
        case kNtfs3Magic:
        case kOldNtfsMagic:
            return DosQuery::ntfs_be;
        case FUSE_SUPER_MAGIC:
            return DosQuery::fuse;
        case MSDOS_SUPER_MAGIC:  // msdos and vfat
        case EXFAT_SUPER_MAGIC:
            return DosQuery::fat_ioctl;
        case CIFS_SUPER_MAGIC:
        case SMB2_SUPER_MAGIC:
            return DosQuery::smb_client;
        default:
            return is_kernel_file_system(type) ? DosQuery::none : DosQuery::samba;
    }
}

namespace {

// getxattrat(2)'s arguments, which the C library does not name yet.
struct XattrArgs {
    std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
};

#if defined(SYS_getxattrat)
constexpr long kGetxattrat = SYS_getxattrat;
#elif defined(__x86_64__) || defined(__aarch64__)
constexpr long kGetxattrat = 464;
#else
constexpr long kGetxattrat = -1;  // not known here: the path call alone
#endif

}  // namespace

XattrCalls::XattrCalls(XattrCall first) : call_(kGetxattrat < 0 ? XattrCall::by_path : first) {}

ssize_t XattrCalls::get(int dir_fd, const char* name, const char* path, const char* attribute,
                        bool follow, void* value, std::size_t size) {
    if (call_ == XattrCall::at_directory) {
        XattrArgs args{reinterpret_cast<std::uintptr_t>(value), static_cast<std::uint32_t>(size),
                       0};
        const long got = syscall(kGetxattrat, dir_fd, name, follow ? 0 : AT_SYMLINK_NOFOLLOW,
                                 attribute, &args, sizeof args);
        if (got >= 0 || errno != ENOSYS) return static_cast<ssize_t>(got);
        call_ = XattrCall::by_path;  // an older kernel
    }
    if (!path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return follow ? getxattr(path, attribute, value, size)
                  : lgetxattr(path, attribute, value, size);
}

void DosAttributeReader::start(int dir_fd, const char* path) {
    struct statfs fs;
    DosQuery query =
        fstatfs(dir_fd, &fs) == 0 ? dos_query_for(static_cast<long>(fs.f_type)) : DosQuery::none;
    if (query == DosQuery::fuse) {
        // Chosen here, once, not by asking the entries: each call waits on the daemon.
        struct stat st;
        MountEntry mount;
        if (fstat(dir_fd, &st) != 0 || !mount_of(st.st_dev, &mount)) mount.type = "fuse";
        query = served_type_of(mount.type, path) == "ntfs" ? DosQuery::ntfs_be : DosQuery::samba;
    }
    start_asking(query, path);
}

void DosAttributeReader::start_asking(DosQuery query, const char* path) {
    query_ = query;
    path_length_ = std::strlen(path);
    path_fits_ = path_length_ + 2 < sizeof path_;
    if (!path_fits_) return;
    std::memcpy(path_, path, path_length_);
    path_[path_length_++] = '/';
    path_[path_length_] = '\0';
}

bool DosAttributeReader::read_xattr(int dir_fd, const char* name, const char* attribute,
                                    bool follow, unsigned char* bytes, std::size_t* size,
                                    int* error) {
    const std::size_t length = std::strlen(name);
    const bool fits = path_fits_ && path_length_ + length < sizeof path_;
    if (fits) std::memcpy(path_ + path_length_, name, length + 1);
    const ssize_t got =
        calls_.get(dir_fd, name, fits ? path_ : nullptr, attribute, follow, bytes, *size);
    if (fits) path_[path_length_] = '\0';
    if (got < 0) {
        *error = errno;
        return false;
    }
    *size = static_cast<std::size_t>(got);
    return true;
}

bool DosAttributeReader::read(int dir_fd, const char* name, bool follow, bool is_link,
                              DosAttributes* own) {
    // "." is the directory and ".." its parent, perhaps on another file
    // system; neither is listed.
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) return false;
    unsigned char bytes[256];
    while (const QueryWay* way = way_of(query_)) {
        std::size_t size = sizeof bytes;
        int error = 0;
        const bool got =
            way->attribute ? read_xattr(dir_fd, name, way->attribute, follow, bytes, &size, &error)
                           : read_fat_word(dir_fd, name, follow, bytes, &size, &error);
        if (got) return way->decode(bytes, size, own);
        // A file system that holds no such attribute says so for its first
        // entry, and the rest are not asked; an answer through a link is
        // another file system's.
        if (error != ENOTSUP || is_link) return false;
        query_ = way->after_unsupported;
    }
    return false;
}
