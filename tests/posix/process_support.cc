/*
 * Forks a child, sets up its descriptors, directory and environment, and execs the program there,
 * while the parent drains two pipes and then reaps it. The Launch choices take effect only in the
 * child, between fork and exec. The parent waits only after both pipes are finished, so a program
 * that writes much cannot block on a full pipe while the parent waits for it.
 */
#include "process_support.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

ProcessResult run_program(const std::vector<std::string>& argv, const Launch& launch) {
    ProcessResult result;
    if (argv.empty()) return result;
    int pipe_fds[2];
    int error_fds[2];
    if (pipe(pipe_fds) != 0) return result;
    if (pipe(error_fds) != 0) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        return result;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {pipe_fds[0], pipe_fds[1], error_fds[0], error_fds[1]}) close(fd);
        return result;
    }
    if (pid == 0) {
        if (launch.new_session) setsid();
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        if (launch.out == Stdout::Capture) {
            dup2(pipe_fds[1], 1);
        } else if (launch.out == Stdout::DevFull) {
            dup2(open("/dev/full", O_WRONLY), 1);
        } else {
            close(1);
        }
        if (launch.err == Stderr::Capture) {
            dup2(error_fds[1], 2);
        } else if (launch.err == Stderr::Null) {
            dup2(null_fd, 2);
        } else if (launch.err == Stderr::WithOutput) {
            // Descriptor 1 is already set up here, so with DevFull standard error goes to
            // /dev/full too.
            dup2(launch.out == Stdout::Capture ? pipe_fds[1] : 1, 2);
        }
        // The copies on 1 and 2 stay; an extra write end kept by the program would delay the
        // parent's end of file.
        for (int fd : {pipe_fds[0], pipe_fds[1], error_fds[0], error_fds[1]}) close(fd);
        if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) _exit(127);
        for (const auto& variable : launch.environment)
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        if (launch.in_child) {
            const int status = launch.in_child();
            if (status != 0) _exit(status);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // The PATH searched is the child's, with launch.environment already applied.
        execvp(args[0], args.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent. A failed exec
        // thus gives status 127, not -1.
        _exit(127);
    }
    // While the parent held a write end, read would never return 0 and the loop below would not
    // end.
    close(pipe_fds[1]);
    close(error_fds[1]);
    // Both at once, so that neither pipe fills while the other is read.
    pollfd fds[2] = {{pipe_fds[0], POLLIN, 0}, {error_fds[0], POLLIN, 0}};
    std::string* into[2] = {&result.output, &result.errors};
    int open_pipes = 2;
    while (open_pipes > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // Any event counts, not just POLLIN: a closed pipe may report only POLLHUP, and the
            // read then returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, so the other pipe can go on alone.
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    for (const pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int wstatus = 0;
    if (waitpid(pid, &wstatus, 0) != pid) return result;
    // An exit with 3 gives 3; death by SIGKILL (9) gives 137, the same as an exit with 137.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return result;
}

ProcessResult run_in_new_session(const std::string& binary, const std::vector<std::string>& args,
                                 Stdout out, const std::string& directory,
                                 const std::function<int()>& in_child) {
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), args.begin(), args.end());
    Launch launch;
    launch.out = out;
    launch.err = Stderr::Capture;
    launch.directory = directory;
    launch.in_child = in_child;
    return run_program(argv, launch);
}
