/*
 * Gives the tests scratch directories, sparse files, labelled volumes and child processes, and
 * takes the directories and volumes away again through destructors. LoopVolume builds on the rest:
 * its image and mount point lie in its own TempDir, and mkfs, mount and umount go through
 * run_command. A helper that cannot do its work here reports it to the caller, which can then skip
 * the test.
 */
#include "fs_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Removes `path` and everything below it, whatever its permissions.
void remove_tree(const std::string& path) {
    struct stat st;
    // A symbolic link is looked at itself and then unlinked, so what it points to outside the tree
    // is left alone.
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        // Without read, write and search permission the owner could not list or empty a directory
        // that a test had closed off.
        chmod(path.c_str(), 0700);
        if (DIR* dir = opendir(path.c_str())) {
            while (dirent* d = readdir(dir)) {
                const std::string name = d->d_name;
                if (name != "." && name != "..") remove_tree(path + "/" + name);
            }
            closedir(dir);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

}  // namespace

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/qv-test-XXXXXX";
    // mkdtemp writes the real name over the X's in place. If it fails, path_ stays empty and the
    // destructor removes nothing.
    if (mkdtemp(&templ[0])) path_ = templ;
    EXPECT_FALSE(path_.empty()) << "mkdtemp failed";
}

TempDir::~TempDir() {
    if (!path_.empty()) remove_tree(path_);
}

std::string dos_path(const std::string& posix) {
    std::string dos = "C:" + posix;
    for (char& c : dos)
        if (c == '/') c = '\\';
    return dos;
}

void make_file(const std::string& path, off_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A fatal failure returns from this function only; the calling test runs on unless it checks
    // for it.
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(0, ftruncate(fd, size)) << path;
    close(fd);
}

ProcessResult run_qv(const std::vector<std::string>& args, Stdout out,
                     const std::string& directory) {
    return run_in_new_session(QV_BINARY, args, out, directory);
}

ProcessResult run_command(const std::vector<std::string>& command) {
    Launch launch;
    launch.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
    return run_program(command, launch);
}

bool LoopVolume::mount(const std::string& label, std::string* why) {
    if (geteuid() != 0) {
        *why = "mounting a loop image needs root";
        return false;
    }
    const std::string image = scratch_.at("fs.img");
    mount_point_ = scratch_.at("mnt");
    mkdir(mount_point_.c_str(), 0755);
    // 8 << 20 bytes is 8 MiB, and the free-space test counts on that bound to tell this volume
    // from the root.
    make_file(image, 8 << 20);
    if (run_command({"mkfs.ext4", "-q", "-F", "-L", label, image}).status != 0) {
        *why = "mkfs.ext4 is not available or failed";
        return false;
    }
    if (run_command({"mount", "-o", "loop", image, mount_point_}).status != 0) {
        *why = "mount -o loop is not permitted here";
        return false;
    }
    // Set only after the mount has worked, so an earlier return leaves the destructor nothing to
    // unmount.
    mounted_ = true;
    return true;
}

// Nothing may hold the volume open by now: a plain unmount must do.
LoopVolume::~LoopVolume() {
    // scratch_ is destroyed after this body, so the unmount comes first; otherwise remove_tree
    // would descend into the mounted volume.
    if (mounted_) {
        EXPECT_EQ(0, run_command({"umount", mount_point_}).status) << mount_point_;
    }
}

bool strace_works() { return run_command({"strace", "-f", "-o", "/dev/null", "true"}).status == 0; }
