#pragma once
// Volume labels that the label ioctl does not give (NTFS through FUSE, FAT,
// exFAT, ISO 9660 and others), read with libblkid from the device or image
// that the file system was mounted from.

#include <sys/types.h>

#include <string>

/// The label (UTF-8) of the file system that holds `directory`: probed
/// from the mount's source (found in /proc/self/mountinfo by the
/// directory's device number); where the source cannot be read (not root),
/// libblkid's cache, else the names of /dev/disk/by-label. Empty where
/// none of these knows one.
std::string blkid_label_of(const char* directory);

// The steps of blkid_label_of, each on its own.

/// The source of the mount whose device number is major:minor in `mountinfo`
/// (the text of /proc/self/mountinfo), its escapes undone. False where no
/// line has that number.
bool mount_source_of(const std::string& mountinfo, unsigned major, unsigned minor,
                     std::string* source);

/// The label that libblkid probes on `source` (a block device or an image
/// file). *opened: whether the source could be read at all.
std::string probed_label(const char* source, bool* opened);

/// The label that libblkid's cache file `cache_file` (null: the system's)
/// holds for `device`, as it was last probed; nothing is written to it.
std::string cached_label(const char* cache_file, const char* device);

/// The name, its udev escapes ("\x20") undone, of the link in `folder`
/// (as /dev/disk/by-label) that leads to the block device `device`.
std::string linked_label(const char* folder, dev_t device);

/// `name` with udev's "\xHH" escapes undone.
std::string udev_unescaped(const std::string& name);
