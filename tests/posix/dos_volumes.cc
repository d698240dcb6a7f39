/*
 * Sets up the volumes that the attribute tests run against: an NTFS image under ntfs-3g, a Samba
 * share on the loopback address, and two Python FUSE file systems, and also runs a command to
 * which getxattrat is refused. Each setup first looks for what the machine lacks and returns false
 * with the reason in `*why`, so that a test can skip; once those checks pass, a setup that goes
 * wrong ends in failed(), which fails the test too. Image, logs and mount points lie under
 * `scratch_`, and `mounted_` or `pid_` tells the destructor whether there is something to undo.
 */
#include "dos_volumes.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// What statfs gives as the type of a FUSE mount, whichever daemon serves it: it cannot tell
// ntfs-3g from another.
constexpr long kFuseMagic = 0x65735546;

bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// A file that cannot be opened reads as empty text.
std::string read_log(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Why FUSE cannot be mounted here, or empty.
std::string fuse_missing() {
    if (geteuid() != 0) return "mounting a FUSE file system here needs root";
    if (access("/dev/fuse", R_OK | W_OK) != 0) return "this machine has no /dev/fuse";
    return std::string();
}

// Waits until `path` is the root of a FUSE mount; false after a few seconds.
bool wait_for_fuse(const std::string& path) {
    // 500 looks 10 ms apart, about five seconds. The first comes before any sleep, so a mount
    // already in place costs no wait.
    for (int i = 0; i < 500; ++i) {
        if (on_fuse(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A port of 127.0.0.1 that no one listens on just now.
int free_port() {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return 0;
    // The port is left at zero, so bind lets the kernel pick a free one and getsockname tells
    // which. Closing the socket gives it back for smbd to bind. 0 is returned when any step fails.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

// Whether a connection to the port succeeds; it is dropped at once, with nothing sent.
bool accepts(int port) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// Runs `argv` with standard error captured, so that what it says goes into
// the reason of a failure rather than into the test's output.
ProcessResult run_quietly(const std::vector<std::string>& argv,
                          std::vector<std::pair<std::string, std::string>> environment = {}) {
    Launch launch;
    launch.err = Stderr::Capture;
    launch.environment = std::move(environment);
    // Added to the caller's variables on each run: it turns leak checking off in a program built
    // with AddressSanitizer.
    launch.environment.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
    return run_program(argv, launch);
}

// A fixture that the machine could make but did not: the test fails with
// the reason (and then skips what needed it).
bool failed(const std::string& reason, const ProcessResult& r, std::string* why) {
    *why = reason + ": " + r.errors;
    // Records the failure without leaving the function, so that callers can write `return
    // failed(...)`.
    ADD_FAILURE() << *why;
    return false;
}

// Unmounts a FUSE mount point: its daemon then ends.
void unmount(const std::string& mount_point) {
    // EXPECT, not ASSERT: the destructors and remount() go on after a umount that fails.
    EXPECT_EQ(0, run_command({"umount", mount_point}).status) << mount_point;
}

}  // namespace

// True for any path inside a FUSE mount, not just its root. Before the mount, the mount point is a
// plain directory and shows the type of the file system beneath it, which is what wait_for_fuse()
// watches change.
bool on_fuse(const std::string& path) {
    struct statfs fs;
    return statfs(path.c_str(), &fs) == 0 && fs.f_type == kFuseMagic;
}

bool NtfsVolume::mount(const std::string& label, std::string* why) {
    *why = fuse_missing();
    if (!why->empty()) return false;
    if (!executable("/usr/sbin/mkntfs") || !executable("/usr/bin/ntfs-3g")) {
        *why = "mkntfs and ntfs-3g are not installed (scripts/setup --test installs ntfs-3g)";
        return false;
    }
    image_ = scratch_.at("ntfs.img");
    mount_point_ = scratch_.at("mnt");
    mkdir(mount_point_.c_str(), 0755);
    // 8 << 20 is 8388608 bytes, 8 MiB. The image comes first because mkntfs formats a file that
    // exists.
    make_file(image_, 8 << 20);
    // -F: an image, not a device; -f: no zeroing of the clusters.
    ProcessResult r = run_quietly({"/usr/sbin/mkntfs", "-q", "-F", "-f", "-L", label, image_});
    if (r.status != 0) return failed("mkntfs failed", r, why);
    r = run_quietly({"/usr/bin/ntfs-3g", image_, mount_point_});
    if (r.status != 0 || !wait_for_fuse(mount_point_))
        return failed("ntfs-3g could not mount the image", r, why);
    // Set only when the mount has been seen, so the destructor never unmounts what was not
    // mounted.
    mounted_ = true;
    return true;
}

// Needs an earlier mount(), which sets the image and mount point. The image is not formatted
// again, so what was written to the volume is still there under the new options.
bool NtfsVolume::remount(const std::string& options, std::string* why) {
    if (mounted_) unmount(mount_point_);
    // Cleared before the new attempt: if that fails, the destructor has nothing to unmount.
    mounted_ = false;
    const ProcessResult r = run_quietly({"/usr/bin/ntfs-3g", "-o", options, image_, mount_point_});
    if (r.status != 0 || !wait_for_fuse(mount_point_))
        return failed("ntfs-3g could not mount the image again", r, why);
    mounted_ = true;
    return true;
}

// The body runs before the members are destroyed, so the volume is unmounted while `scratch_`
// still exists.
NtfsVolume::~NtfsVolume() {
    if (mounted_) unmount(mount_point_);
}

bool SambaServer::start(std::string* why) {
    if (!executable("/usr/sbin/smbd") || !executable("/usr/bin/smbclient")) {
        *why = "smbd and smbclient are not installed (scripts/setup --test installs samba)";
        return false;
    }
    if (geteuid() != 0) {
        *why = "smbd serves its guests as another user only when started as root";
        return false;
    }
    port_ = free_port();
    const std::string root = scratch_.path();
    for (const char* d : {"share", "private", "lock", "state", "cache", "pid", "log"})
        mkdir(scratch_.at(d).c_str(), 0755);
    // The umask cuts the mode given to mkdir but not the one given to chmod, hence the separate
    // call.
    chmod(share().c_str(), 0777);  // guests write as nobody
    // Guests need search permission here to reach the share inside.
    chmod(root.c_str(), 0755);
    std::ofstream conf(scratch_.at("smb.conf"));
    // Sockets, locks, state and logs are kept under the scratch directory, apart from any Samba
    // the machine runs. "store dos attributes" makes smbd keep them in user.DOSATTRIB.
    conf << "[global]\n"
         << "server role = standalone server\n"
         << "interfaces = 127.0.0.1\nbind interfaces only = yes\n"
         << "smb ports = " << port_ << "\n"
         << "disable netbios = yes\n"
         << "private dir = " << root << "/private\n"
         << "lock directory = " << root << "/lock\n"
         << "state directory = " << root << "/state\n"
         << "cache directory = " << root << "/cache\n"
         << "pid directory = " << root << "/pid\n"
         << "ncalrpc dir = " << root << "/state/ncalrpc\n"
         << "log file = " << root << "/log/smbd.log\n"
         << "map to guest = Bad User\nguest account = nobody\n"
         << "load printers = no\nprinting = bsd\nprintcap name = /dev/null\n"
         << "disable spoolss = yes\n"
         << "[share]\n"
         << "path = " << share() << "\n"
         << "read only = no\nguest ok = yes\nguest only = yes\n"
         << "store dos attributes = yes\n";
    // Flushes the text to disk before smbd starts and reads it.
    conf.close();
    Launch quiet;
    quiet.out = Stdout::Null;
    quiet.err = Stderr::Null;
    // In the foreground smbd stays this process's own child, so `pid_` can be waited for and
    // signalled.
    pid_ = start_program({"/usr/sbin/smbd", "--foreground", "--no-process-group", "-s",
                          scratch_.at("smb.conf")},
                         quiet)
               .pid;
    // Up to about ten seconds. If smbd ends early it is reaped here and `pid_` becomes -1, so the
    // destructor does not signal a number that may since belong to another process. If time runs
    // out, `pid_` stays and the destructor stops smbd.
    for (int i = 0; i < 1000; ++i) {
        if (accepts(port_)) return true;
        int status;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // smbd's standard error is discarded, so its log takes the place of `errors`, the field that
    // failed() reports.
    return failed("smbd did not start",
                  ProcessResult{-1, "", read_log(scratch_.at("log/smbd.log"))}, why);
}

SambaServer::~SambaServer() {
    // Never started, or already reaped. The test matters: kill() with 0 signals the whole process
    // group, and with -1 every process it may.
    if (pid_ <= 0) return;
    // smbd ends its children when it ends.
    kill(pid_, SIGTERM);
    // Waits for the end, so that smbd is gone before its directories are.
    int status = 0;
    EXPECT_EQ(pid_, waitpid(pid_, &status, 0));
}

// Works only after start() has chosen the port and written the configuration. -N sends no
// password; the guest settings let the client in.
ProcessResult SambaServer::client(const std::string& commands, const std::string& directory) const {
    return run_in_new_session("/usr/bin/smbclient",
                              {"//127.0.0.1/share", "-p", std::to_string(port_), "-N", "-s",
                               scratch_.at("smb.conf"), "-c", commands},
                              Stdout::Capture, directory);
}

bool FailingFuse::mount(std::string* why, Also also) {
    *why = fuse_missing();
    if (!why->empty()) return false;
    // Tried by itself so that missing bindings skip the test, while a script that fails later
    // counts as a failure.
    if (run_command({"/usr/bin/python3", "-c", "import fuse"}).status != 0) {
        *why = "Python's fuse bindings are not installed (scripts/setup --test installs them)";
        return false;
    }
    mount_point_ = scratch_.at("mnt");
    mkdir(mount_point_.c_str(), 0755);
    // Without -f the file system is mounted when the command returns, and
    // goes on in the background until it is unmounted.
    const ProcessResult r = run_quietly(
        {"/usr/bin/python3", QV_SOURCE_DIR "/tests/posix/fuse/failing_fs.py", mount_point_},
        {{"QV_FUSE_DENIED", also == Also::denied ? "1" : "0"},
         {"QV_FUSE_LOCKED", also == Also::locked ? "1" : "0"},
         {"QV_FUSE_PID", scratch_.at("daemon.pid")}});
    if (r.status != 0 || !wait_for_fuse(mount_point_))
        return failed("the failing FUSE file system could not be mounted", r, why);
    mounted_ = true;
    return true;
}

// Leaves `mounted_` as it is: a mount outlives its daemon, and the destructor must still unmount
// it.
bool FailingFuse::kill_daemon() {
    pid_t pid = 0;
    for (int i = 0; i < 500 && pid <= 0; ++i) {
        // Opened afresh on each try, since the daemon may not have written its number yet; until
        // then `pid` stays 0 and the loop goes on.
        std::ifstream file(scratch_.at("daemon.pid"));
        if (!(file >> pid)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid <= 0 || kill(pid, SIGKILL) != 0) return false;
    // Gone, or a zombie no one reaps: either way its end of the mount is closed.
    return ends_soon(pid);
}

FailingFuse::~FailingFuse() {
    if (mounted_) unmount(mount_point_);
}

bool CountingFuse::mount(const std::string& files, const std::string& xattrs,
                         const std::string& options, std::string* why, const std::string& free) {
    *why = fuse_missing();
    if (!why->empty()) return false;
    if (run_command({"/usr/bin/python3", "-c", "import fuse"}).status != 0) {
        *why = "Python's fuse bindings are not installed (scripts/setup --test installs them)";
        return false;
    }
    mount_point_ = scratch_.at("mnt");
    mkdir(mount_point_.c_str(), 0755);
    std::vector<std::string> argv = {
        "/usr/bin/python3", QV_SOURCE_DIR "/tests/posix/fuse/counting_fs.py", mount_point_};
    // Cached for the whole test, so that each call a program makes reaches the daemon once.
    std::string all = "entry_timeout=600,attr_timeout=600";
    // With "fsname=counting,subtype=sshfs" the whole is
    // "entry_timeout=600,attr_timeout=600,fsname=counting,subtype=sshfs".
    if (!options.empty()) all += "," + options;
    argv.insert(argv.end(), {"-o", all});
    std::vector<std::pair<std::string, std::string>> environment = {
        {"QV_FUSE_LOG", scratch_.at("calls.log")},
        {"QV_FUSE_FILES", files},
        {"QV_FUSE_XATTRS", xattrs}};
    if (!free.empty()) environment.emplace_back("QV_FUSE_FREE", free);
    const ProcessResult r = run_quietly(argv, environment);
    if (r.status != 0 || !wait_for_fuse(mount_point_))
        return failed("the counting FUSE file system could not be mounted", r, why);
    mounted_ = true;
    return true;
}

CountingFuse::~CountingFuse() {
    if (mounted_) unmount(mount_point_);
}

// One entry for each line of the log, in order, such as "getxattr /A.TXT system.ntfs_attrib". The
// log is read from its start each time; without one the result is empty.
std::vector<std::string> CountingFuse::calls() const {
    std::vector<std::string> lines;
    std::ifstream log(scratch_.at("calls.log"));
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
}

// The command sees ENOSYS, as on a kernel without the call. `*refused` tells whether the filter
// was in place; on other machines than x86-64 nothing is run and it stays false.
ProcessResult run_without_getxattrat(const std::vector<std::string>& command,
                                     const std::string& directory, bool* refused) {
    *refused = false;
#if defined(__x86_64__)
    // The architecture is checked first, because call numbers differ between them: a match skips
    // one instruction, the early ALLOW. Then number 464 falls through to the ENOSYS return, and
    // any other, say 0, skips over it to the last ALLOW.
    static sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 464, 0, 1),  // getxattrat
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    // Static, like the filter, so that the lambda below can use it without a capture.
    static sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    Launch launch;
    launch.err = Stderr::Capture;
    launch.directory = directory;
    launch.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};  // none under strace
    // Done in the child because a filter cannot be taken off again; it survives exec and so holds
    // for the command. Without PR_SET_NO_NEW_PRIVS the kernel refuses filters from an unprivileged
    // process. 125 marks a filter that was not installed, so the command should not use that
    // status itself.
    launch.in_child = [] {
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            return 125;
        return 0;
    };
    const ProcessResult r = run_program(command, launch);
    *refused = r.status != 125;
    return r;
#else
    (void)command;
    (void)directory;
    return ProcessResult{};
#endif
}
