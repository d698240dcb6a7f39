/*
 * Builds and removes real directory trees for tests, and runs programs with their output captured.
 * A TempDir creates its directory on construction and deletes the whole tree on destruction, so
 * files that make_file puts inside need no cleanup of their own. The strace probe goes through
 * run_program too.
 */
#include "fs_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Removes `path` and everything below it, whatever its permissions.
void remove_tree(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a symbolic link to a directory is itself unlinked and its
    // target is not walked.
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        // Listing and emptying a directory takes all three owner bits, which a test may have
        // removed.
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
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(0, ftruncate(fd, size)) << path;
    close(fd);
}

ProcessResult run_program(const std::vector<std::string>& argv, const std::string& directory) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();  // no controlling terminal: qv must not paint on ours
        const int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, 0);
        dup2(pipe_fds[1], 1);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        // LeakSanitizer stops the world with ptrace, which a tracer forbids.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // While the parent holds a write end, read never reports end of file and the loop below would
    // hang.
    close(pipe_fds[1]);
    ProcessResult result;
    char buf[65536];
    ssize_t n;
    while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) result.output.append(buf, n);
    close(pipe_fds[0]);
    int wstatus = 0;
    // The wait comes after the pipe is drained, since a child blocked on a full pipe would never
    // exit.
    waitpid(pid, &wstatus, 0);
    // A child killed by signal 9 gives 137, as in a shell.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return result;
}

bool strace_works() { return run_program({"strace", "-f", "-o", "/dev/null", "true"}).status == 0; }
