#pragma once
// Programs started from the tests: the one fork, exec and wait of the Linux
// side's tests and of the native program that drives qv.exe under wine.
// Whatever the child needs is made before the fork, and the child makes
// only async-signal-safe calls: the tests run threads beside it.

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

/// What a program run to its end left.
struct ProcessResult {
    int status = -1;      // exit status, or 128 + signal (-1: it could not start)
    std::string output;   // standard output
    std::string errors;   // standard error
    bool in_time = true;  // false: killed at the launch's deadline
};

enum class Stdout { Capture, Closed, DevFull, Null };
enum class Stderr { Capture, Inherited, Null, WithOutput };

/// How a program is started.
struct Launch {
    /// In a new session (setsid), so that it has no controlling terminal
    /// and cannot paint on ours or wait for a key there.
    bool new_session = true;
    Stdout out = Stdout::Capture;
    Stderr err = Stderr::Inherited;
    std::string directory;                                         // empty: the current one
    std::vector<std::pair<std::string, std::string>> environment;  // set on top of ours
    std::vector<std::string> unset;                                // taken out of ours
    /// A terminal device (a pseudo-terminal's side that programs hold): the
    /// program's controlling terminal, in a new session, and its standard
    /// input, output and error (`new_session`, `out` and `err` unused).
    std::string terminal;
    /// On `terminal`, as a shell's job: in a process group of its own in
    /// the terminal's foreground, which a stop stops, with the session's
    /// leader waiting for it as a shell does.
    bool as_job = false;
    /// Runs in the child just before the program starts (in `directory`
    /// already); where it returns nonzero, the child ends with that status.
    /// Async-signal-safe calls only.
    std::function<int()> in_child;
    /// For run_program: where not 0, the seconds that the program has to end
    /// in; at their end it is killed, its whole session with it where it
    /// has one of its own (whatever it started there too).
    int seconds = 0;
};

/// Runs argv (argv[0] looked up on PATH where it has no '/') with standard
/// input from /dev/null, and waits for it to end.
ProcessResult run_program(const std::vector<std::string>& argv, const Launch& launch = {});

/// A process started and not waited for.
struct Started {
    /// The child to wait for, whose status is the program's: the program,
    /// or the leader of the session whose job it is.
    pid_t pid = -1;
    pid_t program = -1;  // the program's own process
};

/// Starts argv as run_program does, but does not wait: for a server beside
/// the test, or a program on a terminal the test plays. Nothing is captured
/// (Capture is taken as Null).
Started start_program(const std::vector<std::string>& argv, const Launch& launch);
/// As start_program, with `body` run in the child in place of a program:
/// its return is the child's exit status. In a test with threads, `body`
/// may make only async-signal-safe calls.
Started start_body(const std::function<int()>& body, const Launch& launch);

/// Whether the process `pid`, which need not be a child, has ended within
/// five seconds: gone, or a zombie no one has reaped yet.
bool ends_soon(pid_t pid);

/// The status of the child `pid` once it has ended: its exit status, or
/// 128 + signal; -1 when it cannot be waited for.
int wait_for_end(pid_t pid);

/// run_program in a new session, for `binary` with `args`, standard error
/// captured.
ProcessResult run_in_new_session(const std::string& binary, const std::vector<std::string>& args,
                                 Stdout out = Stdout::Capture, const std::string& directory = "",
                                 const std::function<int()>& in_child = nullptr);
