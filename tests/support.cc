#include "support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "cli/cli.h"
#include "core/records.h"
#include "display/display.h"
#include "platform/video.h"

CapturedMessages::CapturedMessages() : saved_(message_stream) {
    stream_ = open_memstream(&buffer_, &size_);
    message_stream = stream_;
}

CapturedMessages::~CapturedMessages() {
    message_stream = saved_;
    std::fclose(stream_);
    std::free(buffer_);
}

std::string CapturedMessages::text() {
    std::fflush(stream_);
    return std::string(buffer_, size_);
}

int exit_status_of(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
    return -1;
}

RunStateTest::RunStateTest(USHORT columns, USHORT rows) : screen(columns, rows) {
    reset_run_records();
    reset_console();
    install_video_device(&screen);
}

RunStateTest::~RunStateTest() {
    install_video_device(nullptr);
    reset_console();
    reset_run_records();
}

ProcessResult run_qv(const std::vector<std::string>& args, Stdout out,
                     const std::string& directory) {
    return run_in_new_session(QV_BINARY, args, out, directory);
}

ProcessResult run_in_new_session(const std::string& binary, const std::vector<std::string>& args,
                                 Stdout out, const std::string& directory) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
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
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    ProcessResult result;
    char buf[65536];
    ssize_t n;
    while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) result.output.append(buf, n);
    close(pipe_fds[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return result;
}

std::time_t local_time(int year, int month, int day, int hours, int minutes, int seconds) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hours;
    t.tm_min = minutes;
    t.tm_sec = seconds;
    t.tm_isdst = -1;
    return std::mktime(&t);
}
