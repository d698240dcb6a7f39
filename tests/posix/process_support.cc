/*
 * Runs programs and functions in forked children and reports how they ended. What execve needs is
 * built in a ProgramImage before the fork; spawn then forks, and run_child sets up the session or
 * terminal, the standard files and the directory before it runs the body. run_program drains both
 * pipes and then reaps the child, within a time limit if there is one; start_program and
 * start_body return at once and leave the reaping to the caller. A status is the exit code, or 128
 * plus the signal's number; 126 and 127 also stand for a setup step or an execve that failed.
 */
#include "process_support.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

extern char** environ;

namespace {

// Ours, with what `launch` unsets taken out and what it sets put in.
std::vector<std::string> environment_for(const Launch& launch) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    auto drop = [&env](const std::string& name) {
        env.erase(std::remove_if(env.begin(), env.end(),
                                 [&](const std::string& e) {
                                     // The '=' must follow the name directly: dropping "PATH"
                                     // leaves "PATH_X=1" alone, as its character 4 is '_'.
                                     return e.size() > name.size() && e[name.size()] == '=' &&
                                            e.compare(0, name.size(), name) == 0;
                                 }),
                  env.end());
    };
    // Unsetting comes first, so a name both unset and set ends up set; the drop before each push
    // keeps one entry for that name.
    for (const std::string& name : launch.unset) drop(name);
    for (const auto& variable : launch.environment) {
        drop(variable.first);
        env.push_back(variable.first + "=" + variable.second);
    }
    return env;
}

// `name` on the PATH of `env`, as execvp finds it; as it is where it has a '/'.
std::string find_program(const std::string& name, const std::vector<std::string>& env) {
    if (name.find('/') != std::string::npos) return name;
    std::string path = "/usr/local/bin:/usr/bin:/bin";
    for (const std::string& e : env)
        if (e.compare(0, 5, "PATH=") == 0) path = e.substr(5);
    // The <= gives an empty last element its turn: "/bin:" has size 5, and from = 5 yields ".",
    // the current directory, as an empty PATH does.
    for (std::size_t from = 0; from <= path.size();) {
        std::size_t to = path.find(':', from);
        if (to == std::string::npos) to = path.size();
        const std::string dir = to > from ? path.substr(from, to - from) : ".";
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        from = to + 1;
    }
    return name;  // execve fails, and the child ends with 127
}

// A program's path, arguments and environment, all made before the fork.
class ProgramImage {
public:
    // argv must not be empty. The members are initialised in the order of their declaration, so
    // env_ is ready when path_ is searched for in the child's PATH rather than ours.
    ProgramImage(const std::vector<std::string>& argv, const Launch& launch)
        : args_(argv), env_(environment_for(launch)), path_(find_program(argv[0], env_)) {
        for (std::string& a : args_) argv_.push_back(&a[0]);
        argv_.push_back(nullptr);
        for (std::string& e : env_) envp_.push_back(&e[0]);
        envp_.push_back(nullptr);
    }
    // argv_ and envp_ point into the strings of args_ and env_; a copy would keep pointing into
    // the object it was made from.
    ProgramImage(const ProgramImage&) = delete;
    ProgramImage& operator=(const ProgramImage&) = delete;

    // Returns only where execve failed.
    int exec() const {
        execve(path_.c_str(), argv_.data(), envp_.data());
        return 127;
    }

private:
    std::vector<std::string> args_;
    std::vector<std::string> env_;
    std::string path_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

// The ends of the pipes of a child's standard output and error; -1 where none.
struct Pipes {
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    // Sets each closed end to -1, so a second call cannot close a descriptor that has since been
    // reused.
    void close_all() {
        for (int* ends : {out, err})
            for (int i = 0; i < 2; ++i)
                if (ends[i] >= 0) {
                    close(ends[i]);
                    ends[i] = -1;
                }
    }
};

// In the child: standard input from /dev/null, output and error as `launch` says.
void set_standard_files(const Launch& launch, const Pipes& pipes) {
    // Copies made by dup2 do not inherit close-on-exec, so 0 to 2 survive the execve while the
    // pipes' own descriptors close. Capture without a pipe, as from start_program, goes to
    // /dev/null.
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    if (launch.out == Stdout::Capture && pipes.out[1] >= 0) {
        dup2(pipes.out[1], 1);
    } else if (launch.out == Stdout::DevFull) {
        dup2(open("/dev/full", O_WRONLY), 1);
    } else if (launch.out == Stdout::Closed) {
        close(1);
    } else {
        dup2(null_fd, 1);
    }
    if (launch.err == Stderr::Capture) {
        dup2(pipes.err[1] >= 0 ? pipes.err[1] : null_fd, 2);
    } else if (launch.err == Stderr::Null) {
        dup2(null_fd, 2);
    } else if (launch.err == Stderr::WithOutput) {
        dup2(launch.out == Stdout::Capture && pipes.out[1] >= 0 ? pipes.out[1] : 1, 2);
    }
    // Where 0, 1 or 2 was closed at the start, open may have returned one of them, and closing it
    // would undo the setup.
    if (null_fd > 2) close(null_fd);
}

// In the leader of the session on `tty`: starts the job in the terminal's
// foreground, tells the parent its pid on `report`, and waits for it as a
// shell does, through its stops, ending with its status. The job returns.
void lead_job(int tty, int report) {
    // This pipe holds the job back until it has the terminal. If the leader ends without writing,
    // the job reads end of file and exits with 126, which works only because the job closes its
    // own write end first.
    int go[2];
    if (pipe(go) != 0) _exit(126);
    const pid_t job = fork();
    if (job < 0) _exit(126);
    if (job == 0) {
        close(go[1]);
        setpgid(0, 0);
        char byte;
        if (read(go[0], &byte, 1) != 1) _exit(126);  // in the foreground now
        close(go[0]);
        return;
    }
    close(go[0]);
    // Both sides call setpgid, so the group exists before tcsetpgrp whichever process runs first.
    setpgid(job, job);
    // tcsetpgrp from a background group raises SIGTTOU, which would stop the leader. It is ignored
    // only after the fork, since an ignored signal stays ignored through execve and the job would
    // inherit that.
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(tty, job);
    if (write(go[1], "x", 1) != 1 || write(report, &job, sizeof job) != sizeof job) _exit(126);
    int wstatus = 0;
    for (;;) {
        const pid_t r = waitpid(job, &wstatus, WUNTRACED);
        if (r < 0 && errno == EINTR) continue;
        if (r == job && WIFSTOPPED(wstatus)) continue;
        if (r != job) _exit(126);
        break;
    }
    // A job killed by signal 9 makes the leader exit with 137, the same number that waiting for
    // the job itself would give.
    _exit(WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus));
}

// In the child: its session, terminal and files, then `body`; never returns.
[[noreturn]] void run_child(const std::function<int()>& body, const Launch& launch, Pipes pipes,
                            int report) {
    // With a terminal, launch.out, launch.err and launch.new_session have no effect. setsid must
    // come first: only a session leader can take a controlling terminal.
    if (!launch.terminal.empty()) {
        setsid();
        const int tty = open(launch.terminal.c_str(), O_RDWR);  // the controlling terminal
        if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(126);
        if (launch.as_job) lead_job(tty, report);
        for (int fd = 0; fd <= 2; ++fd) dup2(tty, fd);
        if (tty > 2) close(tty);
    } else {
        if (launch.new_session) setsid();
        set_standard_files(launch, pipes);
    }
    if (report >= 0) close(report);
    pipes.close_all();
    // Done before in_child, so relative paths there, such as "..", start from launch.directory,
    // and the directory is entered before in_child can change the user.
    if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) _exit(127);
    if (launch.in_child) {
        const int status = launch.in_child();
        if (status != 0) _exit(status);
    }
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be written twice.
    _exit(body());
}

// Forks `body` in the child; `pipes` are the parent's to read, where given.
Started spawn(const std::function<int()>& body, const Launch& launch, Pipes* pipes) {
    Started started;
    Pipes none;
    Pipes& ends = pipes ? *pipes : none;
    int report[2] = {-1, -1};
    if (launch.as_job && !launch.terminal.empty() && pipe2(report, O_CLOEXEC) != 0) return started;
    started.pid = fork();
    if (started.pid == 0) {
        if (report[0] >= 0) close(report[0]);
        run_child(body, launch, ends, report[1]);
    }
    if (report[1] >= 0) close(report[1]);
    // The parent must give up its write ends, or its reads would never see end of file.
    for (int* e : {ends.out, ends.err})
        if (e[1] >= 0) {
            close(e[1]);
            e[1] = -1;
        }
    // pid is the process to wait for; program differs from it only for a job, where it is the pid
    // the leader reports, or -1 if the leader ended before reporting.
    started.program = started.pid;
    if (report[0] >= 0) {
        if (started.pid < 0 ||
            read(report[0], &started.program, sizeof started.program) != sizeof started.program)
            started.program = -1;
        close(report[0]);
    }
    return started;
}

}  // namespace

int wait_for_end(pid_t pid) {
    int wstatus = 0;
    pid_t r;
    while ((r = waitpid(pid, &wstatus, 0)) < 0 && errno == EINTR) {
    }
    if (r != pid) return -1;
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

namespace {

using Clock = std::chrono::steady_clock;

// The milliseconds left before `deadline`, at least 0; -1 for none.
int milliseconds_left(const Clock::time_point* deadline) {
    if (!deadline) return -1;
    // Rounds down, so less than a millisecond left gives 0, which run_program takes as time over;
    // -1 makes poll wait without limit.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Whether `pid` ends before `deadline`; its status then in `status`.
bool ends_in_time(pid_t pid, const Clock::time_point& deadline, int* status) {
    // The child is looked at before the clock, so one that has already ended counts as in time
    // even past the deadline. A true result means there is nothing left to wait for.
    for (;;) {
        int wstatus = 0;
        const pid_t r = waitpid(pid, &wstatus, WNOHANG);
        if (r == pid) {
            *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
            return true;
        }
        if (r < 0 && errno != EINTR) {
            *status = -1;
            return true;
        }
        if (Clock::now() >= deadline) return false;
        usleep(10000);
    }
}

}  // namespace

ProcessResult run_program(const std::vector<std::string>& argv, const Launch& launch) {
    ProcessResult result;
    if (argv.empty()) return result;
    const ProgramImage image(argv, launch);
    Pipes pipes;
    if (pipe2(pipes.out, O_CLOEXEC) != 0 || pipe2(pipes.err, O_CLOEXEC) != 0) {
        pipes.close_all();
        return result;
    }
    const Started started = spawn([&image] { return image.exec(); }, launch, &pipes);
    if (started.pid < 0) {
        pipes.close_all();
        return result;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(launch.seconds);
    const Clock::time_point* until = launch.seconds > 0 ? &deadline : nullptr;
    // Both at once, so that neither pipe fills while the other is read.
    pollfd fds[2] = {{pipes.out[0], POLLIN, 0}, {pipes.err[0], POLLIN, 0}};
    std::string* into[2] = {&result.output, &result.errors};
    int open_pipes = 2;
    // Ends when both pipes reach end of file, not when the child ends: a descendant holding a
    // write end keeps it going until the deadline.
    while (open_pipes > 0) {
        const int left = milliseconds_left(until);
        if (left == 0) {
            result.in_time = false;
            break;
        }
        if (poll(fds, 2, left) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                close(fds[i].fd);
                // poll skips entries with a negative descriptor, so a finished pipe no longer
                // wakes the loop.
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    for (const pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    // A child can close its output long before it ends, so the wait for its end is held to the
    // same deadline.
    if (until && (!result.in_time || !ends_in_time(started.pid, deadline, &result.status))) {
        result.in_time = false;
        // In a session of its own the child leads its process group.
        const bool own_session = launch.new_session || !launch.terminal.empty();
        // A negative pid signals the whole group, so descendants still in it end too.
        kill(own_session ? -started.pid : started.pid, SIGKILL);
    }
    // ends_in_time has already reaped a child that ended in time; waiting again would replace its
    // status with -1.
    if (!until || !result.in_time) result.status = wait_for_end(started.pid);
    return result;
}

Started start_program(const std::vector<std::string>& argv, const Launch& launch) {
    if (argv.empty()) return {};
    const ProgramImage image(argv, launch);
    // The image may go when this returns, since the forked child has its own copy of the memory.
    return spawn([&image] { return image.exec(); }, launch, nullptr);
}

Started start_body(const std::function<int()>& body, const Launch& launch) {
    return spawn(body, launch, nullptr);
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

// Reads /proc instead of calling waitpid, so it also works for a process that is not our child,
// such as a job under its leader. Waits about 5 seconds at most (500 times 10 ms); a zombie counts
// as ended and is not reaped.
bool ends_soon(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return true;
        // The name in parentheses may itself hold ')', so the last one counts: in "12 (a) b) Z" it
        // is at 8 and the state at 10.
        const std::size_t end = line.rfind(')');
        if (end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'Z') return true;
        usleep(10000);
    }
    return false;
}
