#include "wine_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string from_environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Runs `argv` in a new session with standard input from /dev/null and
// standard error to /dev/null; its standard output and exit status.
WineRun run_program(const std::vector<std::string>& argv,
                    const std::vector<std::pair<std::string, std::string>>& environment) {
    WineRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(fds[1], 1);
        dup2(null_fd, 2);
        close(fds[0]);
        close(fds[1]);
        for (const auto& variable : environment)
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, n);
    close(fds[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return run;
}

void set_local_time(const std::string& path, int year, int month, int day, int hours, int minutes,
                    int seconds) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hours;
    t.tm_min = minutes;
    t.tm_sec = seconds;
    t.tm_isdst = -1;
    const struct timespec times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace

std::string qv_exe() { return from_environment("QV_EXE"); }
std::string wine_run() { return from_environment("QV_WINE_RUN"); }
std::string wine_prefix() { return from_environment("QV_WINEPREFIX"); }

DriveCFolder::DriveCFolder() {
    static std::atomic<int> counter{0};
    const std::string name =
        "qv-host-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    path_ = wine_prefix() + "/drive_c/" + name;
    dos_ = "C:\\" + name;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_, ignored);
}

DriveCFolder::~DriveCFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void DriveCFolder::make_file(const std::string& name, unsigned long long size, int year, int month,
                             int day, int hours, int minutes, int seconds) {
    const std::string path = path_ + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(0, ftruncate(fd, static_cast<off_t>(size)));
    close(fd);
    set_local_time(path, year, month, day, hours, minutes, seconds);
}

void DriveCFolder::make_dir(const std::string& name, int year, int month, int day, int hours,
                            int minutes, int seconds) {
    const std::string path = path_ + "/" + name;
    ASSERT_EQ(0, mkdir(path.c_str(), 0755)) << path;
    set_local_time(path, year, month, day, hours, minutes, seconds);
}

::testing::AssertionResult DriveCFolder::attrib(const std::string& flags,
                                                const std::string& name) const {
    const WineRun run = run_program({wine_run(), "attrib", flags, dos_ + "\\" + name}, {});
    if (run.status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "attrib " << flags << " " << name << ": status " << run.status << "\n"
           << run.output;
}

unsigned long long DriveCFolder::available() const {
    struct statvfs vfs;
    if (statvfs(path_.c_str(), &vfs) != 0) return 0;
    return static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
}

WineRun run_qv_without_terminal(
    const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment) {
    std::vector<std::string> argv = {wine_run(), qv_exe()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_program(argv, environment);
}

std::string wine_colors(const std::string& runs) {
    std::istringstream in(runs);
    std::string token, out;
    while (in >> token) {
        const std::size_t star = token.find('*');
        const int count = star == std::string::npos ? 1 : std::stoi(token.substr(star + 1));
        out.append(static_cast<std::size_t>(count), token[0] == '7' ? '-' : token[0]);
    }
    return out;
}

::testing::AssertionResult free_figure_between(const std::string& grouped,
                                               unsigned long long before,
                                               unsigned long long after) {
    unsigned long long value = 0;
    for (std::size_t i = 0; i < grouped.size(); ++i) {
        const bool comma_here = i > 0 && (grouped.size() - i) % 4 == 0;
        if (comma_here != (grouped[i] == ',') || (!comma_here && !std::isdigit(grouped[i])))
            return ::testing::AssertionFailure() << "not grouped by commas: " << grouped;
        if (!comma_here) value = value * 10 + static_cast<unsigned>(grouped[i] - '0');
    }
    const unsigned long long slack = 64ull << 20;
    const unsigned long long low = before < after ? before : after;
    const unsigned long long high = before < after ? after : before;
    if (value + slack >= low && value <= high + slack) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << grouped << " is not between " << before << " and " << after;
}
