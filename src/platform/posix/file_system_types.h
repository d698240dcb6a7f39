#pragma once
// File systems told apart by the type that statfs gives.

#include <linux/magic.h>

/// True for the kernel's own file systems, made up or held in memory for
/// its interfaces (proc, sysfs, cgroup ...): they keep neither a label nor
/// DOS attributes.
inline bool is_kernel_file_system(unsigned long type) {
    // Types that <linux/magic.h> does not name, as their drivers set them.
    constexpr unsigned long kConfigfs = 0x62656570, kMqueue = 0x19800202, kFusectl = 0x65735543;
    switch (type & 0xffffffffu) {
        case PROC_SUPER_MAGIC:
        case SYSFS_MAGIC:
        case DEVPTS_SUPER_MAGIC:
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC:
        case DEBUGFS_MAGIC:
        case TRACEFS_MAGIC:
        case SECURITYFS_MAGIC:
        case SELINUX_MAGIC:
        case SMACK_MAGIC:
        case BPF_FS_MAGIC:
        case PSTOREFS_MAGIC:
        case EFIVARFS_MAGIC:
        case NSFS_MAGIC:
        case BINFMTFS_MAGIC:
        case BINDERFS_SUPER_MAGIC:
        case RDTGROUP_SUPER_MAGIC:
        case HUGETLBFS_MAGIC:
        case kConfigfs:
        case kMqueue:
        case kFusectl:
            return true;
        default:
            return false;
    }
}
