#include "process_support.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

ProcessResult run_qv(const std::vector<std::string>& args, Stdout out,
                     const std::string& directory) {
    return run_in_new_session(QV_BINARY, args, out, directory);
}

ProcessResult run_in_new_session(const std::string& binary, const std::vector<std::string>& args,
                                 Stdout out, const std::string& directory,
                                 const std::function<int()>& in_child) {
    int pipe_fds[2];
    int error_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    if (pipe(error_fds) != 0) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        return {};
    }
    pid_t pid = fork();
    if (pid == 0) {
        setsid();  // no controlling terminal: qv must not paint on ours
        int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, 0);
        if (out == Stdout::Capture) {
            dup2(pipe_fds[1], 1);
        } else if (out == Stdout::DevFull) {
            int full = open("/dev/full", O_WRONLY);
            dup2(full, 1);
        } else {
            close(1);
        }
        dup2(error_fds[1], 2);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        close(error_fds[0]);
        close(error_fds[1]);
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
        if (in_child) {
            const int status = in_child();
            if (status != 0) _exit(status);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    close(error_fds[1]);
    ProcessResult result;
    // Both at once, so that neither pipe fills while the other is read.
    pollfd fds[2] = {{pipe_fds[0], POLLIN, 0}, {error_fds[0], POLLIN, 0}};
    std::string* into[2] = {&result.output, &result.errors};
    int open_pipes = 2;
    while (open_pipes > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[65536];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    for (const pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return result;
}
