#include "platform/posix/label.h"

#include <blkid/blkid.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/posix/file_system_types.h"
#include "text/ascii.h"

namespace {

// libblkid, loaded the first time a label needs it: loading it at every
// start would cost each run more than listing a small directory does, and
// most file systems give their label without it.
struct Blkid {
    decltype(&blkid_new_probe) new_probe;
    decltype(&blkid_probe_set_device) probe_set_device;
    decltype(&blkid_probe_enable_superblocks) probe_enable_superblocks;
    decltype(&blkid_probe_set_superblocks_flags) probe_set_superblocks_flags;
    decltype(&blkid_probe_filter_superblocks_type) probe_filter_superblocks_type;
    decltype(&blkid_do_safeprobe) do_safeprobe;
    decltype(&blkid_probe_lookup_value) probe_lookup_value;
    decltype(&blkid_free_probe) free_probe;
    decltype(&blkid_get_cache) get_cache;
    decltype(&blkid_get_dev) get_dev;
    decltype(&blkid_tag_iterate_begin) tag_iterate_begin;
    decltype(&blkid_tag_next) tag_next;
    decltype(&blkid_tag_iterate_end) tag_iterate_end;
    decltype(&blkid_put_cache) put_cache;
};

// `Function` is deduced from the table's field, so the cast always yields the type the header
// declares for it; dlsym itself checks names only.
template <typename Function>
bool bind(void* library, const char* name, Function* function) {
    *function = reinterpret_cast<Function>(dlsym(library, name));
    return *function != nullptr;
}

// The library's functions; null where it cannot be loaded (labels are then empty).
const Blkid* blkid() {
    static const Blkid* loaded = []() -> const Blkid* {
        void* library = dlopen("libblkid.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        static Blkid b;
        const bool bound =
            bind(library, "blkid_new_probe", &b.new_probe) &&
            bind(library, "blkid_probe_set_device", &b.probe_set_device) &&
            bind(library, "blkid_probe_enable_superblocks", &b.probe_enable_superblocks) &&
            bind(library, "blkid_probe_set_superblocks_flags", &b.probe_set_superblocks_flags) &&
            bind(library, "blkid_probe_filter_superblocks_type",
                 &b.probe_filter_superblocks_type) &&
            bind(library, "blkid_do_safeprobe", &b.do_safeprobe) &&
            bind(library, "blkid_probe_lookup_value", &b.probe_lookup_value) &&
            bind(library, "blkid_free_probe", &b.free_probe) &&
            bind(library, "blkid_get_cache", &b.get_cache) &&
            bind(library, "blkid_get_dev", &b.get_dev) &&
            bind(library, "blkid_tag_iterate_begin", &b.tag_iterate_begin) &&
            bind(library, "blkid_tag_next", &b.tag_next) &&
            bind(library, "blkid_tag_iterate_end", &b.tag_iterate_end) &&
            bind(library, "blkid_put_cache", &b.put_cache);
        return bound ? &b : nullptr;
    }();
    return loaded;
}

// A field of mountinfo with its octal escapes ("\040" for a space) undone.
std::string mountinfo_unescaped(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The first digit stops at 3 because a byte ends at octal 377: 3 * 64 + 7 * 8 + 7 = 255. A
        // backslash without three such digits after it is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The whole of a file (of /proc: its size says nothing), or what was read of it.
std::string read_text(const char* path) {
    std::string text;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[8192];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    return text;
}

// The fields of `line`, split at spaces.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        // Where no space follows, find gives npos, the largest value, and min turns it into the
        // end of the line.
        const std::size_t end = std::min(line.find(' ', start), line.size());
        fields.push_back(line.substr(start, end - start));
        at = end;
    }
    return fields;
}

}  // namespace

bool keeps_no_label(long f_type) {
    const unsigned long type = static_cast<unsigned long>(f_type) & 0xffffffffu;
    if (is_kernel_file_system(type)) return true;
    switch (type) {
        // Held in memory, laid over others, served from elsewhere, or with
        // no label in their superblock.
        case TMPFS_MAGIC:
        case RAMFS_MAGIC:
        case AUTOFS_SUPER_MAGIC:
        case OVERLAYFS_SUPER_MAGIC:
        case NFS_SUPER_MAGIC:
        case V9FS_MAGIC:
        case SQUASHFS_MAGIC:
            return true;
        default:
            return false;
    }
}

bool mount_entry_of(const std::string& mountinfo, unsigned major, unsigned minor,
                    MountEntry* mount) {
    const std::string number = std::to_string(major) + ":" + std::to_string(minor);
    for (std::size_t at = 0; at < mountinfo.size();) {
        std::size_t end = mountinfo.find('\n', at);
        if (end == std::string::npos) end = mountinfo.size();
        const std::vector<std::string> field = fields_of(mountinfo.substr(at, end - at));
        at = end + 1;
        // id, parent, major:minor, root, mount point, options, optional
        // fields up to "-", then type, source, super options.
        if (field.size() < 3 || field[2] != number) continue;
        std::size_t dash = 6;
        while (dash < field.size() && field[dash] != "-") ++dash;
        if (dash + 2 >= field.size()) continue;
        mount->type = mountinfo_unescaped(field[dash + 1]);
        mount->source = mountinfo_unescaped(field[dash + 2]);
        mount->super_options =
            dash + 3 < field.size() ? mountinfo_unescaped(field[dash + 3]) : std::string();
        return true;
    }
    return false;
}

bool mount_of(dev_t device, MountEntry* mount) {
    return mount_entry_of(read_text("/proc/self/mountinfo"), major(device), minor(device), mount);
}

bool mount_user_of(const std::string& super_options, uid_t* user) {
    static const std::string kKey = "user_id=";
    for (std::size_t at = 0; at <= super_options.size();) {
        const std::size_t end = std::min(super_options.find(',', at), super_options.size());
        if (super_options.compare(at, kKey.size(), kKey) == 0 && end - at > kKey.size()) {
            unsigned long long value = 0;
            for (std::size_t i = at + kKey.size(); i < end; ++i) {
                const char c = super_options[i];
                if (c < '0' || c > '9') return false;
                value = value * 10 + static_cast<unsigned>(c - '0');
                // (uid_t)-1 is no user at all.
                if (value >= static_cast<uid_t>(-1)) return false;
            }
            *user = static_cast<uid_t>(value);
            return true;
        }
        at = end + 1;
    }
    return false;
}

bool may_probe_file(const MountEntry& mount, uid_t owner) {
    uid_t user = 0;
    return mount_user_of(mount.super_options, &user) && user == owner;
}

std::string superblock_type_of(const std::string& type) {
    for (const char* fuse : {"fuse", "fuseblk"}) {
        const std::size_t length = std::strlen(fuse);
        if (type.compare(0, length, fuse) != 0) continue;
        if (type.size() == length) return std::string();  // no subtype: it does not say
        if (type[length] != '.') continue;                // fusectl, say
        const std::string subtype = type.substr(length + 1);
        if (subtype == "ntfs-3g" || subtype == "lowntfs-3g") return "ntfs";
        return subtype;
    }
    if (type == "msdos") return "vfat";
    if (type == "ntfs3") return "ntfs";
    return type;
}

std::string served_type_of(const std::string& type, const char* directory) {
    std::string served = superblock_type_of(type);
    unsigned char word[4];
    if (served.empty() && getxattr(directory, kNtfsAttribBe, word, sizeof word) == sizeof word)
        served = "ntfs";
    return served;
}

std::string probed_label(int fd, const char* type) {
    const Blkid* b = blkid();
    if (!b) return std::string();
    blkid_probe probe = b->new_probe();
    if (!probe) return std::string();
    std::string label;
    // libblkid takes the names as char*, and does not change them.
    char* only[] = {const_cast<char*>(type), nullptr};
    const char* value = nullptr;
    if (b->probe_set_device(probe, fd, 0, 0) == 0 && b->probe_enable_superblocks(probe, 1) == 0 &&
        b->probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL) == 0 &&
        (!*type || b->probe_filter_superblocks_type(probe, BLKID_FLTR_ONLYIN, only) == 0) &&
        b->do_safeprobe(probe) == 0 &&
        b->probe_lookup_value(probe, "LABEL", &value, nullptr) == 0 && value)
        label = value;
    b->free_probe(probe);
    return label;
}

std::string cached_label(const char* cache_file, const char* device) {
    const Blkid* b = blkid();
    blkid_cache cache = nullptr;
    if (!b || b->get_cache(&cache, cache_file) != 0 || !cache) return std::string();
    std::string label;
    // BLKID_DEV_FIND: only what the cache holds, neither probed again nor
    // added, so the cache is not changed (and not written back).
    if (blkid_dev dev = b->get_dev(cache, device, BLKID_DEV_FIND)) {
        blkid_tag_iterate tags = b->tag_iterate_begin(dev);
        const char* type = nullptr;
        const char* value = nullptr;
        while (tags && b->tag_next(tags, &type, &value) == 0)
            if (std::strcmp(type, "LABEL") == 0) label = value;
        b->tag_iterate_end(tags);
    }
    // Frees the cache with its devices and tags, so `label` must already hold its own copy.
    b->put_cache(cache);
    return label;
}

std::string udev_unescaped(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Both hex digits are required, else the backslash stays literal. "\x2f" gives 2 * 16 + 15
        // = 47, a slash, which no file name could hold unescaped.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            hex_digit(name[i + 2]) >= 0 && hex_digit(name[i + 3]) >= 0) {
            out += static_cast<char>(hex_digit(name[i + 2]) * 16 + hex_digit(name[i + 3]));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::string linked_label(const char* folder, dev_t device) {
    DIR* dir = opendir(folder);
    if (!dir) return std::string();
    std::string label;
    while (const dirent* d = readdir(dir)) {
        if (d->d_name[0] == '.') continue;
        struct stat st;
        const std::string link = std::string(folder) + "/" + d->d_name;
        // stat follows the link, so st_rdev is the number of the device node it leads to; st_dev
        // would be that of the file system holding the node. A dangling link fails here and is
        // passed over.
        if (stat(link.c_str(), &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == device) {
            label = udev_unescaped(d->d_name);
            break;
        }
    }
    closedir(dir);
    return label;
}

namespace {

// The label probed on `source` (whose status is `from`) for the type
// `type`; *opened: whether it could be read.
std::string label_probed_on(const std::string& source, const struct stat& from,
                            const std::string& type, bool* opened) {
    const int fd = open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    *opened = fd >= 0;
    if (fd < 0) return std::string();
    struct stat st;
    std::string label;
    // The file that was checked, not one put in its place since.
    if (fstat(fd, &st) == 0 && st.st_dev == from.st_dev && st.st_ino == from.st_ino)
        label = probed_label(fd, type.c_str());
    close(fd);
    return label;
}

}  // namespace

std::string blkid_label_of(const char* directory) {
    struct stat st;
    MountEntry mount;
    if (stat(directory, &st) != 0 || !mount_of(st.st_dev, &mount)) return std::string();
    // Only a device or an image file is probed: "tmpfs", "//server/share",
    // "host:/path" and the like name none, and a character device or a
    // FIFO is not read. Any user may name any file as a FUSE mount's source.
    const std::string& source = mount.source;
    struct stat from;
    if (source.empty() || source[0] != '/' || stat(source.c_str(), &from) != 0)
        return std::string();
    const bool device = S_ISBLK(from.st_mode);
    if (!device && !(S_ISREG(from.st_mode) && may_probe_file(mount, from.st_uid)))
        return std::string();
    // A FUSE mount that names no type (exfat-fuse) is probed for any type
    // on a device; an image file only for its own (any user may name one).
    const std::string type = served_type_of(mount.type, directory);
    bool opened = false;
    std::string label;
    if (!type.empty() || device) label = label_probed_on(source, from, type, &opened);
    if (opened || !device) return label;
    label = cached_label(nullptr, source.c_str());
    if (label.empty()) {
        char real[PATH_MAX];
        if (realpath(source.c_str(), real) && source != real) label = cached_label(nullptr, real);
    }
    if (label.empty()) label = linked_label("/dev/disk/by-label", from.st_rdev);
    return label;
}
