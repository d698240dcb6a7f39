#pragma once
// The DOS attributes that some Linux file systems keep for their entries:
// NTFS (ntfs-3g, ntfs3), FAT and exFAT, an SMB mount, and files that Samba
// or wine marked on any file system that holds extended attributes.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "platform/os2types.h"

/// What a file system keeps of an entry's DOS attributes.
struct DosAttributes {
    std::uint32_t bits = 0;
    /// The whole attribute word; else only the bits set over what the mode
    /// says (wine's text keeps hidden and system alone there).
    bool whole = true;
};

// What each interface answers, decoded. Each takes the bytes as the
// interface returns them; false, and nothing written, where they are not a
// form it knows.

/// system.ntfs_attrib_be (`big_endian`) or system.ntfs_attrib (the
/// machine's byte order): the NTFS attribute word, 4 bytes.
bool decode_ntfs_attrib(const unsigned char* bytes, std::size_t size, bool big_endian,
                        std::uint32_t* attributes);

/// user.DOSATTRIB: the text "0x%x" that wine writes (bits over the mode's),
/// or the NDR form that Samba writes (versions 1 to 5, with or without the
/// hex text before it; the whole word).
bool decode_samba_dosattrib(const unsigned char* bytes, std::size_t size,
                            DosAttributes* attributes);

/// user.cifs.dosattrib and user.smb3.dosattrib of the kernel's SMB client,
/// and FAT_IOCTL_GET_ATTRIBUTES of FAT and exFAT: a 32-bit word in the
/// machine's byte order.
bool decode_native_word(const unsigned char* bytes, std::size_t size, std::uint32_t* attributes);

/// The attribute word of an entry whose file system gave `own` for it, and
/// whose mode `mode` maps to `mapped`: R, H, S and A from its bits alone
/// (the volume's word, not the mode, says read-only), and FILE_DIRECTORY for
/// a directory (whatever `own` says); bits that are not the whole word are
/// set over `mapped`.
USHORT dos_attribute_word(const DosAttributes& own, mode_t mode, USHORT mapped);

/// How a directory's entries are asked for their attributes.
enum class DosQuery {
    none,         // the file system cannot hold them
    ntfs_be,      // system.ntfs_attrib_be
    ntfs_native,  // system.ntfs_attrib
    samba,        // user.DOSATTRIB
    smb_client,   // user.cifs.dosattrib
    fat_ioctl,    // FAT_IOCTL_GET_ATTRIBUTES on the entry opened
    fuse,         // ntfs-3g's word or user.DOSATTRIB, as the mount's type says
};

/// The query for a file system of type `f_type` (statfs).
DosQuery dos_query_for(long f_type);

/// How an entry's extended attribute is asked.
enum class XattrCall {
    at_directory,  // getxattrat(2) on the directory's descriptor and the name (Linux 6.13)
    by_path,       // getxattr or lgetxattr on the directory's path and the name
};

/// The way a run asks for extended attributes: from its first call on, the
/// path call where the kernel has no getxattrat (ENOSYS).
class XattrCalls {
public:
    /// Tries `first` (the path call alone where it is by_path).
    explicit XattrCalls(XattrCall first = XattrCall::at_directory);
    XattrCall call() const { return call_; }
    /// The value of `attribute` of the entry `name` of the directory `dir_fd`,
    /// whose path `path` is (`name` at its end; null where it would not fit),
    /// into `value`: its size, or -1 with errno set.
    ssize_t get(int dir_fd, const char* name, const char* path, const char* attribute, bool follow,
                void* value, std::size_t size);

private:
    XattrCall call_;
};

/// Asks the entries of one directory for their own attributes, with one
/// call an entry (the FAT ioctl: open, ioctl, close), and where a way is
/// refused, the next once. The asking ends in a directory whose file
/// system says it holds no such attribute.
class DosAttributeReader {
public:
    /// Asks by the run's way of asking, `calls`, which must outlive it.
    explicit DosAttributeReader(XattrCalls& calls) : calls_(calls) {}
    /// Starts on the directory `dir_fd` (any descriptor of it), found at
    /// `path` (absolute or relative to the working directory): statfs once,
    /// and on FUSE the mount's type (and at most one call on the directory).
    void start(int dir_fd, const char* path);
    /// The entry `name`'s own attribute word, read through `dir_fd`;
    /// `follow`: the entry is described by what a link names (a link's
    /// answer may come from another file system, so it never ends the
    /// asking). False where the file system gives none for it.
    bool read(int dir_fd, const char* name, bool follow, bool is_link, DosAttributes* own);

protected:
    /// Asks by `query` from here on, for the entries of the directory at `path`.
    void start_asking(DosQuery query, const char* path);
    DosQuery query() const { return query_; }

private:
    bool read_xattr(int dir_fd, const char* name, const char* attribute, bool follow,
                    unsigned char* bytes, std::size_t* size, int* error);
    XattrCalls& calls_;
    DosQuery query_ = DosQuery::none;
    char path_[4096] = {};
    std::size_t path_length_ = 0;
    bool path_fits_ = false;
};
