#pragma once
// The mounts of /proc/self/mountinfo, and the volume labels that the label
// ioctl does not give (NTFS through FUSE, FAT, exFAT, ISO 9660 and others),
// read with libblkid from the device or image that a file system was
// mounted from.

#include <sys/types.h>

#include <string>

/// The label (UTF-8) of the file system that holds `directory`: probed
/// from the mount's source (a block device, or an image file that the
/// mount's own user owns) for the mount's own type alone, or on a device
/// for any type where a FUSE mount names none; where a device cannot be
/// read (not root), libblkid's cache, else the names of /dev/disk/by-label.
/// Empty where none of these knows one.
std::string blkid_label_of(const char* directory);

/// True for a file system of type `f_type` (statfs) that keeps no label
/// anywhere (tmpfs, proc, sysfs, overlay, NFS and the like): nothing need
/// be read to know it has none.
bool keeps_no_label(long f_type);

// The steps of blkid_label_of, each on its own.

/// What /proc/self/mountinfo says of one mount.
struct MountEntry {
    std::string type;           // "ext4", "fuseblk", "fuse.sshfs"
    std::string source;         // its escapes undone: "/dev/sda1", "tmpfs"
    std::string super_options;  // "rw,user_id=1000,group_id=1000"
};

/// The mount whose device number is major:minor in `mountinfo` (the text of
/// /proc/self/mountinfo). False where no whole line has that number.
bool mount_entry_of(const std::string& mountinfo, unsigned major, unsigned minor,
                    MountEntry* mount);

/// The mount that holds the device number `device`, from /proc/self/mountinfo.
bool mount_of(dev_t device, MountEntry* mount);

/// The user that super options name (a FUSE mount's "user_id=N"): the one
/// who mounted it. False where they name none, or not as a plain number.
bool mount_user_of(const std::string& super_options, uid_t* user);

/// Whether a regular file that `owner` owns may be probed as the source of
/// `mount`: only when the mount names its user, and that user owns it.
bool may_probe_file(const MountEntry& mount, uid_t owner);

/// The file-system type that libblkid names a mount of type `type` by
/// ("vfat" for msdos, "ntfs" for ntfs3 and ntfs-3g; a FUSE mount's subtype):
/// empty for a FUSE mount without a subtype ("fuse", "fuseblk").
std::string superblock_type_of(const std::string& type);

/// ntfs-3g's attribute word, big-endian, which it answers for every entry.
inline constexpr char kNtfsAttribBe[] = "system.ntfs_attrib_be";

/// The type of superblock_type_of for the mount of type `type` that holds
/// `directory`; a FUSE mount without a subtype is ntfs-3g ("ntfs") where
/// the directory answers ntfs-3g's attribute, else of no known type.
std::string served_type_of(const std::string& type, const char* directory);

/// The label that libblkid probes on `fd` (a block device or an image
/// file), with only the prober of the type `type` (as libblkid names it),
/// or with every prober where `type` is empty.
std::string probed_label(int fd, const char* type);

/// The label that libblkid's cache file `cache_file` (null: the system's)
/// holds for `device`, as it was last probed; nothing is written to it.
std::string cached_label(const char* cache_file, const char* device);

/// The name, its udev escapes ("\x20") undone, of the link in `folder`
/// (as /dev/disk/by-label) that leads to the block device `device`.
std::string linked_label(const char* folder, dev_t device);

/// `name` with udev's "\xHH" escapes undone.
std::string udev_unescaped(const std::string& name);
