#include "platform/posix/dos_attributes.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/msdos_fs.h>
#endif

#include <cerrno>
#include <cstring>

#include "text/cp437.h"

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

// The pseudo file systems and others that hold no DOS attributes.
bool holds_none(unsigned long type) {
    switch (type) {
        case 0x9fa0:      // proc
        case 0x62656572:  // sysfs
        case 0x1cd1:      // devpts
        case 0x27e0eb:    // cgroup
        case 0x63677270:  // cgroup2
        case 0x64626720:  // debugfs
        case 0x74726163:  // tracefs
        case 0x73636673:  // securityfs
        case 0xcafe4a11:  // bpf
        case 0x6165676c:  // pstore
        case 0x62656570:  // configfs
        case 0xde5e81e4:  // efivarfs
        case 0x19800202:  // mqueue
        case 0x6e736673:  // nsfs
        case 0x42494e4d:  // binfmt_misc
        case 0x65735543:  // fusectl
        case 0x958458f6:  // hugetlbfs
            return true;
        default:
            return false;
    }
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
        attributes->whole = false;
        return decode_hex_text(bytes, text, &attributes->bits);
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
    attributes->bits = little_endian_32(bytes + at + attrib_at);
    attributes->whole = true;
    return true;
}

USHORT dos_attribute_word(const DosAttributes& own, mode_t mode, USHORT mapped) {
    USHORT word = static_cast<USHORT>(own.bits & 0x27);
    if (!own.whole) return static_cast<USHORT>(mapped | word);
    if (S_ISDIR(mode)) word |= 0x10;
    if (!(mode & S_IWUSR)) word |= 0x01;
    return word;
}

DosQuery dos_query_for(long f_type) {
    const unsigned long type = static_cast<unsigned long>(f_type) & 0xffffffffu;
    switch (type) {
        case 0x7366746e:  // ntfs3
        case 0x5346544e:  // the old ntfs driver
            return DosQuery::ntfs_be;
        case 0x65735546:  // FUSE: ntfs-3g, or another
            return DosQuery::ntfs_or_samba;
        case 0x4d44:      // msdos, vfat
        case 0x2011bab0:  // exfat
            return DosQuery::fat_ioctl;
        case 0xff534d42:  // cifs
        case 0xfe534d42:  // smb3
            return DosQuery::smb_client;
        default:
            return holds_none(type) ? DosQuery::none : DosQuery::samba;
    }
}

void DosAttributeReader::start(int dir_fd, const char* path) {
    struct statfs fs;
    start_with(
        fstatfs(dir_fd, &fs) == 0 ? dos_query_for(static_cast<long>(fs.f_type)) : DosQuery::none,
        path);
}

void DosAttributeReader::start_with(DosQuery query, const char* path) {
    query_ = query;
    path_length_ = std::strlen(path);
    path_fits_ = path_length_ + 2 < sizeof path_;
    if (!path_fits_) return;
    std::memcpy(path_, path, path_length_);
    path_[path_length_++] = '/';
    path_[path_length_] = '\0';
}

bool DosAttributeReader::read_xattr(const char* name, const char* attribute, bool follow,
                                    unsigned char* bytes, std::size_t* size, int* error) {
    const std::size_t length = std::strlen(name);
    if (!path_fits_ || path_length_ + length >= sizeof path_) {
        *error = ENAMETOOLONG;
        return false;
    }
    std::memcpy(path_ + path_length_, name, length + 1);
    const ssize_t got = follow ? getxattr(path_, attribute, bytes, *size)
                               : lgetxattr(path_, attribute, bytes, *size);
    path_[path_length_] = '\0';
    if (got < 0) {
        *error = errno;
        return false;
    }
    *size = static_cast<std::size_t>(got);
    return true;
}

bool DosAttributeReader::read(int dir_fd, const char* name, bool follow, bool is_link,
                              DosAttributes* own) {
    unsigned char bytes[256];
    std::size_t size = sizeof bytes;
    own->whole = true;
    int error = 0;
    // A file system that holds no such attribute says so for its first
    // entry (ENOTSUP), and the rest are not asked; an answer through a link
    // is another file system's.
    const auto unsupported = [&] { return error == ENOTSUP && !is_link; };
    // "." is the directory and ".." its parent, perhaps on another file
    // system; neither is listed.
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) return false;
    switch (query_) {
        case DosQuery::none:
            return false;
        case DosQuery::ntfs_be:
        case DosQuery::ntfs_native: {
            const bool be = query_ == DosQuery::ntfs_be;
            if (read_xattr(name, be ? "system.ntfs_attrib_be" : "system.ntfs_attrib", follow, bytes,
                           &size, &error))
                return decode_ntfs_attrib(bytes, size, be, &own->bits);
            if (unsupported()) {
                query_ = be ? DosQuery::ntfs_native : DosQuery::none;
                if (be) return read(dir_fd, name, follow, is_link, own);
            }
            return false;
        }
        case DosQuery::ntfs_or_samba:
            // The first entry tells whether this FUSE file system is ntfs-3g.
            if (read_xattr(name, "system.ntfs_attrib_be", follow, bytes, &size, &error)) {
                query_ = DosQuery::ntfs_be;
                return decode_ntfs_attrib(bytes, size, true, &own->bits);
            }
            if (error != ENOTSUP && error != ENODATA) return false;
            query_ = DosQuery::samba;
            return read(dir_fd, name, follow, is_link, own);
        case DosQuery::samba:
            if (read_xattr(name, "user.DOSATTRIB", follow, bytes, &size, &error))
                return decode_samba_dosattrib(bytes, size, own);
            if (unsupported()) query_ = DosQuery::none;
            return false;
        case DosQuery::smb_client:
            if (read_xattr(name, "user.cifs.dosattrib", follow, bytes, &size, &error))
                return decode_native_word(bytes, size, &own->bits);
            if (unsupported()) query_ = DosQuery::none;
            return false;
        case DosQuery::fat_ioctl: {
#ifdef FAT_IOCTL_GET_ATTRIBUTES
            const int fd =
                openat(dir_fd, name,
                       O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
            if (fd < 0) return false;
            std::uint32_t word = 0;
            const int rc = ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &word);
            error = errno;
            close(fd);
            if (rc == 0)
                return decode_native_word(reinterpret_cast<const unsigned char*>(&word),
                                          sizeof word, &own->bits);
            if (error == ENOTTY && !is_link) query_ = DosQuery::none;
#endif
            return false;
        }
    }
    return false;
}
